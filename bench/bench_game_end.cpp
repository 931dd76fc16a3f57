// The server's game-end latency under a burst: 300 two-player games on the first
// shipped board, each with a few real moves, all ending within one second. For each
// game it measures the time from the ending move's send to the arrival of
// "game_over" at the other player, which spans the stored end, the queue for the
// referee's workers (one per core), the replay, the rating update and the completed
// record; and it sets that against the floor, the same 300 replays in one warm
// referee process per core (bench/referee_floor.h).
// Assumption: the real quorbel-referee sits next to the server, as the build puts it.
// The players connect from several loopback addresses, as the server caps
// connections per address; they register one after the other, so the hashing
// queue never fills.
#include "tests/support/game_fixture.h"
#include "bench/loopback_peers.h"
#include "bench/referee_floor.h"
#include "tests/server/game_steps.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"

#include <QThread>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int game_count = 300;
constexpr int opening_moves = 6;  // piece moves before the end, so that each replay places pieces
constexpr int burst_ms = 1000;
constexpr int players_per_address = 200;  // under the server's per-address connection cap
constexpr int player_addresses = (2 * game_count + players_per_address - 1) / players_per_address;

struct Game_run {
    std::unique_ptr<Protocol_client> seats[2];
    int id = 0;
    QElapsedTimer since_end;
    qint64 latency_ms = -1;
};

double Percentile(std::vector<qint64> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : double(values[std::min(values.size() - 1, size_t(p * double(values.size())))]);
}

}  // namespace

class BenchGameEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Raise_open_file_limit(); }
    void three_hundred_games_end_within_a_second();
};

void BenchGameEnd::three_hundred_games_end_within_a_second()
{
    Server_process server;
    QVERIFY(server.Start({QStringLiteral("--probe-interval"), QStringLiteral("3600"),
                          QStringLiteral("--inactivity-limit"), QStringLiteral("3600")}));

    // The opening every game plays, from a board widget of this program's own.
    RenderArea area(nullptr, RenderArea::Connection_steps::skip);
    area.boards_file_name = QCoreApplication::applicationDirPath() + QStringLiteral("/../boards.txt");
    area.Load_boards();
    area.Set_board(1);
    area.player_count = 2;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    const QStringList opening = game_fixture::Random_opening(area, 3, opening_moves);
    QCOMPARE(opening.size(), opening_moves);

    std::vector<Game_run> games(game_count);
    for (int g = 0; g < game_count; ++g) {
        for (int seat = 0; seat < 2; ++seat) {
            games[g].seats[seat] = std::make_unique<Protocol_client>();
            games[g].seats[seat]->Socket().bind(Loopback_peer((2 * g + seat) / players_per_address, player_addresses));
            QVERIFY(games[g].seats[seat]->Register_and_login(QStringLiteral("g%1s%2").arg(g).arg(seat), server.Port()));
        }
        games[g].id = Start_game({games[g].seats[0].get(), games[g].seats[1].get()});
        QVERIFY(games[g].id > 0);
        for (int i = 0; i < opening_moves; ++i) {
            games[g].seats[i % 2]->Send(QStringLiteral("player_move::%1=").arg(games[g].id) + opening[i]);
            QVERIFY(games[g].seats[1 - i % 2]->Next(QStringLiteral("player_move")));
        }
        Game_run* run = &games[g];
        QObject::connect(&run->seats[1]->Socket(), &QTcpSocket::readyRead, &run->seats[1]->Socket(), [run] {
            if (run->latency_ms < 0 && run->since_end.isValid() && run->seats[1]->Has(QStringLiteral("game_over")))
                run->latency_ms = run->since_end.elapsed();
        });
    }

    // Seat 0 resigns in every game, spread evenly over one second.
    QElapsedTimer burst;
    burst.start();
    for (int g = 0; g < game_count; ++g) {
        while (burst.elapsed() < qint64(g) * burst_ms / game_count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        games[g].since_end.start();
        games[g].seats[0]->Send(QStringLiteral("player_move::%1=resign,0,").arg(games[g].id));
    }
    const qint64 sent_ms = burst.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(games.begin(), games.end(), [](const Game_run& r) { return r.latency_ms >= 0; }),
                             300000);
    const qint64 all_ms = burst.elapsed();
    std::vector<qint64> latencies;
    for (const Game_run& run : games)
        latencies.push_back(run.latency_ms);
    qInfo("%d games ended within %lld ms; every game_over in by %lld ms", game_count, sent_ms, all_ms);
    qInfo("game-end latency: median %.0f ms, p90 %.0f ms, max %.0f ms", Percentile(latencies, 0.5),
          Percentile(latencies, 0.9), Percentile(latencies, 1.0));
    QVERIFY(!server.Log().contains("no verdict"));
    // How far the referee's queue grew: the verdicts' share of the latency.
    int most_ahead = 0;
    const QRegularExpression ahead(QStringLiteral("its replay is queued, (\\d+) replays ahead"));
    for (auto match = ahead.globalMatch(QString::fromUtf8(server.Log())); match.hasNext();)
        most_ahead = qMax(most_ahead, match.next().captured(1).toInt());
    qInfo("the referee's queue held at most %d games waiting", most_ahead);
    QCOMPARE(server.Stop(), 0);

    // The same replays, as the server's referee received them, in one process per core.
    QList<QStringList> replays;
    for (const Game_run& run : games) {
        QStringList lines{QStringLiteral("game_begin_observe::%1,0,600,Hex,0,0,2,g0s0,1600,g0s1,1600").arg(run.id)};
        for (const QString& move : opening)
            lines << QStringLiteral("player_move::%1=").arg(run.id) + move;
        lines << QStringLiteral("player_move::%1=resign,0,").arg(run.id);
        replays << lines;
    }
    const int cores = qMax(1, QThread::idealThreadCount());
    const qint64 floor_ms = referee_floor::Replay_ms(replays, cores, area.boards_file_name);
    QVERIFY(floor_ms >= 0);
    qInfo("floor: the %d replays in one warm referee process per core (%d) take %lld ms; the slowest game_over"
          " came %.0f ms after its game ended (%.2fx the floor; target within 2x)", game_count, cores, floor_ms,
          Percentile(latencies, 1.0), Percentile(latencies, 1.0) / double(qMax<qint64>(1, floor_ms)));
}

QTEST_MAIN(BenchGameEnd)
#include "bench_game_end.moc"
