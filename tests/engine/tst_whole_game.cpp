// A whole game through the engine alone on every shipped board: a seeded player
// makes random legal moves until the game ends; the game is saved, opened again and
// replayed, and the replay reaches the same position and the same scores.
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

#include <QTemporaryDir>

using namespace game_fixture;

// One row per shipped board and player count; the same seeded random game is played, saved, loaded
// into a second widget and stepped through move by move, and the replay must match the original.
class TestWholeGame : public QObject {
    Q_OBJECT

private slots:
    void saved_and_replayed_to_the_same_scores_data();
    void saved_and_replayed_to_the_same_scores();
};

void TestWholeGame::saved_and_replayed_to_the_same_scores_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("players");
    QTest::addColumn<quint32>("seed");

    // A throwaway widget, used here only to count and name the shipped boards; each test row loads
    // the same file again into its own widget.
    RenderArea shipped;
    shipped.boards_file_name = QStringLiteral(QUORBEL_SOURCE_DIR "/boards.txt");
    shipped.Load_boards();
    // Seeds differ per row because the player count stays below 10; board 2 with 3 players gives
    // 1000 + 20 + 3 = 1023.
    for (int board = 0; board < shipped.boards.size(); ++board)
        for (int players : {2, 3})
            QTest::addRow("%s, %d players", qPrintable(shipped.boards[board]->name.trimmed()),
                          players)
                << board << players << quint32(1000 + 10 * board + players);
}

void TestWholeGame::saved_and_replayed_to_the_same_scores()
{
    QFETCH(int, board);
    QFETCH(int, players);
    QFETCH(quint32, seed);

    RenderArea area;
    area.boards_file_name = QStringLiteral(QUORBEL_SOURCE_DIR "/boards.txt");
    area.Load_boards();
    area.Set_board(board);
    // Both rectangles are fixed here and copied into the review widget below, so the original and
    // the replay lay out the same board the same way.
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    area.player_count = players;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    Finish_zoom_in(area);
    QVERIFY(Play_random_game(area, seed));
    // A capture still sliding would leave pieces between board and tray, so it is finished before
    // the position and scores are taken.
    area.Complete_capture_animation();
    // More moves than seats, and at least one of them a piece move, so the game is not over after
    // a round of passes.
    QVERIFY(area.moves.size() > players);
    int piece_moves = 0;
    for (const PlayerMove* move : area.moves)
        if (move->Kind() == MOVE_PIECE)
            ++piece_moves;
    QVERIFY(piece_moves > 0);
    const QList<int> position = Position(area);
    // All three score slots are kept, so the third seat's unused score must survive the round trip
    // as well.
    const QList<int> scores{area.scores[0], area.scores[1], area.scores[2]};

    // The directory and the saved file are removed when the test function returns.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("game.txt"));
    QVERIFY(area.Save_game(name));

    RenderArea review;
    QStringList reports;
    // Every report the loading widget raises is collected, and the list must stay empty: a load
    // that complains fails the test.
    Catch_reports(review, &reports);
    // Copied before Load_game, so the loaded board is placed in the same rectangles as the played
    // one.
    review.widget_rect = area.widget_rect;
    review.board_rect = area.board_rect;
    review.Load_game(name);
    QCOMPARE(reports, QStringList());
    QCOMPARE(review.game_state, int(GAME_REVIEWING));
    QCOMPARE(review.player_count, players);
    QCOMPARE(review.moves.size(), area.moves.size());
    // Scores are poisoned with -1, so only the replay can set the values compared at the end, not
    // anything Load_game already put there.
    for (int i = 0; i < 3; ++i)
        review.scores[i] = -1;
    // Each call must advance review_move_index, or the loop never ends; the slot is reached
    // through Invoke by its name.
    while (review.review_move_index < review.moves.size())
        Invoke(review, "Game_review_next_move");
    review.Complete_capture_animation();

    // Stepping past the last move leaves review and ends the game, as the original did.
    QCOMPARE(review.game_state, int(GAME_FINISHED));
    QCOMPARE(Position(review), position);
    QCOMPARE((QList<int>{review.scores[0], review.scores[1], review.scores[2]}), scores);
}

QUORBEL_TEST_MAIN(TestWholeGame)
#include "tst_whole_game.moc"
