// The server's limits against hostile clients, each acting on the real server: a
// socket reset while a move is relayed to it, frames before and after login, slow
// senders, connection caps, running out of file descriptors, client error reports,
// chat lines and frames made of separators.
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <vector>

#include "game_steps.h"
#include "protocol_client.h"
#include "server/session.h"
#include "server_process.h"
#include "tests/protocol/frame_bytes.h"

namespace {

// A connection the server serves before login: a login of a client version below 1
// is answered at once, without hashing.
bool Answers_before_login(Protocol_client& client)
{
    client.Send(QStringLiteral("login::0,a,b"));
    return client.Take(QStringLiteral("login_response"), 5000) == QLatin1String("-1");
}

// A place that came free is taken again once the server has seen it go, which
// takes it a moment: a few connections may still be refused first.
bool A_freed_place_is_served(quint16 port)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        Protocol_client next;
        if (next.Connect(port) && Answers_before_login(next))
            return true;
    }
    return false;
}

// What a newcomer is told at a connection cap.
const QString server_full = QStringLiteral("The server is full; please try again in a few minutes.");

// Closes the socket with a reset (SO_LINGER 0) instead of an orderly end.
void Reset(QTcpSocket& socket)
{
    const linger abortive{1, 0};
    setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    socket.abort();
}

// Peak memory the handling of one huge frame may add. The frame is held a few times
// over on its way (socket buffer, body, text, arguments); a field list of it would
// be several times larger.
constexpr qint64 frame_peak_slack_kb = 128 * 1024;
// Peak memory that ten sessions' unfinished 16 MiB frames may add after login: far
// below one of those frames, as nothing of them is kept. Under AddressSanitizer
// freed memory waits in its quarantine (256 MiB at most) first.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 unfinished_frames_slack_kb = 400 * 1024;
#else
constexpr qint64 unfinished_frames_slack_kb = 16 * 1024;
#endif

}  // namespace

class Limits : public QObject {
    Q_OBJECT
private slots:
    void a_reset_during_a_relay_leaves_the_server_running()
    {
        Server_process server;
        QVERIFY(server.Start());
        // Kept to the end, so that every round's sockets have new descriptors: the
        // server meets the reset and the move in either order over the rounds.
        std::vector<std::unique_ptr<Protocol_client>> clients;
        for (int round = 0; round < 6; ++round) {
            auto ann = std::make_unique<Protocol_client>();
            auto bob = std::make_unique<Protocol_client>();
            Protocol_client* first = round % 2 ? bob.get() : ann.get();
            Protocol_client* second = round % 2 ? ann.get() : bob.get();
            QVERIFY(first->Register_and_login(QStringLiteral("first%1").arg(round), server.Port()));
            QVERIFY(second->Register_and_login(QStringLiteral("second%1").arg(round), server.Port()));
            const int id = Start_game({ann.get(), bob.get()});
            QVERIFY(id > 0);
            // The mover's score is in: bob's departure finishes the game and frees it.
            ann->Send(QStringLiteral("player_score::%1,10").arg(id));
            QVERIFY(ann->Sync());
            QVERIFY(bob->Sync());
            // The reset and the move both wait while the server is stopped; when it
            // goes on it may read the move first and relay it to the reset socket.
            QCOMPARE(::kill(pid_t(server.Pid()), SIGSTOP), 0);
            QTRY_VERIFY(server.Stopped());
            Reset(bob->Socket());
            ann->Send(QStringLiteral("player_move::%1=piece,0,1,2,3,4").arg(id));
            QCOMPARE(::kill(pid_t(server.Pid()), SIGCONT), 0);
            QVERIFY(ann->Next(QStringLiteral("game_over")));
            QVERIFY(ann->Sync());
            QVERIFY(server.Running());
            clients.push_back(std::move(ann));
            clients.push_back(std::move(bob));
        }
        QCOMPARE(server.Stop(), 0);
    }

