// Cost of the referee's verdict: the quorbel-referee process, from its start to its
// scores, for the longest game on the largest shipped board (a whole game without
// early passes), and for a game that ends on its first move there (the cost of
// the start and the growth alone). Run with -median 9 for the median of 9 runs:
// bench/bench_referee -median 9
#include "../tests/engine/game_fixture.h"
#include "shipped_boards.h"

#include <QFileInfo>
#include <QProcess>

namespace {

QString Shape_word(int shape)
{
    return shape == SHAPE_HEX ? QStringLiteral("Hex") : shape == SHAPE_QUAD ? QStringLiteral("Quad") : QStringLiteral("Tri");
}

}  // namespace

class BenchReferee : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void longest_game();
    void game_of_one_move();

private:
    void Replay(const QStringList& lines, int seats);
    QString boards_file;
    QStringList longest;
    QStringList one_move;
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
                                    .arg(Shape_word(area.current_board->shape))
                                    .arg(largest - 1);
    longest << description;
    for (const PlayerMove* move : std::as_const(area.moves))
        longest << area.Get_player_move_as_string(move);
    one_move << description << QStringLiteral("player_move::1=resign,0,");
    qInfo("Board \"%s\": %d tiles, %d moves", qPrintable(area.current_board->name.trimmed()),
          int(area.tiles.size()), int(area.moves.size()));
}

void BenchReferee::Replay(const QStringList& lines, int seats)
{
    const QString program =
        QFileInfo(QStringLiteral(QUORBEL_SERVER_EXECUTABLE)).dir().filePath(QStringLiteral("quorbel-referee"));
    const QByteArray input = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    QByteArray output;
    QBENCHMARK {
        QProcess referee;
        referee.start(program, {boards_file});
        referee.write(input);
        referee.closeWriteChannel();
        QVERIFY(referee.waitForFinished(30000));
        QCOMPARE(referee.exitCode(), 0);
        output = referee.readAllStandardOutput();
    }
    QCOMPARE(output.count('\n'), seats);
}

void BenchReferee::longest_game()
{
    Replay(longest, 2);
}

void BenchReferee::game_of_one_move()
{
    Replay(one_move, 2);
}

QTEST_MAIN(BenchReferee)
#include "bench_referee.moc"
