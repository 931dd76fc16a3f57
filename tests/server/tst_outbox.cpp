// What the outbox writes: pushes kept once in its log and each session's own frames
// reach every client in the order they were sent, a push kept from one session never
// reaches it, a session that stops following keeps what it was pushed before, and a
// write of more pieces than one call takes arrives whole. Sessions on loopback
// sockets this test opens, read by clients it holds.
#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>

#include "protocol/frame.h"
#include "server/outbox.h"
#include "server/session.h"

namespace {

constexpr int session_count = 3;

// Three sessions (keys 1 to 3) of one outbox, each with the client at its far end.
struct Wire {
    QObject owner;
    Outbox outbox{10};
    QTcpServer listener;
    std::map<int, Session*> sessions;
    std::map<int, std::unique_ptr<QTcpSocket>> clients;
    std::map<int, QStringList> received;
    std::map<int, qint64> pending;

    bool Connect()
    {
        if (!listener.listen(QHostAddress::LocalHost, 0))
            return false;
        for (int key = 1; key <= session_count; ++key) {
            auto client = std::make_unique<QTcpSocket>();
            client->connectToHost(QHostAddress::LocalHost, listener.serverPort());
            if (!listener.waitForNewConnection(5000) || !client->waitForConnected(5000))
                return false;
            QTcpSocket* accepted = listener.nextPendingConnection();
            sessions[key] = new Session(key, accepted, accepted->peerAddress(), &outbox, &owner);
            QTcpSocket* reader = client.get();
            QObject::connect(reader, &QTcpSocket::readyRead, reader, [this, key, reader] {
                QString message;
                while (protocol::Read_frame(reader, &pending[key], &message) == protocol::Frame_result::Complete)
                    received[key] << message;
            });
            clients[key] = std::move(client);
        }
        return true;
    }
};

// Steps: "follow K", "unfollow K", "push M" (to every follower), "push M except K",
// "own K M" (the session's own frame, written with this pass), "now K M" (written
// at once). The expected lines per client are what each step sends it, in order.
struct Script {
    QStringList steps;

    std::map<int, QStringList> Expected() const
    {
        std::map<int, QStringList> expected;
        std::map<int, bool> following;
        for (const QString& step : steps) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == "follow" || w[0] == "unfollow") {
                following[w[1].toInt()] = w[0] == "follow";
            } else if (w[0] == "push") {
                const int except = w.size() > 2 ? w[3].toInt() : 0;
                for (int key = 1; key <= session_count; ++key)
                    if (following[key] && key != except)
                        expected[key] << w[1];
            } else {
                expected[w[1].toInt()] << w[2];
            }
        }
        return expected;
    }

    void Run(Wire& wire) const
    {
        for (const QString& step : steps) {
            const QStringList w = step.split(QLatin1Char(' '));
            if (w[0] == "follow")
                wire.outbox.Follow(wire.sessions[w[1].toInt()]);
            else if (w[0] == "unfollow")
                wire.outbox.Unfollow(wire.sessions[w[1].toInt()]);
            else if (w[0] == "push")
                wire.outbox.Push(protocol::Encode_frame(w[1]), w.size() > 2 ? w[3].toInt() : 0);
            else
                wire.sessions[w[1].toInt()]->Send(w[2], w[0] == "now" ? Session::Delivery::now
                                                                       : Session::Delivery::this_pass);
        }
    }
};

const QStringList all_follow{"follow 1", "follow 2", "follow 3"};

}  // namespace

Q_DECLARE_METATYPE(Script)

class OutboxTest : public QObject {
    Q_OBJECT

private slots:
    void every_client_gets_what_it_was_sent_in_order_data()
    {
        QTest::addColumn<Script>("script");
        QTest::newRow("pushes only") << Script{all_follow + QStringList{"push a", "push b", "push c"}};
        QTest::newRow("a push kept from one session among others")
            << Script{all_follow + QStringList{"push a", "push b except 2", "push c", "push d except 3"}};
        QTest::newRow("kept from the first and the last of a run")
            << Script{all_follow + QStringList{"push a except 1", "push b", "push c except 1"}};
        QTest::newRow("own frames between pushes")
            << Script{all_follow
                      + QStringList{"push a", "own 1 x", "push b except 1", "push c", "now 2 y", "push d", "own 3 z"}};
        QTest::newRow("a session that stops following keeps what it was pushed")
            << Script{all_follow + QStringList{"push a", "own 1 x", "push b", "unfollow 1", "push c", "own 1 y"}};
        QTest::newRow("a session that follows late gets the pushes from then on")
            << Script{QStringList{"follow 1", "push a", "follow 2", "push b except 1", "own 3 x", "follow 3",
                                  "push c"}};
        // Far more pieces than one write call takes: every push parted from the next
        // by the session's own frame.
        QStringList many = all_follow;
        for (int i = 0; i < 400; ++i)
            many << QStringLiteral("push p%1").arg(i) << QStringLiteral("own 1 o%1").arg(i)
                 << QStringLiteral("push q%1 except 2").arg(i);
        QTest::newRow("more pieces than one write call takes") << Script{many};
    }
    void every_client_gets_what_it_was_sent_in_order()
    {
        QFETCH(Script, script);
        Wire wire;
        QVERIFY(wire.Connect());
        script.Run(wire);
        const std::map<int, QStringList> expected = script.Expected();
        for (int key = 1; key <= session_count; ++key) {
            const QStringList want = expected.count(key) ? expected.at(key) : QStringList();
            QTRY_COMPARE_WITH_TIMEOUT(wire.received[key].size(), want.size(), 5000);
            QCOMPARE(wire.received[key], want);
        }
    }
};

QTEST_GUILESS_MAIN(OutboxTest)
#include "tst_outbox.moc"