    void frames_above_64_kib_need_a_login_data()
    {
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("closed");
        // A frame is 4 bytes of count and 2 a character: 32,766 make 64 KiB.
        QTest::newRow("64 KiB before login") << false << 32766 << false;
        QTest::newRow("above 64 KiB before login") << false << 32767 << true;
        QTest::newRow("1 MiB after login") << true << 512 * 1024 << false;
    }
    void frames_above_64_kib_need_a_login()
    {
        QFETCH(bool, logged_in);
        QFETCH(int, characters);
        QFETCH(bool, closed);
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client client;
        if (logged_in)
            QVERIFY(client.Register_and_login(QStringLiteral("big"), server.Port()));
        else
            QVERIFY(client.Connect(server.Port()));
        const QString text = QStringLiteral("unknown::") + QString(characters - 9, QLatin1Char('a'));
        const QByteArray frame = protocol::Encode_frame(text);
        if (closed) {
            // Only the start of the frame: the length field is enough to refuse it.
            client.Send_bytes(frame.left(100));
            QVERIFY(client.Wait_disconnected());
            QVERIFY(server.Log().contains("a frame above 64 KiB before login; closing"));
        } else {
            client.Send_bytes(frame);
            QVERIFY(logged_in ? client.Sync() : Answers_before_login(client));
        }
        QCOMPARE(server.Stop(), 0);
    }

