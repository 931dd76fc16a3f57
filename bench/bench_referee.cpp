// Cost of the referee's verdicts. One quorbel-referee process from its start to its
// scores, for the longest game on the largest shipped board (a whole game without
// early passes) and for a game that ends on its first move there (the start and the
// growth alone): what a verdict cost when every game had a process of its own. And
// the rate of verdicts through the server's own path (its Referee_runner and
// workers, one per core) against the floor, the same replays in one warm referee
// process per core, and against one process alone. Run with -median 9 for the
// median of 9 runs of the first two: bench/bench_referee -median 9
#include "tests/support/game_fixture.h"
#include "protocol/constants.h"
#include "referee_floor.h"
#include "server/referee_runner.h"
#include "shipped_boards.h"

#include <QThread>

namespace {

// Games the rate is measured on: as many as end together in the server's burst
// benchmark, each a few real moves on the first shipped board and a resignation.
constexpr int rate_games = 300;
constexpr int opening_moves = 6;

}  // namespace

class BenchReferee : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void longest_game();
    void game_of_one_move();
    void verdicts_per_second_through_the_workers();

private:
    void Replay(const QStringList& lines, int seats);
    QString boards_file;
    QStringList longest;
    QStringList one_move;
    QList<QStringList> short_games;
};

void BenchReferee::initTestCase()
{
    // The build copies the shipped boards file next to the program, one level up.
    boards_file = QCoreApplication::applicationDirPath() + QStringLiteral("/../boards.txt");
    RenderArea area(nullptr, RenderArea::Connection_steps::skip);
    area.boards_file_name = boards_file;
    area.Load_boards();
    const int largest = shipped_boards::Largest(area);
    area.Set_board(largest);
    area.player_count = 2;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QVERIFY(game_fixture::Play_random_game(area, 1127, 0));  // no early passes: the longest game
    const QString description = QStringLiteral("game_begin_observe::1,0,1800,%1,%2,,2,ann,1500,bob,1500")
                                    .arg(protocol::Shape_word(area.current_board->shape))
                                    .arg(largest - 1);
    longest << description;
    for (const PlayerMove* move : std::as_const(area.moves))
        longest << area.Get_player_move_as_string(move);
    one_move << description << QStringLiteral("player_move::1=resign,0,");
    qInfo("Board \"%s\": %d tiles, %d moves", qPrintable(area.current_board->name.trimmed()),
          int(area.tiles.size()), int(area.moves.size()));

    area.Set_board(1);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    const QStringList opening = game_fixture::Random_opening(area, 3, opening_moves);
    for (int g = 1; g <= rate_games; ++g) {
        QStringList game{QStringLiteral("game_begin_observe::%1,0,600,Hex,0,,2,g%1s0,1600,g%1s1,1600").arg(g)};
        for (const QString& move : opening)
            game << QStringLiteral("player_move::%1=").arg(g) + move;
        game << QStringLiteral("player_move::%1=resign,0,").arg(g);
        short_games << game;
    }
}

void BenchReferee::Replay(const QStringList& lines, int seats)
{
    const QByteArray input = referee_floor::Input(lines);
    QByteArray output;
    QBENCHMARK {
        QProcess referee;
        referee.start(referee_floor::Referee_program(), {boards_file});
        referee.write(input);
        referee.closeWriteChannel();
        QVERIFY(referee.waitForFinished(30000));
        QCOMPARE(referee.exitCode(), 0);
        output = referee.readAllStandardOutput();
    }
    QCOMPARE(output.count('\n'), seats + 1);  // and the answer's last line
}

void BenchReferee::longest_game()
{
    Replay(longest, 2);
}

void BenchReferee::game_of_one_move()
{
    Replay(one_move, 2);
}

void BenchReferee::verdicts_per_second_through_the_workers()
{
    const int cores = qMax(1, QThread::idealThreadCount());
    Referee_runner runner(referee_floor::Referee_program(), boards_file, 30000, cores);
    runner.Start_workers();
    // The server's own event loop, which waits for the workers' answers without
    // the pauses of a test's waiting loop.
    QEventLoop loop;
    int done = 0, failed = 0, wanted = 0;
    auto count = [&](const Referee_verdict& verdict) {
        failed += verdict.failure.isEmpty() ? 0 : 1;
        if (++done == wanted)
            loop.quit();
    };
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // Warm, as a running server's workers are: each has judged a game.
    wanted = cores;
    for (int w = 0; w < cores; ++w)
        runner.Submit(w + 1, 2, short_games[w], count);
    loop.exec();
    QCOMPARE(done, cores);
    done = 0;
    wanted = int(short_games.size());
    QElapsedTimer clock;
    clock.start();
    for (int g = 0; g < short_games.size(); ++g)
        runner.Submit(g + 1, 2, short_games[g], count);
    loop.exec();
    const qint64 workers_ms = qMax<qint64>(1, clock.elapsed());
    QCOMPARE(done, wanted);
    QCOMPARE(failed, 0);

    const qint64 floor_ms = qMax<qint64>(1, referee_floor::Replay_ms(short_games, cores, boards_file));
    const qint64 alone_ms = qMax<qint64>(1, referee_floor::Replay_ms(short_games, 1, boards_file));
    QVERIFY(floor_ms > 0 && alone_ms > 0);
    const auto rate = [](qint64 ms) { return 1000.0 * rate_games / double(ms); };
    qInfo("%d games of %d moves on %d cores: workers %lld ms (%.0f verdicts/s); floor, one warm process per core,"
          " %lld ms (%.0f/s); one process alone %lld ms (%.0f/s)",
          rate_games, opening_moves + 1, cores, workers_ms, rate(workers_ms), floor_ms, rate(floor_ms), alone_ms,
          rate(alone_ms));
    qInfo("workers against the floor: %.2fx (target at least 0.6x)", rate(workers_ms) / rate(floor_ms));
}

QTEST_MAIN(BenchReferee)
#include "bench_referee.moc"
