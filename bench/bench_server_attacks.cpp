// What attacks from one machine cost quorbel-server: its memory with 2,000 idle
// connections, with 48 half-sent frames, with 100 logged-in sessions that each
// leave a 16 MiB frame unfinished, and with 600 logged-in sessions that stop reading
// and ask for the lobby lists without end; the relay time of a game's moves while
// another session sends frames made of separators (a parse bomb), and while 12
// connections ask for the lists in a lobby of 300; and what becomes of a player on a
// slow line while other accounts flood every request that sends to others.
// Assumption: the idle connections come from 8 loopback addresses, since one
// address may hold at most 256; the figures are the lines it prints.
#include <QtTest>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "bench/loopback_peers.h"
#include "protocol/frame.h"
#include "tests/protocol/frame_bytes.h"
#include "tests/server/flooded_game.h"
#include "tests/server/game_steps.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"

namespace {

constexpr int idle_connections = 2000;
constexpr int loopback_addresses = 8;
constexpr int half_sent_frames = 48;
constexpr int relayed_moves = 1000;
constexpr int long_frame_senders = 100;
constexpr qint64 slow_line_bytes_per_second = 64 * 1024;
constexpr int lobby_size = 300;
constexpr int list_flooders = 12;
constexpr int silent_readers = 600;
// Each answer is a list of 600 players: far more than a send queue holds.
constexpr int silent_requests = 300;

// The lobby lists, each asked for again and again.
QByteArray List_requests(int rounds)
{
    QByteArray requests;
    for (int i = 0; i < rounds; ++i)
        requests += protocol::Encode_frame(QStringLiteral("players::"))
                  + protocol::Encode_frame(QStringLiteral("sought_games::ALL"))
                  + protocol::Encode_frame(QStringLiteral("active_games::ALL"));
    return requests;
}

// Registers and logs in `count` clients named `prefix` and a number, spread over the
// loopback addresses.
bool Log_in_many(std::vector<std::unique_ptr<Protocol_client>>* clients, const QString& prefix, int count,
                 quint16 port)
{
    for (int i = 0; i < count; ++i) {
        auto client = std::make_unique<Protocol_client>();
        client->Socket().bind(Loopback_peer(i, loopback_addresses));
        if (!client->Register_and_login(prefix + QString::number(i), port))
            return false;
        clients->push_back(std::move(client));
    }
    return true;
}

double Percentile_ms(std::vector<qint64> ns, double p)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    return ns[std::min(ns.size() - 1, size_t(p * double(ns.size())))] / 1e6;
}

// The time each of relayed_moves moves of game `id`, played in turn by `ann` and
// `bob`, takes from its sending to its arrival; fewer when one does not arrive.
std::vector<qint64> Relay_moves(Protocol_client& ann, Protocol_client& bob, int id)
{
    std::vector<qint64> ns;
    QElapsedTimer clock;
    for (int move = 0; move < relayed_moves; ++move) {
        Protocol_client& mover = move % 2 ? bob : ann;
        Protocol_client& receiver = move % 2 ? ann : bob;
        clock.start();
        mover.Send(QStringLiteral("player_move::%1=piece,%2,0,0,0,%3").arg(id).arg(move % 2).arg(move));
        if (!receiver.Next(QStringLiteral("player_move")))
            break;
        ns.push_back(clock.nsecsElapsed());
        receiver.Clear();
    }
    return ns;
}

// Opens `count` sockets from 127.0.0.1 upwards, one after the other, so that the
// listener's backlog never overflows; the event loop runs between them, so that
// the server's log is read and never blocks it.
std::vector<std::unique_ptr<QTcpSocket>> Connect_many(quint16 port, int count)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(Loopback_peer(i, loopback_addresses));
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        socket->waitForConnected(10000);
        sockets.push_back(std::move(socket));
        QCoreApplication::processEvents();
    }
    return sockets;
}

}  // namespace