    void a_frame_above_the_longest_message_after_login_is_discarded_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("discarded");
        // "chat_to_all::1," and the text: the message's characters in all.
        QTest::newRow("the longest chat line") << 15 + int(Session::longest_chat_line) << false;
        QTest::newRow("one character above the bound")
            << int((Session::max_frame_length_after_login - 4) / 2) + 1 << true;
        QTest::newRow("8 MiB") << 4 * 1024 * 1024 << true;
    }
    void a_frame_above_the_longest_message_after_login_is_discarded()
    {
        QFETCH(int, characters);
        QFETCH(bool, discarded);
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client ann, bob;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
        const int id = Start_game({&ann, &bob});
        QCOMPARE(id, 1);
        const QString command = QStringLiteral("chat_to_all::1,");
        ann.Send(command + QString(characters - command.size(), QLatin1Char('z')));
        // The session goes on, and reads the next frame as the next message.
        ann.Send(QStringLiteral("chat_to_all::1,after"));
        QVERIFY(ann.Sync());
        QCOMPARE(bob.Take(QStringLiteral("chat_message")),
                 discarded ? QStringLiteral("ann: after") : QStringLiteral("ann: ") + QString(1000, QLatin1Char('z')));
        QCOMPARE(server.Log().contains("is discarded"), discarded);
        QCOMPARE(server.Stop(), 0);
    }

    // Sessions that each leave most of a 16 MiB frame unfinished hold none of it:
    // it is skipped as it comes.
    void unfinished_long_frames_after_login_hold_no_memory()
    {
        constexpr int senders = 10;
        constexpr qint64 length = 16 * 1024 * 1024;
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client probe;
        QVERIFY(probe.Register_and_login(QStringLiteral("probe"), server.Port()));
        std::vector<std::unique_ptr<Protocol_client>> clients;
        for (int i = 0; i < senders; ++i) {
            clients.push_back(std::make_unique<Protocol_client>());
            QVERIFY(clients.back()->Register_and_login(QStringLiteral("sender%1").arg(i), server.Port()));
        }
        QVERIFY(probe.Sync());
        const qint64 before = server.Peak_resident_kilobytes();
        // A frame an honest writer could send, were it not so long.
        const QByteArray most = frame_bytes::Length_field(length) + frame_bytes::Count_field(quint32(length - 4))
                              + QByteArray(int(length - 1024 * 1024 - 12), 'a');
        for (auto& client : clients) {
            client->Send_bytes(most);
            QTRY_VERIFY_WITH_TIMEOUT(client->Socket().bytesToWrite() == 0, 30000);
        }
        QVERIFY(probe.Sync());
        const qint64 added = server.Peak_resident_kilobytes() - before;
        QVERIFY2(added < unfinished_frames_slack_kb, qPrintable(QStringLiteral("%1 KiB").arg(added)));
        // The rest of each frame, and each session is served on.
        for (auto& client : clients) {
            client->Send_bytes(QByteArray(1024 * 1024 + 8, 'a'));
            QVERIFY(client->Sync());
        }
        QCOMPARE(int(server.Log().count("is discarded")), senders);
        QCOMPARE(server.Stop(), 0);
    }

    void a_slow_sender_is_closed()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--frame-time-limit"), QStringLiteral("0.5")}));
        Protocol_client slow, quiet;
        QVERIFY(slow.Connect(server.Port()));
        QVERIFY(quiet.Connect(server.Port()));
        const QByteArray frame = protocol::Encode_frame(QStringLiteral("login::0,a,b"));
        slow.Send_bytes(frame.left(frame.size() - 1));
        QVERIFY(slow.Wait_disconnected());
        QVERIFY(server.Log().contains("no complete frame within 0.5 s of its first byte; closing"));
        // Silence is not slowness: the quiet connection is still served.
        QVERIFY(Answers_before_login(quiet));
        QCOMPARE(server.Stop(), 0);
    }

    void connections_are_capped_in_total()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--max-connections"), QStringLiteral("3")}));
        Protocol_client held[3];
        for (Protocol_client& client : held) {
            QVERIFY(client.Connect(server.Port()));
            QVERIFY(Answers_before_login(client));
        }
        Protocol_client refused;
        QVERIFY(refused.Connect(server.Port()));
        QCOMPARE(refused.Take(QStringLiteral("message")), server_full);
        QVERIFY(refused.Wait_disconnected());
        QVERIFY(server.Log().contains("connection refused: the server holds its most connections"));
        // A place that comes free is taken again once the server has seen it go.
        held[0].Socket().disconnectFromHost();
        QVERIFY(A_freed_place_is_served(server.Port()));
        QCOMPARE(server.Stop(), 0);
    }

    void connections_are_capped_per_address()
    {
        Server_process server;
        QVERIFY(server.Start());
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 256; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QStringLiteral("127.0.0.1"), server.Port());
            QVERIFY(held.back()->waitForConnected(10000));
        }
        Protocol_client refused;
        QVERIFY(refused.Connect(server.Port()));
        QCOMPARE(refused.Take(QStringLiteral("message")), server_full);
        QVERIFY(refused.Wait_disconnected());
        QVERIFY(server.Log().contains("connection refused: the address holds its most connections"));
        // Another address of the loopback network is another host.
        Protocol_client other;
        QVERIFY(other.Socket().bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        QVERIFY(other.Connect(server.Port()));
        QVERIFY(Answers_before_login(other));
        QCOMPARE(server.Stop(), 0);
    }

    void out_of_descriptors_connections_are_refused_not_left_waiting()
    {
        Server_process server;
        server.Limit_open_files(200);
        QVERIFY(server.Start());
        QVERIFY(server.Log().contains("the file descriptor limit leaves room for"));
        std::vector<std::unique_ptr<Protocol_client>> held;
        bool refused = false;
        for (int i = 0; i < 150 && !refused; ++i) {
            auto client = std::make_unique<Protocol_client>();
            QVERIFY(client->Connect(server.Port()));
            refused = !Answers_before_login(*client);
            held.push_back(std::move(client));
        }
        QVERIFY(refused);
        QVERIFY(held.back()->Wait_disconnected());
        QVERIFY(server.Log().contains("connection refused: the server holds its most connections"));
        held.front()->Socket().disconnectFromHost();
        QVERIFY(A_freed_place_is_served(server.Port()));
        QCOMPARE(server.Stop(), 0);
    }

    void client_error_reports_need_a_login_and_are_bounded()
    {
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client client;
        QVERIFY(client.Connect(server.Port()));
        const QString report = QStringLiteral("client_error::platform=ios,time=now,exception=bad_alloc");
        client.Send(report);
        QCOMPARE(client.Register(QStringLiteral("reporter"), QStringLiteral("reporter@example.org"),
                                 QStringLiteral("pw-reporter")).value(0), QStringLiteral("1"));
        QVERIFY(client.Sync());
        QVERIFY(!server.Log().contains("client error report stored"));
        client.Send(report + QString(8 * 1024, QLatin1Char('x')));
        for (int i = 0; i < 5; ++i)
            client.Send(report);
        QVERIFY(client.Sync());
        const QByteArray log = server.Log();
        QCOMPARE(int(log.count("client error report stored")), 3);
        QVERIFY(log.contains("a report above 8 KiB"));
        QVERIFY(log.contains("too many reports from this session"));
        QCOMPARE(server.Stop(), 0);
    }

    void chat_lines_are_cut_and_cleaned()
    {
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client ann, bob, cy;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
        QVERIFY(cy.Register_and_login(QStringLiteral("cy"), server.Port()));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);
        cy.Send(QStringLiteral("active_game_observe::%1").arg(id));
        QVERIFY(cy.Next(QStringLiteral("game_begin_observe")));
        // An observer's line that would forge another player's line, and is as long
        // as the client's chat field allows, far more than the console shows.
        const QString tail(30000, QLatin1Char('z'));
        cy.Send(QStringLiteral("chat_to_all::%1,hi\nann: I resign\x1b[2J\u2028").arg(id) + tail);
        const QString expected = (QStringLiteral("cy: hiann: I resign[2J") + tail).left(4 + 1000);
        for (Protocol_client* client : {&ann, &bob, &cy})
            QCOMPARE(client->Take(QStringLiteral("chat_message")), expected);
        QVERIFY(ann.Sync());
        QVERIFY(bob.Sync());
        QVERIFY(server.Log().contains("chat line cut to 1000 characters"));
        QCOMPARE(server.Stop(), 0);
    }

    void a_frame_of_separators_is_not_split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("from_the_mover");
        // Frames of the largest size there is: 8,388,606 characters.
        constexpr int characters = 8388000;
        QTest::newRow("command separators") << QStringLiteral("x::").repeated(characters / 3) << false;
        QTest::newRow("fields of a seek")
            << QStringLiteral("seek_game::") + QString(characters, QLatin1Char(',')) << false;
        QTest::newRow("fields of an observe")
            << QStringLiteral("active_game_observe::") + QString(characters, QLatin1Char(',')) << false;
        QTest::newRow("fields of a move")
            << QStringLiteral("player_move::1=") + QString(characters, QLatin1Char(',')) << true;
    }
    void a_frame_of_separators_is_not_split()
    {
        QFETCH(QString, text);
        QFETCH(bool, from_the_mover);
        Server_process server;
        QVERIFY(server.Start());
        // The mover of game 1, and a session in no game (which may seek).
        Protocol_client mover, opponent, free;
        QVERIFY(mover.Register_and_login(QStringLiteral("mover"), server.Port()));
        QVERIFY(opponent.Register_and_login(QStringLiteral("opponent"), server.Port()));
        QVERIFY(free.Register_and_login(QStringLiteral("free"), server.Port()));
        QCOMPARE(Start_game({&mover, &opponent}), 1);
        Protocol_client& client = from_the_mover ? mover : free;
        QVERIFY(client.Sync());
        const qint64 before = server.Peak_resident_kilobytes();
        client.Send(text);
        QVERIFY(client.Sync());
        const qint64 added = server.Peak_resident_kilobytes() - before;
        QVERIFY2(added < frame_peak_slack_kb, qPrintable(QStringLiteral("%1 KiB").arg(added)));
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Limits)
#include "tst_limits.moc"
