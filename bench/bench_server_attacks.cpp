// What attacks from one machine cost quorbel-server: its memory with 2,000 idle
// connections and with 48 half-sent frames, and the relay time of a game's moves
// while another session sends frames made of separators (a parse bomb).
// Assumption: the idle connections come from 8 loopback addresses, since one
// address may hold at most 256; the figures are the lines it prints.
#include <QtTest>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "bench/loopback_peers.h"
#include "protocol/frame.h"
#include "tests/server/game_steps.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"

namespace {

constexpr int idle_connections = 2000;
constexpr int loopback_addresses = 8;
constexpr int half_sent_frames = 48;
constexpr int relayed_moves = 1000;

void Raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

double Percentile_ms(std::vector<qint64> ns, double p)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    return ns[std::min(ns.size() - 1, size_t(p * double(ns.size())))] / 1e6;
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
        std::vector<qint64> ns;
        QElapsedTimer clock;
        for (int move = 0; move < relayed_moves; ++move) {
            Protocol_client& mover = move % 2 ? bob : ann;
            Protocol_client& receiver = move % 2 ? ann : bob;
            clock.start();
            mover.Send(QStringLiteral("player_move::%1=piece,%2,0,0,0,%3").arg(id).arg(move % 2).arg(move));
            QVERIFY(receiver.Next(QStringLiteral("player_move")));
            ns.push_back(clock.nsecsElapsed());
        }
        bomb = false;
        qInfo("%s: %d moves relayed, median %.3f ms, p99 %.3f ms, max %.3f ms; %d bomb frames of %d bytes sent",
              QTest::currentDataTag(), relayed_moves, Percentile_ms(ns, 0.5), Percentile_ms(ns, 0.99),
              Percentile_ms(ns, 1.0), frames, int(frame.size()));
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Bench_server_attacks)
#include "bench_server_attacks.moc"
