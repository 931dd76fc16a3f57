// The PROXY protocol's version 1 line as tunnels write it: the client's address
// read from TCP4, TCP6 and UNKNOWN lines, a line still coming, and the lines a
// tunnel never writes refused.
#include <QtTest>

#include "server/proxy_header.h"

using proxy_header::Result;

// Each row of parse_data is fed to proxy_header::Parse by parse, which checks the result and, only
// for a valid line, the bytes it took and the client address it read.
class ProxyHeaderTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("source");  // empty: none
        // How many bytes the header took, so that what follows it is read as frames; 0 where the
        // row is not valid, since it then goes unchecked.
        QTest::addColumn<int>("length");
        const QByteArray v4 = "PROXY TCP4 203.0.113.7 192.0.2.1 56324 1127\r\n";
        const QByteArray v6 = "PROXY TCP6 2001:db8::7 2001:db8::1 56324 1127\r\n";
        // Four zero bytes follow the line, as a frame would; the length is the line's alone, so
        // those bytes are left for the frame reader.
        QTest::newRow("TCP4, frames after it") << v4 + QByteArray("\0\0\0\0", 4) << int(Result::valid)
                                               << "203.0.113.7" << int(v4.size());
        QTest::newRow("TCP6") << v6 << int(Result::valid) << "2001:db8::7" << int(v6.size());
        // Fifteen bytes: PROXY, UNKNOWN, two blanks and the line end; an UNKNOWN line names no
        // source.
        QTest::newRow("UNKNOWN") << QByteArray("PROXY UNKNOWN\r\n") << int(Result::valid) << QString() << 15;
        // Addresses after UNKNOWN are not read as the source; the line is 35 bytes with its end.
        QTest::newRow("UNKNOWN with addresses") << QByteArray("PROXY UNKNOWN ffff::1 ffff::2 1 2\r\n")
                                                << int(Result::valid) << QString() << 35;
        // 104 bytes, the most a TCP6 line can need with both addresses and ports at their widest;
        // parse cuts the input to max_length first, so this row holds only if that bound reaches
        // it.
        const QByteArray longest = "PROXY TCP6 ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
                                   "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 65535\r\n";
        QTest::newRow("the longest line") << longest << int(Result::valid)
                                          << "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff" << int(longest.size());
        // The start of a valid line with no line end yet: more bytes are awaited, not refused.
        QTest::newRow("still coming") << QByteArray("PROXY TCP4 203.0.") << int(Result::incomplete) << QString() << 0;
        QTest::newRow("first bytes") << QByteArray("PRO") << int(Result::incomplete) << QString() << 0;
        // Zero bytes cannot begin PROXY, so a client that sends a frame first is refused at once
        // rather than waited for.
        QTest::newRow("a frame instead") << QByteArray("\0\0\0\0\0\0\0\x10", 8) << int(Result::invalid) << QString() << 0;
        // max_length bytes with no line end: once the bound is reached no more bytes could finish
        // a line, so this is refused, not awaited.
        QTest::newRow("no line end within the longest")
            << QByteArray("PROXY TCP4 ") + QByteArray(proxy_header::max_length, '1') << int(Result::invalid)
            << QString() << 0;
        QTest::newRow("line longer than the longest")
            << QByteArray("PROXY UNKNOWN ") + QByteArray(100, 'x') + "\r\n" << int(Result::invalid) << QString() << 0;
        QTest::newRow("family not matching") << QByteArray("PROXY TCP4 2001:db8::7 2001:db8::1 1 2\r\n")
                                             << int(Result::invalid) << QString() << 0;
        QTest::newRow("other family") << QByteArray("PROXY UDP4 203.0.113.7 192.0.2.1 1 2\r\n")
                                      << int(Result::invalid) << QString() << 0;
        // One past the largest 16-bit port.
        QTest::newRow("port out of range") << QByteArray("PROXY TCP4 203.0.113.7 192.0.2.1 65536 2\r\n")
                                           << int(Result::invalid) << QString() << 0;
        QTest::newRow("port with a leading zero") << QByteArray("PROXY TCP4 203.0.113.7 192.0.2.1 01 2\r\n")
                                                  << int(Result::invalid) << QString() << 0;
        QTest::newRow("a field missing") << QByteArray("PROXY TCP4 203.0.113.7 192.0.2.1 1\r\n")
                                         << int(Result::invalid) << QString() << 0;
        // Fields are parted by exactly one blank.
        QTest::newRow("two blanks") << QByteArray("PROXY TCP4  203.0.113.7 192.0.2.1 1 2\r\n")
                                    << int(Result::invalid) << QString() << 0;
        QTest::newRow("not an address") << QByteArray("PROXY TCP4 example.org 192.0.2.1 1 2\r\n")
                                        << int(Result::invalid) << QString() << 0;
        QTest::newRow("lower case") << QByteArray("proxy TCP4 203.0.113.7 192.0.2.1 1 2\r\n")
                                    << int(Result::invalid) << QString() << 0;
        QTest::newRow("bare line feed") << QByteArray("PROXY TCP4 203.0.113.7 192.0.2.1 1 2\n") + QByteArray(80, 'x')
                                        << int(Result::invalid) << QString() << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QString, source);
        QFETCH(int, length);
        const proxy_header::Header header = proxy_header::Parse(bytes.left(proxy_header::max_length));
        QCOMPARE(int(header.result), result);
        if (header.result != Result::valid)
            return;
        QCOMPARE(header.length, length);
        QCOMPARE(header.source.isNull() ? QString() : header.source.toString(), source);
    }
};

QTEST_APPLESS_MAIN(ProxyHeaderTest)
#include "tst_proxy_header.moc"
