// The PROXY protocol header at the real server: from a tunnel named by
// --proxy-from, the client address it carries is the one the login throttle and
// the per-address connection cap count; a tunnel's connection without a valid
// header is closed; from anyone else a header is not believed.
#include <QtTest>

#include <memory>
#include <vector>

#include "protocol_client.h"
#include "server_process.h"

namespace {

QByteArray Header_for(const QString& client)
{
    return QStringLiteral("PROXY TCP4 %1 127.0.0.1 40000 1127\r\n").arg(client).toLatin1();
}

// A connection through the tunnel (from 127.0.0.1) for `client`.
bool Connect_for(Protocol_client& client_connection, const QString& client, quint16 port)
{
    if (!client_connection.Connect(port))
        return false;
    client_connection.Send_bytes(Header_for(client));
    return true;
}

const QStringList tunnel_at_loopback{QStringLiteral("--proxy-from"), QStringLiteral("127.0.0.9,127.0.0.1")};

}  // namespace

class Proxy_protocol : public QObject {
    Q_OBJECT
private slots:
    void the_throttle_counts_the_client_the_tunnel_names()
    {
        Server_process server;
        QVERIFY(server.Start(tunnel_at_loopback));
        // Twenty failures of one client behind the tunnel.
        for (int i = 0; i < 20; ++i) {
            Protocol_client guesser;
            QVERIFY(Connect_for(guesser, QStringLiteral("203.0.113.7"), server.Port()));
            QCOMPARE(guesser.Login(QStringLiteral("nobody%1@example.org").arg(i), QStringLiteral("guess")).value(0),
                     QStringLiteral("0"));
        }
        Protocol_client first, second, other_client;
        QVERIFY(Connect_for(first, QStringLiteral("203.0.113.7"), server.Port()));
        QVERIFY(Connect_for(second, QStringLiteral("203.0.113.7"), server.Port()));
        QVERIFY(Connect_for(other_client, QStringLiteral("203.0.113.8"), server.Port()));
        first.Send(QStringLiteral("login::1,more1@example.org,guess"));
        second.Send(QStringLiteral("login::1,more2@example.org,guess"));
        other_client.Send(QStringLiteral("login::1,more3@example.org,guess"));
        QVERIFY(first.Next(QStringLiteral("login_response")));
        QVERIFY(second.Next(QStringLiteral("login_response")));
        QVERIFY(other_client.Next(QStringLiteral("login_response")));
        // Only the second attempt of the failing client was held; the other client,
        // also coming through the tunnel, was not.
        QCOMPARE(server.Log_lines_with("login held"), 1);
        QCOMPARE(server.Stop(), 0);
    }

    void the_address_cap_counts_the_client_the_tunnel_names()
    {
        Server_process server;
        QVERIFY(server.Start(tunnel_at_loopback));
        // The tunnel itself holds more connections than one address may.
        std::vector<std::unique_ptr<Protocol_client>> held;
        for (int i = 0; i < 256; ++i) {
            held.push_back(std::make_unique<Protocol_client>());
            QVERIFY(Connect_for(*held.back(), QStringLiteral("198.51.100.1"), server.Port()));
        }
        // Each is counted once its header is read; the last one's answer shows all are.
        for (const auto& client : held)
            client->Send(QStringLiteral("login::0,a,b"));
        for (const auto& client : held)
            QCOMPARE(client->Take(QStringLiteral("login_response")), QStringLiteral("-1"));
        Protocol_client refused;
        QVERIFY(Connect_for(refused, QStringLiteral("198.51.100.1"), server.Port()));
        QCOMPARE(refused.Take(QStringLiteral("message")),
                 QStringLiteral("The server is full; please try again in a few minutes."));
        QVERIFY(refused.Wait_disconnected());
        QVERIFY(server.Log().contains("connection refused: the address holds its most connections"));
        Protocol_client other;
        QVERIFY(Connect_for(other, QStringLiteral("198.51.100.2"), server.Port()));
        other.Send(QStringLiteral("login::0,a,b"));
        QCOMPARE(other.Take(QStringLiteral("login_response")), QStringLiteral("-1"));
        held.clear();
        QCOMPARE(server.Stop(), 0);
    }

    void a_tunnel_connection_without_a_valid_header_is_closed_data()
    {
        QTest::addColumn<QByteArray>("first_bytes");
        QTest::newRow("a frame") << protocol::Encode_frame(QStringLiteral("login::0,a,b"));
        QTest::newRow("another line") << QByteArray("GET / HTTP/1.0\r\n\r\n");
        QTest::newRow("a header of another family") << QByteArray("PROXY UDP4 203.0.113.7 127.0.0.1 1 2\r\n");
        QTest::newRow("a line past the longest header")
            << QByteArray("PROXY UNKNOWN ") + QByteArray(200, 'x') + "\r\n";
    }

    void a_tunnel_connection_without_a_valid_header_is_closed()
    {
        QFETCH(QByteArray, first_bytes);
        Server_process server;
        QVERIFY(server.Start(tunnel_at_loopback));
        Protocol_client client;
        QVERIFY(client.Connect(server.Port()));
        client.Send_bytes(first_bytes);
        QVERIFY(client.Wait_disconnected());
        QVERIFY(!client.Has(QStringLiteral("login_response")));
        QVERIFY(server.Log().contains("no valid PROXY protocol header"));
        QCOMPARE(server.Stop(), 0);
    }

    void a_header_from_an_address_not_named_is_not_believed()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--proxy-from"), QStringLiteral("127.0.0.9")}));
        Protocol_client client;
        QVERIFY(client.Connect(server.Port()));
        client.Send_bytes(Header_for(QStringLiteral("203.0.113.7")));
        client.Send(QStringLiteral("login::0,a,b"));
        // Read as a frame, its first bytes make a length no client sends.
        QVERIFY(client.Wait_disconnected());
        QVERIFY(!client.Has(QStringLiteral("login_response")));
        QVERIFY(!server.Log().contains("PROXY protocol"));
        QCOMPARE(server.Stop(), 0);
    }

    void a_bad_tunnel_address_stops_the_start()
    {
        Server_process server;
        QVERIFY(!server.Start({QStringLiteral("--proxy-from"), QStringLiteral("127.0.0.1,tunnel.example.org")}));
        QVERIFY(server.Log().contains("--proxy-from needs IP addresses"));
    }
};

QTEST_GUILESS_MAIN(Proxy_protocol)
#include "tst_proxy_protocol.moc"
