// Cost of replaying a saved game of a whole game on the largest shipped board: open
// the file (read, check against a board grown aside, grow), replay every move and
// score. The target is under 50 ms; run with -median 9 for the median of 9 runs,
// for instance: bench/bench_replay -median 9
#include "tests/support/game_fixture.h"

#include <QTemporaryDir>

using namespace game_fixture;

class BenchReplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void replay_whole_game();

private:
    QTemporaryDir dir;
    QString file_name;
    QString board_name;
};

void BenchReplay::initTestCase()
{
    QVERIFY(dir.isValid());
    RenderArea area;
    game_fixture::Stay_offline(area);
    // The build copies the shipped boards file next to the program, one level up.
    area.boards_file_name = QCoreApplication::applicationDirPath() + QStringLiteral("/../boards.txt");
    area.Load_boards();

    int largest = 0;
    qsizetype most_tiles = 0;
    area.designer_mode = true;  // the board alone decides which is largest
    for (int board = 0; board < area.boards.size(); ++board) {
        area.Set_board(board);
        QVERIFY(area.Generate_tiling_and_player_pieces(false));
        if (area.tiles.size() > most_tiles) {
            most_tiles = area.tiles.size();
            largest = board;
        }
    }
    area.designer_mode = false;
    area.Set_board(largest);
    board_name = area.boards[largest]->name.trimmed();
    QVERIFY(Start_game(area, 2, area.current_board->shape, area.current_board->tiles_count,
                       area.current_board->tiling_size));
    QVERIFY(Play_random_game(area, 1127, 0));  // no early passes: the longest game
    file_name = dir.filePath(QStringLiteral("largest.txt"));
    QVERIFY(area.Save_game(file_name));
    qInfo("Board \"%s\": %d tiles, %d moves", qPrintable(board_name), int(area.tiles.size()),
          int(area.moves.size()));
}

void BenchReplay::replay_whole_game()
{
    RenderArea area;
    game_fixture::Stay_offline(area);
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    QBENCHMARK {
        area.Load_game(file_name);
        while (area.review_move_index < area.moves.size())
            QMetaObject::invokeMethod(&area, "Game_review_next_move", Qt::DirectConnection);
    }
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    QCOMPARE(area.boards[0]->name.trimmed(), board_name);
}

QTEST_MAIN(BenchReplay)
#include "bench_replay.moc"
