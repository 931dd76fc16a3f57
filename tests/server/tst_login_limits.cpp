// The limits on logins at the real server: the bounded hash queue, which drops
// the requests of connections that have closed before hashing them, and the
// throttle of failed logins per account and per address across connections.
// Assumption: clients bind to their own loopback addresses (127.0.0.0/8 all
// reaches this host), so that a flood does not meet a per-address connection cap
// and the address throttle sees the addresses a test chooses.
#include <QtTest>

#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

#include "protocol_client.h"
#include "server_process.h"

namespace {

// Connects from 127.0.0.<host>.
bool Connect_from(Protocol_client& client, int host, quint16 port)
{
    if (!client.Socket().bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(host))))
        return false;
    return client.Connect(port);
}

int Log_lines_with(Server_process& server, const QByteArray& text)
{
    int count = 0;
    for (const QByteArray& line : server.Log().split('\n'))
        count += line.contains(text) ? 1 : 0;
    return count;
}

// The server's own limit (Hash_queue::max_waiting): requests waiting to be hashed.
constexpr int hash_queue_limit = 64;
// A hash slow enough that the queue cannot drain while a test fills it.
const QString slow_hashing = QStringLiteral("200000");

}  // namespace

class Login_limits : public QObject {
    Q_OBJECT
private slots:
    void a_full_hash_queue_refuses_at_once()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--hash-iterations"), slow_hashing}));
        // As many as are hashed at once and wait, and some more.
        const int count = hash_queue_limit + QThread::idealThreadCount() + 16;
        std::vector<std::unique_ptr<Protocol_client>> flood;
        for (int i = 0; i < count; ++i) {
            flood.push_back(std::make_unique<Protocol_client>());
            QVERIFY(Connect_from(*flood.back(), 10 + i / 8, server.Port()));
        }
        for (int i = 0; i < count; ++i)
            flood[size_t(i)]->Send(QStringLiteral("login::1,flood%1@example.org,guess").arg(i));
        int busy = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (busy = int(std::count_if(flood.begin(), flood.end(), [](const auto& client) {
                 return client->Has(QStringLiteral("message"));
             }))) >= 8, 10000);
        for (const auto& client : flood)
            if (client->Has(QStringLiteral("message"))) {
                QCOMPARE(client->Take(QStringLiteral("message")),
                         QStringLiteral("The server is busy; please try again in a moment."));
                QCOMPARE(client->Take(QStringLiteral("login_response")), QStringLiteral("0"));
            }
        QVERIFY(busy <= count - hash_queue_limit);
        QVERIFY(Log_lines_with(server, "hash request refused") >= 8);
        // A login from an address of its own still gets in (hashed, not refused as
        // busy). Hashes already under way finish first, which on a machine running
        // many tests at once takes longer than the usual wait.
        Protocol_client other;
        QVERIFY(other.Connect(server.Port()));
        other.Send(QStringLiteral("login::1,other@example.org,guess"));
        QCOMPARE(other.Take(QStringLiteral("login_response"), 60000), QStringLiteral("0"));
        QVERIFY(!other.Has(QStringLiteral("message")));
        flood.clear();
        QCOMPARE(server.Stop(), 0);
    }

    void requests_of_closed_connections_are_dropped_before_hashing()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--hash-iterations"), slow_hashing}));
        Protocol_client genuine;
        QVERIFY(genuine.Connect(server.Port()));
        QCOMPARE(genuine.Register(QStringLiteral("genuine"), QStringLiteral("genuine@example.org"),
                                  QStringLiteral("right"))[0], QStringLiteral("1"));
        genuine.Send(QStringLiteral("logout::"));
        // Connections that send a login and hang up at once, more than are hashed at once.
        const int count = 3 * QThread::idealThreadCount() + 8;
        for (int i = 0; i < count; ++i) {
            Protocol_client hit_and_run;
            QVERIFY(Connect_from(hit_and_run, 10 + i / 8, server.Port()));
            hit_and_run.Send(QStringLiteral("login::1,gone%1@example.org,guess").arg(i));
            hit_and_run.Socket().abort();
        }
        QCOMPARE(genuine.Login(QStringLiteral("genuine@example.org"), QStringLiteral("right")).value(0),
                 QStringLiteral("1"));
        // Those past the first few hashed at once were never hashed.
        QTRY_VERIFY_WITH_TIMEOUT(Log_lines_with(server, "hash request dropped before hashing") >= 8, 10000);
        QCOMPARE(server.Stop(), 0);
    }

    void failed_logins_slow_an_account_on_every_connection()
    {
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client owner;
        QVERIFY(owner.Connect(server.Port()));
        QCOMPARE(owner.Register(QStringLiteral("victim"), QStringLiteral("victim@example.org"),
                                QStringLiteral("right"))[0], QStringLiteral("1"));
        // Each guess on a connection of its own, from addresses of their own: only
        // the account ties them together.
        for (int i = 0; i < 5; ++i) {
            Protocol_client guesser;
            QVERIFY(Connect_from(guesser, 20 + i, server.Port()));
            QCOMPARE(guesser.Login(QStringLiteral("Victim@example.org"), QStringLiteral("guess")).value(0),
                     QStringLiteral("0"));
        }
        QCOMPARE(Log_lines_with(server, "login held"), 0);
        // From now on one guess every two seconds, however many connections try; one
        // that would wait past the limit is refused unhashed.
        std::vector<std::unique_ptr<Protocol_client>> guessers;
        for (int i = 0; i < 17; ++i) {
            guessers.push_back(std::make_unique<Protocol_client>());
            QVERIFY(Connect_from(*guessers.back(), 30 + i, server.Port()));
        }
        QElapsedTimer since_sent;
        since_sent.start();
        for (int i = 0; i < 17; ++i)
            guessers[i]->Send(QStringLiteral("login::1,victim@example.org,guess%1").arg(i));
        // Separate connections reach the server in no set order, so count answers
        // rather than naming who comes first: the second hashed answer can only come
        // two seconds after the first attempt was let through, and that was after
        // the sends. A machine under load only makes it later; the server's timer may
        // fire up to 5 % early.
        const auto count = [&](bool refused_unhashed) {
            int n = 0;
            for (const auto& guesser : guessers)
                n += guesser->Has(QStringLiteral("login_response"))
                  && guesser->Has(QStringLiteral("message")) == refused_unhashed;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(count(false) >= 2, 15000);
        QVERIFY2(since_sent.elapsed() >= 1800, qPrintable(QString::number(since_sent.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(count(true) >= 1, 15000);
        for (const auto& guesser : guessers)
            if (guesser->Has(QStringLiteral("message")))
                QVERIFY(guesser->Take(QStringLiteral("message"), 0).startsWith(QStringLiteral("Too many failed logins")));
        QVERIFY(Log_lines_with(server, "login held") >= 15);
        guessers.clear();
        QCOMPARE(server.Stop(), 0);
    }

    void failed_logins_slow_an_address_for_every_account()
    {
        Server_process server;
        QVERIFY(server.Start());
        // Twenty failures from one address, each on an account of its own.
        for (int i = 0; i < 20; ++i) {
            Protocol_client guesser;
            QVERIFY(Connect_from(guesser, 40, server.Port()));
            QCOMPARE(guesser.Login(QStringLiteral("nobody%1@example.org").arg(i), QStringLiteral("guess")).value(0),
                     QStringLiteral("0"));
        }
        QCOMPARE(Log_lines_with(server, "login held"), 0);
        Protocol_client first, second, elsewhere;
        QVERIFY(Connect_from(first, 40, server.Port()));
        QVERIFY(Connect_from(second, 40, server.Port()));
        QVERIFY(Connect_from(elsewhere, 41, server.Port()));
        QElapsedTimer since_sent;
        since_sent.start();
        first.Send(QStringLiteral("login::1,more1@example.org,guess"));
        second.Send(QStringLiteral("login::1,more2@example.org,guess"));
        elsewhere.Send(QStringLiteral("login::1,more3@example.org,guess"));
        // Whichever of the two from the held address arrives first goes through;
        // the other waits a second after it (less the 5 % a timer may fire early).
        QVERIFY(first.Next(QStringLiteral("login_response")));
        QVERIFY(second.Next(QStringLiteral("login_response")));
        QVERIFY2(since_sent.elapsed() >= 900, qPrintable(QString::number(since_sent.elapsed())));
        QVERIFY(elsewhere.Next(QStringLiteral("login_response")));
        // Only the second attempt from the address was held.
        QCOMPARE(Log_lines_with(server, "login held"), 1);
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Login_limits)
#include "tst_login_limits.moc"
