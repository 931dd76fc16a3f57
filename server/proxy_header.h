// The PROXY protocol header (version 1) that a tunnel such as stunnel
// ("protocol = proxy") or HAProxy ("send-proxy") writes as the first bytes of each
// connection it passes on: "PROXY TCP4 <source> <destination> <source port>
// <destination port>\r\n", the same with TCP6, or "PROXY UNKNOWN ...\r\n" when the
// tunnel does not know the client.
// Assumption: only connections from the addresses the server is told are tunnels
// are read for it; from anyone else such a line would be a lie about the address.
#pragma once

#include <QByteArray>
#include <QHostAddress>

namespace proxy_header {

// The longest header line, its "\r\n" included.
constexpr int max_length = 107;

enum class Result {
    incomplete,  // no line end yet, and fewer bytes than the longest header
    valid,
    invalid
};

struct Header {
    Result result = Result::incomplete;
    int length = 0;  // bytes of the line, "\r\n" included, when valid
    // The client's address; null for "UNKNOWN", where the connection's own counts.
    QHostAddress source;
};

// Reads the header at the start of `bytes` (the first bytes received, up to
// max_length of them).
Header Parse(const QByteArray& bytes);

}  // namespace proxy_header
