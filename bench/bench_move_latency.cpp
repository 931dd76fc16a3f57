// Latency of one relayed move between two real connections through the real
// server: the mover's send to the opponent's receipt, one clock in this process.
// The opponent has passed for the rest of the game, so the mover moves again and
// again and the opponent only receives, and it acknowledges late (delayed
// acknowledgement, as many peers on a network do). A socket without low delay then
// holds each next small write back until the previous one is acknowledged (Nagle's
// algorithm): about 40 ms, the delayed acknowledgement's timer on Linux.
// The rows set low delay on the players' own sockets or not, as the client does;
// the server's sockets are as the server sets them. The floor is the same two hops
// through a bare relay in another thread whose sockets have low delay.
#include <QtTest>

#include <algorithm>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <vector>

#include "bench/loopback_peers.h"
#include "tests/server/game_steps.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"

namespace {

constexpr int moves_per_row = 200;

// A receiver that acknowledges late, as a peer with delayed acknowledgement does:
// Linux acknowledges at once for a while after each arrival unless told otherwise.
void Acknowledge_late(QTcpSocket& socket)
{
    const auto hold_back = [&socket] {
        const int off = 0;
        setsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &off, sizeof off);
    };
    hold_back();
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, hold_back);
}

}  // namespace

class BenchMoveLatency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void relayed_move_data();
    void relayed_move();

private:
    Server_process server;
    Relay_thread relay;
    int next_player = 0;
};

void BenchMoveLatency::initTestCase()
{
    QVERIFY(server.Start({QStringLiteral("--probe-interval"), QStringLiteral("3600"),
                          QStringLiteral("--inactivity-limit"), QStringLiteral("3600")}));
    relay.start();
    relay.ready.acquire();
}

void BenchMoveLatency::cleanupTestCase()
{
    relay.quit();
    relay.wait();
    QCOMPARE(server.Stop(), 0);
}

void BenchMoveLatency::relayed_move_data()
{
    QTest::addColumn<bool>("through_server");
    QTest::addColumn<bool>("players_low_delay");
    QTest::newRow("bare relay, low delay (floor)") << false << true;
    QTest::newRow("server, players without low delay") << true << false;
    QTest::newRow("server, players with low delay") << true << true;
}

void BenchMoveLatency::relayed_move()
{
    QFETCH(bool, through_server);
    QFETCH(bool, players_low_delay);

    Protocol_client mover;
    Protocol_client opponent;
    int game = 0;
    if (through_server) {
        const int n = next_player;
        next_player += 2;
        QVERIFY(mover.Register_and_login(QStringLiteral("mover%1").arg(n), server.Port()));
        QVERIFY(opponent.Register_and_login(QStringLiteral("opponent%1").arg(n), server.Port()));
        game = Start_game({&mover, &opponent});
        QVERIFY(game > 0);
    } else {
        // Connected one after the other, so the relay accepts the mover first.
        QVERIFY(mover.Connect(relay.port));
        QVERIFY(opponent.Connect(relay.port));
    }
    for (Protocol_client* player : {&mover, &opponent})
        player->Socket().setSocketOption(QAbstractSocket::LowDelayOption, players_low_delay ? 1 : 0);
    Acknowledge_late(opponent.Socket());

    int number = 0;
    auto move = [&] {
        return QStringLiteral("player_move::%1=piece,0,0,0,0,%2").arg(game).arg(number++);
    };
    if (through_server) {
        // The first move, then the opponent passes for the rest of the game.
        mover.Send(move());
        QVERIFY(opponent.Next(QStringLiteral("player_move")));
        opponent.Send(QStringLiteral("player_move::%1=pass_all,1").arg(game));
        QVERIFY(mover.Next(QStringLiteral("player_move")));
    }

    Latencies figures;
    QElapsedTimer clock;
    clock.start();
    QBENCHMARK {
        for (int i = 0; i < moves_per_row; ++i) {
            const qint64 sent = clock.nsecsElapsed();
            mover.Send(move());
            QVERIFY(opponent.Next(QStringLiteral("player_move")));
            figures.ns.push_back(clock.nsecsElapsed() - sent);
        }
    }
    const auto held_back = std::count_if(figures.ns.begin(), figures.ns.end(),
                                         [](qint64 ns) { return ns > 20000000; });
    qInfo("%d moves: median %.3f ms, p90 %.3f ms, max %.3f ms; %d held back over 20 ms",
          int(figures.ns.size()), figures.Percentile_ms(0.5), figures.Percentile_ms(0.9),
          figures.Percentile_ms(1.0), int(held_back));
}

QTEST_GUILESS_MAIN(BenchMoveLatency)
#include "bench_move_latency.moc"
