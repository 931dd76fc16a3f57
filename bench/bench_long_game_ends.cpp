// What long games' ends cost everyone else: 32 pairs fill their games to the most
// moves a game may have (20,000), and all of them end at once, while a bystanders'
// game is played move by move. It prints the bystander's relay time before and
// while the games end (median and worst), how long until every "game_over" is in,
// and the event loop's own time per game end: the server's main thread's CPU time
// over the ends (from /proc's schedstat), less what the bystander's moves cost it
// at the same rate in a quiet spell.
// Assumption: the real quorbel-referee sits next to the server, as the build puts it.
// The pairs move as fast as the server relays, which the test-only --move-rate
// allows (the budget of 5 a second would take 33 minutes per game); the last move of
// each game is a resignation, so the games end the same way on any server.
#include <QtTest>

#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/loopback_peers.h"
#include "protocol/frame.h"
#include "tests/server/game_steps.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"

namespace {

constexpr int long_games = 32;
constexpr int moves_per_game = 20000;  // the server's cap
constexpr int loopback_addresses = 4;
constexpr int quiet_moves = 300;

// CPU time the server's main thread (whose id is the process's) has used, in ns.
qint64 Main_thread_cpu_ns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    return stat.readAll().split(' ').value(0).toLongLong();
}

QString Move(int id, int seat, int n)
{
    return QStringLiteral("player_move::%1=piece,%2,0,0,0,%3").arg(id).arg(seat).arg(n);
}

int Count_and_clear(Protocol_client& client, const QString& command)
{
    int count = 0;
    for (const QString& text : client.Received())
        count += protocol::Split_message(text).command == command ? 1 : 0;
    client.Clear();
    return count;
}

struct Long_game {
    std::unique_ptr<Protocol_client> seats[2];
    int id = 0;
    int moves = 0;     // sent so far
    int received = 0;  // relayed to its players so far
    bool filling = true;
    bool over = false;
};

// One move of the bystanders' game, timed from its send to its arrival.
qint64 Bystander_move_ns(Protocol_client& mover, Protocol_client& receiver, int id, int seat, int n)
{
    QElapsedTimer clock;
    clock.start();
    mover.Send(Move(id, seat, n));
    if (!receiver.Next(QStringLiteral("player_move"), nullptr, 60000))
        return -1;
    return clock.nsecsElapsed();
}

}  // namespace

class Bench_long_game_ends : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Raise_open_file_limit(); }
    void thirty_two_full_games_end_at_once();
};

