// Reading the PROXY protocol's version 1 line strictly: the exact words, one blank
// between fields, addresses of the family named and ports in range.
#include "proxy_header.h"

#include <QList>

namespace proxy_header {

namespace {

bool Port(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 5 || (text.size() > 1 && text.startsWith('0')))
        return false;
    bool ok = false;
    const uint port = text.toUInt(&ok);
    return ok && port <= 65535;
}

bool Address(const QByteArray& text, QAbstractSocket::NetworkLayerProtocol family, QHostAddress* address)
{
    QHostAddress parsed;
    if (text.isEmpty() || !parsed.setAddress(QString::fromLatin1(text)) || parsed.protocol() != family)
        return false;
    *address = parsed;
    return true;
}

}  // namespace

Header Parse(const QByteArray& bytes)
{
    Header header;
    // Anything else than the header's first word is known to be wrong at once.
    static const QByteArray word = "PROXY ";
    if (!word.startsWith(bytes.left(word.size()))) {
        header.result = Result::invalid;
        return header;
    }
    const int end = bytes.indexOf("\r\n");
    if (end < 0 || end + 2 > max_length) {
        header.result = end >= 0 || bytes.size() >= max_length ? Result::invalid : Result::incomplete;
        return header;
    }
    header.result = Result::invalid;
    const QByteArray line = bytes.left(end);
    const QList<QByteArray> fields = line.split(' ');
    if (fields.value(0) != "PROXY")
        return header;
    if (fields.value(1) == "UNKNOWN") {
        header.result = Result::valid;
        header.length = end + 2;
        return header;
    }
    const QByteArray family = fields.value(1);
    if (fields.size() != 6 || (family != "TCP4" && family != "TCP6"))
        return header;
    const auto protocol = family == "TCP4" ? QAbstractSocket::IPv4Protocol : QAbstractSocket::IPv6Protocol;
    QHostAddress source, destination;
    if (!Address(fields[2], protocol, &source) || !Address(fields[3], protocol, &destination)
        || !Port(fields[4]) || !Port(fields[5]))
        return header;
    header.result = Result::valid;
    header.length = end + 2;
    header.source = source;
    return header;
}

}  // namespace proxy_header
