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

// The requests the hash queue once held before it refused more as "busy".
constexpr int old_hash_queue_limit = 64;
// A hash slow enough that the queue cannot drain while a test fills it.
const QString slow_hashing = QStringLiteral("200000");

}  // namespace

class Login_limits : public QObject {
    Q_OBJECT
private slots:
    void a_flood_of_logins_is_hashed_without_a_refusal()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--hash-iterations"), slow_hashing}));
        // More than are hashed at once and more than the queue once held.
        const int count = old_hash_queue_limit + QThread::idealThreadCount() + 16;
        std::vector<std::unique_ptr<Protocol_client>> flood;
        for (int i = 0; i < count; ++i) {
            flood.push_back(std::make_unique<Protocol_client>());
            QVERIFY(Connect_from(*flood.back(), 10 + i / 8, server.Port()));
        }
        for (int i = 0; i < count; ++i)
            flood[size_t(i)]->Send(QStringLiteral("login::1,flood%1@example.org,guess").arg(i));
        // Every one is hashed and answered as a wrong password; none is told the
        // server is busy.
        for (const auto& client : flood)
            QCOMPARE(client->Take(QStringLiteral("login_response"), 60000), QStringLiteral("0"));
        for (const auto& client : flood)
            QVERIFY(!client->Has(QStringLiteral("message")));
        QCOMPARE(server.Log_lines_with("hash request refused"), 0);
        flood.clear();
        QCOMPARE(server.Stop(), 0);
    }

    void registrations_from_one_address_are_all_answered()
    {
        Server_process server;
        QVERIFY(server.Start());
        const int count = 200;
        std::vector<std::unique_ptr<Protocol_client>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<Protocol_client>());
            QVERIFY(Connect_from(*clients.back(), 60, server.Port()));
        }
        for (int i = 0; i < count; ++i)
            clients[size_t(i)]->Send(QStringLiteral("register::1,many%1,many%1,many%1@example.org,pw").arg(i));
        for (const auto& client : clients)
            QCOMPARE(protocol::Fields(client->Take(QStringLiteral("register_response"), 60000)).value(0),
                     QStringLiteral("1"));
        for (const auto& client : clients)
            QVERIFY(!client->Has(QStringLiteral("message")));
        clients.clear();
        QCOMPARE(server.Stop(), 0);
    }

    void a_login_goes_before_waiting_registrations()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--hash-iterations"), slow_hashing}));
        Protocol_client player;
        QVERIFY(Connect_from(player, 9, server.Port()));
        QCOMPARE(player.Register(QStringLiteral("player"), QStringLiteral("player@example.org"),
                                 QStringLiteral("right"))[0], QStringLiteral("1"));
        player.Send(QStringLiteral("logout::"));
        // Registrations from many addresses, each of which has had no turn yet, fill
        // the queue well past what is hashed at once.
        const int count = 8 * QThread::idealThreadCount();
        std::vector<std::unique_ptr<Protocol_client>> flood;
        for (int i = 0; i < count; ++i) {
            flood.push_back(std::make_unique<Protocol_client>());
            QVERIFY(flood.back()->Socket().bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(10 + i))));
            QVERIFY(flood.back()->Connect(server.Port()));
        }
        // A second request of each connection, ignored while its first one is under
        // way, shows in the log that the first one is in the server.
        for (int i = 0; i < count; ++i) {
            flood[size_t(i)]->Send(QStringLiteral("register::1,new%1,new%1,new%1@example.org,pw").arg(i));
            flood[size_t(i)]->Send(QStringLiteral("register::1,again%1,again%1,again%1@example.org,pw").arg(i));
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.Log_lines_with("ignored register: a login is already done or under way")
                                     >= count, 20000);
        QCOMPARE(player.Login(QStringLiteral("player@example.org"), QStringLiteral("right"), 1).value(0),
                 QStringLiteral("1"));
        // Only those being hashed when the login came, and one round of workers more,
        // went before it.
        const auto answered = std::count_if(flood.begin(), flood.end(), [](const auto& client) {
            return client->Has(QStringLiteral("register_response"));
        });
        QVERIFY2(answered <= 2 * QThread::idealThreadCount(), qPrintable(QString::number(answered)));
        for (const auto& client : flood)
            QCOMPARE(protocol::Fields(client->Take(QStringLiteral("register_response"), 60000)).value(0),
                     QStringLiteral("1"));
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
        QTRY_VERIFY_WITH_TIMEOUT(server.Log_lines_with("hash request dropped before hashing") >= 8, 10000);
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
        QCOMPARE(server.Log_lines_with("login held"), 0);
        // From now on one guess every two seconds, however many connections try; each
        // waits for its turn, and none is refused for waiting.
        const int count = 4;
        std::vector<std::unique_ptr<Protocol_client>> guessers;
        for (int i = 0; i < count; ++i) {
            guessers.push_back(std::make_unique<Protocol_client>());
            QVERIFY(Connect_from(*guessers.back(), 30 + i, server.Port()));
        }
        QElapsedTimer since_sent;
        since_sent.start();
        for (int i = 0; i < count; ++i)
            guessers[i]->Send(QStringLiteral("login::1,victim@example.org,guess%1").arg(i));
        // Separate connections reach the server in no set order, so count answers
        // rather than naming who comes first: the second answer can only come two
        // seconds after the first attempt was let through, and that was after the
        // sends. A machine under load only makes it later; the server's timer may
        // fire up to 5 % early.
        const auto answered = [&] {
            return int(std::count_if(guessers.begin(), guessers.end(), [](const auto& guesser) {
                return guesser->Has(QStringLiteral("login_response"));
            }));
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered() >= 2, 15000);
        QVERIFY2(since_sent.elapsed() >= 1800, qPrintable(QString::number(since_sent.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(answered() == count, 20000);
        QVERIFY2(since_sent.elapsed() >= (count - 1) * 1900, qPrintable(QString::number(since_sent.elapsed())));
        for (const auto& guesser : guessers) {
            QCOMPARE(guesser->Take(QStringLiteral("login_response"), 0), QStringLiteral("0"));
            QVERIFY(!guesser->Has(QStringLiteral("message")));
        }
        QVERIFY(server.Log_lines_with("login held") >= count - 1);
        guessers.clear();
        QCOMPARE(server.Stop(), 0);
    }

    void connections_that_hang_up_give_their_turns_back()
    {
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client owner;
        QVERIFY(Connect_from(owner, 51, server.Port()));
        QCOMPARE(owner.Register(QStringLiteral("owner"), QStringLiteral("owner@example.org"),
                                QStringLiteral("right"))[0], QStringLiteral("1"));
        owner.Send(QStringLiteral("logout::"));
        // The address fails past its free failures with e-mails no one has ...
        for (int i = 0; i < 21; ++i) {
            Protocol_client guesser;
            QVERIFY(Connect_from(guesser, 50, server.Port()));
            QCOMPARE(guesser.Login(QStringLiteral("nobody%1@example.org").arg(i), QStringLiteral("guess")).value(0),
                     QStringLiteral("0"));
        }
        // ... then sends logins on connections that hang up at once, each of which
        // once kept a turn a second ahead.
        for (int i = 0; i < 60; ++i) {
            Protocol_client hit_and_run;
            QVERIFY(Connect_from(hit_and_run, 50, server.Port()));
            hit_and_run.Send(QStringLiteral("login::1,gone%1@example.org,guess").arg(i));
            hit_and_run.Socket().waitForBytesWritten(1000);
            hit_and_run.Socket().abort();
        }
        // The owner on that address is not refused, and gets in within half a minute.
        Protocol_client attacked;
        QVERIFY(Connect_from(attacked, 50, server.Port()));
        attacked.Send(QStringLiteral("login::1,owner@example.org,right"));
        QCOMPARE(protocol::Fields(attacked.Take(QStringLiteral("login_response"), 30000)).value(0),
                 QStringLiteral("1"));
        QVERIFY(!attacked.Has(QStringLiteral("message")));
        QCOMPARE(server.Stop(), 0);
    }

    void the_owner_logs_in_while_guesses_wait_data()
    {
        QTest::addColumn<bool>("guess_the_owner");  // else other accounts, from the owner's address
        QTest::addColumn<int>("free_failures");     // before the guesses are held
        QTest::addColumn<int>("owner_host");
        QTest::addColumn<int>("bound_ms");
        // More guesses wait than the bound lets pass, so an owner behind them all
        // would be late.
        QTest::newRow("the owner's account, the owner elsewhere") << true << 5 << 71 << 10000;
        QTest::newRow("other accounts, the owner at the attacked address") << false << 21 << 70 << 30000;
    }

    void the_owner_logs_in_while_guesses_wait()
    {
        QFETCH(bool, guess_the_owner);
        QFETCH(int, free_failures);
        QFETCH(int, owner_host);
        QFETCH(int, bound_ms);
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client registrar;
        QVERIFY(Connect_from(registrar, 72, server.Port()));
        QCOMPARE(registrar.Register(QStringLiteral("owner"), QStringLiteral("owner@example.org"),
                                    QStringLiteral("right"))[0], QStringLiteral("1"));
        registrar.Send(QStringLiteral("logout::"));
        const auto guessed = [&](int i) {
            return guess_the_owner ? QStringLiteral("owner@example.org") : QStringLiteral("nobody%1@example.org").arg(i);
        };
        // Guesses from address 70 past the free failures, on one connection ...
        Protocol_client failing;
        QVERIFY(Connect_from(failing, 70, server.Port()));
        for (int i = 0; i < free_failures; ++i)
            QCOMPARE(failing.Login(guessed(i), QStringLiteral("guess")).value(0), QStringLiteral("0"));
        // ... then many more on connections of their own, held a turn apart.
        std::vector<std::unique_ptr<Protocol_client>> guessers;
        for (int i = 0; i < 32; ++i) {
            guessers.push_back(std::make_unique<Protocol_client>());
            QVERIFY(Connect_from(*guessers.back(), 70, server.Port()));
            guessers.back()->Send(QStringLiteral("login::1,%1,guess").arg(guessed(i % free_failures)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.Log_lines_with("login held") >= 10, 10000);
        Protocol_client owner;
        QVERIFY(Connect_from(owner, owner_host, server.Port()));
        owner.Send(QStringLiteral("login::1,owner@example.org,right"));
        QCOMPARE(protocol::Fields(owner.Take(QStringLiteral("login_response"), bound_ms)).value(0),
                 QStringLiteral("1"));
        QVERIFY(!owner.Has(QStringLiteral("message")));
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
        QCOMPARE(server.Log_lines_with("login held"), 0);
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
        QCOMPARE(server.Log_lines_with("login held"), 1);
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Login_limits)
#include "tst_login_limits.moc"