void Bench_long_game_ends::thirty_two_full_games_end_at_once()
{
    Server_process server;
    QStringList arguments{QStringLiteral("--probe-interval"), QStringLiteral("3600"),
                          QStringLiteral("--inactivity-limit"), QStringLiteral("3600")};
    // A server from before the move budget knows no such option.
    if (qEnvironmentVariableIsEmpty("QUORBEL_BENCH_NO_MOVE_RATE"))
        arguments << QStringLiteral("--move-rate") << QStringLiteral("1000000");
    QVERIFY(server.Start(arguments));

    Protocol_client ann, bob;
    QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
    QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
    const int bystanders = Start_game({&ann, &bob});
    QVERIFY(bystanders > 0);

    std::vector<Long_game> games(long_games);
    for (int g = 0; g < long_games; ++g) {
        for (int seat = 0; seat < 2; ++seat) {
            games[g].seats[seat] = std::make_unique<Protocol_client>();
            games[g].seats[seat]->Socket().bind(Loopback_peer(2 * g + seat, loopback_addresses));
            QVERIFY(games[g].seats[seat]->Register_and_login(QStringLiteral("g%1s%2").arg(g).arg(seat), server.Port()));
        }
        games[g].id = Start_game({games[g].seats[0].get(), games[g].seats[1].get()});
        QVERIFY(games[g].id > 0);
    }

    // Every pair plays as fast as the server relays: each move answered at once,
    // up to the move before the last.
    QElapsedTimer filling;
    filling.start();
    int full = 0;
    for (Long_game& game : games) {
        Long_game* run = &game;
        for (int seat = 0; seat < 2; ++seat) {
            QTcpSocket* socket = &run->seats[seat]->Socket();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [run, seat, &full] {
                Protocol_client& me = *run->seats[seat];
                if (!run->filling)
                    return;
                const int arrived = Count_and_clear(me, QStringLiteral("player_move"));
                run->received += arrived;
                if (run->received == moves_per_game - 1)
                    ++full;
                if (arrived > 0 && run->moves < moves_per_game - 1)
                    me.Send(Move(run->id, seat, run->moves++));
            });
        }
        run->seats[0]->Send(Move(run->id, 0, run->moves++));
    }
    // Every move but the last has reached the seat to move.
    QTRY_VERIFY_WITH_TIMEOUT(full == long_games, 900000);
    for (Long_game& game : games) {
        game.filling = false;
        for (auto& seat : game.seats)
            seat->Clear();
    }
    qInfo("%d games filled to %d moves in %lld ms", long_games, moves_per_game - 1, filling.elapsed());

    // A quiet spell: what the bystanders' moves take, and cost the server's loop.
    std::vector<qint64> quiet_ns;
    const qint64 quiet_cpu_before = Main_thread_cpu_ns(server.Pid());
    for (int n = 0; n < quiet_moves; ++n) {
        const qint64 ns = Bystander_move_ns(n % 2 ? bob : ann, n % 2 ? ann : bob, bystanders, n % 2, n);
        QVERIFY(ns >= 0);
        quiet_ns.push_back(ns);
    }
    const double cpu_per_bystander_move_ns =
        double(Main_thread_cpu_ns(server.Pid()) - quiet_cpu_before) / quiet_moves;

    // Every long game ends at once: the seat to move resigns.
    for (Long_game& game : games) {
        const int seat = game.moves % 2;
        game.seats[seat]->Send(QStringLiteral("player_move::%1=resign,%2,").arg(game.id).arg(seat));
        Long_game* run = &game;
        QTcpSocket* socket = &run->seats[0]->Socket();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [run] {
            if (run->seats[0]->Has(QStringLiteral("game_over")))
                run->over = true;
        });
    }
    QElapsedTimer ending;
    ending.start();
    const qint64 end_cpu_before = Main_thread_cpu_ns(server.Pid());
    std::vector<qint64> ending_ns;
    int n = quiet_moves;
    const auto all_over = [&games] {
        return std::all_of(games.begin(), games.end(), [](const Long_game& g) { return g.over; });
    };
    while (!all_over() && ending.elapsed() < 600000) {
        const qint64 ns = Bystander_move_ns(n % 2 ? bob : ann, n % 2 ? ann : bob, bystanders, n % 2, n);
        QVERIFY(ns >= 0);
        ending_ns.push_back(ns);
        ++n;
    }
    const qint64 ending_ms = ending.elapsed();
    const qint64 end_cpu_ns = Main_thread_cpu_ns(server.Pid()) - end_cpu_before;
    QVERIFY(all_over());
    const double loop_per_end_ms =
        (double(end_cpu_ns) - cpu_per_bystander_move_ns * double(ending_ns.size())) / long_games / 1e6;

    Latencies quiet{quiet_ns}, during{ending_ns};
    qInfo("bystander's relay, quiet: median %.3f ms, max %.3f ms (%d moves)", quiet.Median_ms(),
          quiet.Percentile_ms(1.0), quiet_moves);
    qInfo("bystander's relay while %d games of %d moves end: median %.3f ms, p99 %.3f ms, max %.3f ms (%d moves)",
          long_games, moves_per_game, during.Median_ms(), during.Percentile_ms(0.99), during.Percentile_ms(1.0),
          int(ending_ns.size()));
    qInfo("every game_over in %lld ms after the resignations; the event loop's time per game end %.2f ms",
          ending_ms, loop_per_end_ms);
    QCOMPARE(server.Stop(), 0);
}

QTEST_GUILESS_MAIN(Bench_long_game_ends)
#include "bench_long_game_ends.moc"
