// What the outbox writes: pushes kept once in its log and each session's own frames
// reach every client in the order they were sent, a push kept from one session never
// reaches it, a session that stops following keeps what it was pushed before, and a
// write of more pieces than one call takes arrives whole. Sessions on loopback
// sockets this test opens, read by clients it holds.
#include <QtTest>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>

#include "protocol/frame.h"
#include "server/outbox.h"
#include "server/session.h"

namespace {

constexpr int session_count = 3;

// Bytes the kernel may hold of a session's output on the test's connections: small,
// so that what the sessions hold themselves soon shows.
constexpr int kernel_buffer_bytes = 64 * 1024;

// Three sessions (keys 1 to 3) of one outbox, each with the client at its far end.
struct Wire {
    QObject owner;
    Outbox outbox;
    QTcpServer listener;
    std::map<int, Session*> sessions;
    std::map<int, std::unique_ptr<QTcpSocket>> clients;
    std::map<int, QStringList> received;
    std::map<int, qint64> pending;
    std::map<int, bool> paused;

    explicit Wire(qint64 output_bound = Outbox::default_output_bound) : outbox(10, output_bound) {}

    // The client takes nothing more from its socket until Resume.
    void Pause(int key)
    {
        paused[key] = true;
        clients[key]->setReadBufferSize(kernel_buffer_bytes);
    }
    void Resume(int key)
    {
        paused[key] = false;
        clients[key]->setReadBufferSize(0);
        Read(key);
    }
    void Read(int key)
    {
        QString message;
        while (!paused[key]
               && protocol::Read_frame(clients[key].get(), &pending[key], &message) == protocol::Frame_result::Complete)
            received[key] << message;
    }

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
            accepted->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kernel_buffer_bytes);
            client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kernel_buffer_bytes);
            sessions[key] = new Session(key, accepted, accepted->peerAddress(), &outbox, &owner);
            QObject::connect(client.get(), &QTcpSocket::readyRead, client.get(), [this, key] { Read(key); });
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

    // Observing a long game twice in a row: each replay is written as the client
    // takes it, so neither fills the send queue of a client that reads slowly, and
    // what is sent after a replay arrives after it.
    void a_long_replay_is_written_as_the_socket_drains()
    {
        Wire wire;
        QVERIFY(wire.Connect());
        Session* session = wire.sessions[1];
        QSignalSpy overflowed(session, &Session::send_queue_overflowed);
        QStringList moves;
        for (int i = 0; i < 20000; ++i)
            moves << QStringLiteral("player_move::7=piece,%1,%2,%3,0,0").arg(i % 2).arg(i).arg(100000 + i);
        wire.Pause(1);
        for (int round = 0; round < 2; ++round) {
            session->Send(QStringLiteral("game_begin_observe::7"));
            session->Send_replay(moves);
        }
        session->Send(QStringLiteral("chat_message::after"));
        // The kernel's buffers fill; then the session holds at most a piece of it.
        QTRY_VERIFY_WITH_TIMEOUT(session->Buffered_bytes() > 0, 5000);
        QVERIFY2(session->Buffered_bytes() < 256 * 1024, qPrintable(QString::number(session->Buffered_bytes())));
        QVERIFY(session->Replaying());
        wire.Resume(1);
        const QStringList expected = QStringList{QStringLiteral("game_begin_observe::7"),
                                                 QStringLiteral("game_begin_observe::7")}
                                     + moves + QStringList{QStringLiteral("chat_message::after")};
        QTRY_COMPARE_WITH_TIMEOUT(wire.received[1].size(), expected.size(), 20000);
        QCOMPARE(wire.received[1], expected);
        QCOMPARE(overflowed.count(), 0);
    }

    // The session stops watching: what was still to come of the replay never comes,
    // and what was sent after it does.
    void a_cancelled_replay_sends_no_more()
    {
        Wire wire;
        QVERIFY(wire.Connect());
        Session* session = wire.sessions[1];
        QStringList moves;
        for (int i = 0; i < 20000; ++i)
            moves << QStringLiteral("player_move::7=pass,%1,").arg(i % 2);
        wire.Pause(1);
        session->Send_replay(moves);
        QTRY_VERIFY_WITH_TIMEOUT(session->Buffered_bytes() > 0, 5000);
        session->Send(QStringLiteral("game_begin::8"));
        session->Cancel_replay();
        wire.Resume(1);
        QTRY_VERIFY_WITH_TIMEOUT(wire.received[1].contains(QStringLiteral("game_begin::8")), 10000);
        QCOMPARE(wire.received[1].last(), QStringLiteral("game_begin::8"));
        QVERIFY(wire.received[1].size() < moves.size());
        QVERIFY(!session->Replaying());
    }

    void a_client_that_never_reads_is_given_up_at_its_send_queue_limit()
    {
        Wire wire;
        QVERIFY(wire.Connect());
        Session* session = wire.sessions[1];
        QSignalSpy overflowed(session, &Session::send_queue_overflowed);
        wire.Pause(1);
        const QByteArray frame = protocol::Encode_frame(QString(32 * 1024, QLatin1Char('x')));
        for (int i = 0; i * frame.size() <= 2 * Session::send_queue_limit && overflowed.isEmpty(); ++i) {
            session->Send_frame(frame);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(overflowed.count(), 1, 5000);
    }

    // Past the bound of all sessions' output together, the session whose client has
    // stopped reading goes first, though another holds more: that one reads.
    void past_the_total_bound_the_session_that_reads_least_is_closed()
    {
        constexpr qint64 bound = 2 * 1024 * 1024;
        Wire wire(bound);
        QVERIFY(wire.Connect());
        std::map<int, std::unique_ptr<QSignalSpy>> closed;
        for (int key = 1; key <= session_count; ++key)
            closed[key] = std::make_unique<QSignalSpy>(wire.sessions[key], &Session::send_queue_overflowed);
        const QByteArray frame = protocol::Encode_frame(QString(32 * 1024, QLatin1Char('x')));
        auto send = [&wire, &frame](int key, int frames) {
            for (int i = 0; i < frames; ++i)
                wire.sessions[key]->Send_frame(frame);
        };
        // Session 3's client stops reading with about 1 MB waiting for it.
        wire.Pause(3);
        send(3, 16);
        QTRY_VERIFY_WITH_TIMEOUT(wire.sessions[3]->Buffered_bytes() > 512 * 1024, 5000);
        // Session 2's client reads what it is sent, and session 1's too, though it is
        // sent half as much again all at once: together they pass the bound.
        send(2, 2);
        send(1, 24);
        QTRY_COMPARE_WITH_TIMEOUT(closed[3]->count(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(wire.received[1].size(), 24, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(wire.received[2].size(), 2, 10000);
        QCOMPARE(closed[1]->count(), 0);
        QCOMPARE(closed[2]->count(), 0);
        QVERIFY(wire.outbox.Buffered_total() <= bound);
    }
};

QTEST_GUILESS_MAIN(OutboxTest)
#include "tst_outbox.moc"