class Bench_server_attacks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Raise_open_file_limit(); }

    void idle_connections_memory()
    {
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client probe;
        QVERIFY(probe.Register_and_login(QStringLiteral("probe"), server.Port()));
        const qint64 before = server.Resident_kilobytes();
        auto sockets = Connect_many(server.Port(), idle_connections);
        QVERIFY(probe.Sync());
        QTRY_VERIFY_WITH_TIMEOUT(server.Log().count("connected") >= idle_connections, 30000);
        QVERIFY(probe.Sync());
        const qint64 after = server.Resident_kilobytes();
        qInfo("%d idle connections: server memory %lld KiB -> %lld KiB (%.1f KiB a connection)", idle_connections,
              before, after, double(after - before) / idle_connections);
        QCOMPARE(server.Stop(), 0);
    }

    void half_sent_frames_memory_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("sent");
        QTest::newRow("16 MiB frames, 8 MiB sent") << qint64(16 * 1024 * 1024) << 8 * 1024 * 1024;
        QTest::newRow("64 KiB frames, 60 KiB sent") << qint64(64 * 1024) << 60 * 1024;
    }
    void half_sent_frames_memory()
    {
        QFETCH(qint64, length);
        QFETCH(int, sent);
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client probe;
        QVERIFY(probe.Register_and_login(QStringLiteral("probe"), server.Port()));
        const qint64 before = server.Resident_kilobytes();
        auto sockets = Connect_many(server.Port(), half_sent_frames);
        QByteArray start(8, '\0');
        qToBigEndian<qint64>(length, start.data());
        start += QByteArray(sent, 'a');
        for (auto& socket : sockets)
            socket->write(start);
        // Written as far as the server takes them; then its memory settles.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            bool pending = false;
            for (auto& socket : sockets)
                pending |= socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0;
            if (!pending)
                break;
            QTest::qWait(50);
        }
        QVERIFY(probe.Sync());
        const qint64 after = server.Resident_kilobytes();
        int open = 0;
        for (auto& socket : sockets)
            open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        qInfo("%d half-sent frames of %lld bytes (%d sent): server memory %lld KiB -> %lld KiB, %d connections open",
              half_sent_frames, length, sent, before, after, open);
        QCOMPARE(server.Stop(), 0);
    }

    void unfinished_frames_after_login_memory()
    {
        constexpr qint64 length = 16 * 1024 * 1024;
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client probe;
        QVERIFY(probe.Register_and_login(QStringLiteral("probe"), server.Port()));
        std::vector<std::unique_ptr<Protocol_client>> senders;
        for (int i = 0; i < long_frame_senders; ++i) {
            senders.push_back(std::make_unique<Protocol_client>());
            QVERIFY(senders.back()->Register_and_login(QStringLiteral("sender%1").arg(i), server.Port()));
        }
        QVERIFY(probe.Sync());
        const qint64 before = server.Resident_kilobytes();
        QElapsedTimer clock;
        clock.start();
        const QByteArray most = frame_bytes::Length_field(length) + frame_bytes::Count_field(quint32(length - 4))
                              + QByteArray(15 * 1024 * 1024 - 12, 'a');
        for (auto& sender : senders) {
            sender->Send_bytes(most);
            QTRY_VERIFY_WITH_TIMEOUT(sender->Socket().bytesToWrite() == 0, 60000);
        }
        QVERIFY(probe.Sync());
        const qint64 sent_ms = clock.elapsed();
        const qint64 after = server.Resident_kilobytes();
        for (auto& sender : senders) {
            sender->Send_bytes(QByteArray(int(length + 8 - 15 * 1024 * 1024), 'a'));
            QVERIFY(sender->Sync());
        }
        qInfo("%d logged-in sessions, 15 MiB of a 16 MiB frame each (sent in %lld ms): server memory %lld KiB -> "
              "%lld KiB (peak %lld KiB); every session served on after its frame",
              long_frame_senders, sent_ms, before, after, server.Peak_resident_kilobytes());
        QCOMPARE(server.Stop(), 0);
    }

    void slow_reader_under_floods_data()
    {
        QTest::addColumn<int>("flooders");
        QTest::addColumn<QStringList>("floods");
        QTest::addColumn<int>("requests");
        using namespace flood_requests;
        QTest::newRow("200,000 seeks") << 1 << QStringList{Seek()} << 200000;
        QTest::newRow("20 observers, 2,000 long chat lines each") << 20 << QStringList{Long_chat_line()} << 2000;
        QTest::newRow("20 accounts, 1,000 of every request each") << 20 << Every_kind() << 1000;
    }
    void slow_reader_under_floods()
    {
        QFETCH(int, flooders);
        QFETCH(QStringList, floods);
        QFETCH(int, requests);
        Server_process server;
        QVERIFY(server.Start());
        Flooded_game game;
        QVERIFY(game.Open(server.Port(), flooders, slow_line_bytes_per_second));
        QElapsedTimer clock;
        clock.start();
        game.Flood(floods, requests, 120000);
        const qint64 flood_ms = clock.elapsed();
        clock.start();
        const bool plays_on = game.Plays_on(120000);
        const QByteArray log = server.Log();
        qInfo("flood handled in %lld ms; the slow reader (%lld KB/s) %s (%lld ms for the next two moves); "
              "%d sessions closed for not reading",
              flood_ms, slow_line_bytes_per_second / 1024,
              plays_on ? "plays on" : "lost its game", clock.elapsed(), int(log.count("does not read its messages")));
        QCOMPARE(server.Stop(), 0);
    }

    void relay_during_a_parse_bomb_data()
    {
        QTest::addColumn<bool>("bomb");
        QTest::newRow("quiet") << false;
        QTest::newRow("parse bomb") << true;
    }
    void relay_during_a_parse_bomb()
    {
        QFETCH(bool, bomb);
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client ann, bob, bomber;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
        QVERIFY(bomber.Register_and_login(QStringLiteral("bomber"), server.Port()));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);
        // Frames of the largest size, all separators, sent without end while the
        // game is played: each one is queued as soon as the last is written.
        const QByteArray frame = protocol::Encode_frame(QStringLiteral("x::").repeated(2796000));
        int frames = 0;
        QTcpSocket& socket = bomber.Socket();
        connect(&socket, &QTcpSocket::bytesWritten, &socket, [&] {
            if (bomb && socket.bytesToWrite() == 0) {
                socket.write(frame);
                ++frames;
            }
        });
        if (bomb) {
            socket.write(frame);
            ++frames;
        }
        const std::vector<qint64> ns = Relay_moves(ann, bob, id);
        QCOMPARE(int(ns.size()), relayed_moves);
        bomb = false;
        qInfo("%s: %d moves relayed, median %.3f ms, p99 %.3f ms, max %.3f ms; %d bomb frames of %d bytes sent",
              QTest::currentDataTag(), relayed_moves, Percentile_ms(ns, 0.5), Percentile_ms(ns, 0.99),
              Percentile_ms(ns, 1.0), frames, int(frame.size()));
        QCOMPARE(server.Stop(), 0);
    }

    void relay_during_list_floods_data()
    {
        QTest::addColumn<bool>("flood");
        QTest::newRow("quiet") << false;
        QTest::newRow("12 connections asking for the lists") << true;
    }
    void relay_during_list_floods()
    {
        QFETCH(bool, flood);
        Server_process server;
        QVERIFY(server.Start());
        std::vector<std::unique_ptr<Protocol_client>> lobby, flooders;
        QVERIFY(Log_in_many(&lobby, QStringLiteral("idle"), lobby_size, server.Port()));
        QVERIFY(Log_in_many(&flooders, QStringLiteral("lister"), list_flooders, server.Port()));
        Protocol_client ann, bob;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);
        for (auto& client : lobby)
            client->Clear();
        // Each flooder reads its answers and asks again as soon as its last requests
        // have gone: the server always has lists to send.
        const QByteArray requests = List_requests(100);
        qint64 answers = 0;
        for (auto& flooder : flooders) {
            Protocol_client* client = flooder.get();
            QTcpSocket& socket = client->Socket();
            connect(&socket, &QTcpSocket::readyRead, &socket, [client, &answers] {
                answers += client->Received().size();
                client->Clear();
            });
            connect(&socket, &QTcpSocket::bytesWritten, &socket, [&socket, &requests, &flood] {
                if (flood && socket.bytesToWrite() == 0)
                    socket.write(requests);
            });
            if (flood)
                socket.write(requests);
        }
        const std::vector<qint64> ns = Relay_moves(ann, bob, id);
        QCOMPARE(int(ns.size()), relayed_moves);
        flood = false;
        qInfo("%s, a lobby of %d: %d moves relayed, median %.3f ms, p99 %.3f ms, max %.3f ms; %lld list messages "
              "answered, %d requests refused over the budget",
              QTest::currentDataTag(), lobby_size, relayed_moves, Percentile_ms(ns, 0.5), Percentile_ms(ns, 0.99),
              Percentile_ms(ns, 1.0), answers, int(server.Log().count("over this session's budget")));
        QCOMPARE(server.Stop(), 0);
    }

    // Sessions that log in, ask for the players list 300 times at once and stop reading:
    // what they would be sent piles up in the server unless it is bounded.
    void sessions_that_stop_reading_memory()
    {
        Server_process server;
        QVERIFY(server.Start());
        std::vector<std::unique_ptr<Protocol_client>> readers;
        QVERIFY(Log_in_many(&readers, QStringLiteral("silent"), silent_readers, server.Port()));
        Protocol_client probe;
        QVERIFY(probe.Register_and_login(QStringLiteral("probe"), server.Port()));
        QVERIFY(probe.Sync());
        const qint64 before = server.Resident_kilobytes();
        QByteArray requests;
        for (int i = 0; i < silent_requests; ++i)
            requests += protocol::Encode_frame(QStringLiteral("players::"));
        for (auto& reader : readers) {
            reader->Socket().setReadBufferSize(1);
            reader->Socket().write(requests);
        }
        QElapsedTimer clock;
        clock.start();
        // Answered once every flood before its request has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(probe.Sync(), 300000);
        const qint64 handled_ms = clock.elapsed();
        const qint64 settled = server.Resident_kilobytes();
        int open = 0;
        for (auto& reader : readers)
            open += reader->Socket().state() == QAbstractSocket::ConnectedState ? 1 : 0;
        readers.clear();
        QTRY_VERIFY_WITH_TIMEOUT(probe.Sync(), 120000);
        const QByteArray log = server.Log();
        qInfo("%d sessions that ask for the players list %d times and stop reading (handled in %lld ms): server "
              "memory %lld KiB -> %lld KiB (peak %lld KiB), %lld KiB once they are gone; %d still open, %d closed at "
              "their send queue's limit, %d closed past the bound of all sessions' output",
              silent_readers, silent_requests, handled_ms, before, settled, server.Peak_resident_kilobytes(),
              server.Resident_kilobytes(), open, int(log.count("does not read its messages")),
              int(log.count("has taken none for")));
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Bench_server_attacks)
#include "bench_server_attacks.moc"
