// Scoring, abort and game over: points per tile, winners and ties, resigned seats,
// the report offline, and the abort offline and online with its limit.
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

#include <QTextEdit>

using namespace game_fixture;

namespace {

// Gives `seat` the next `empty` free tiles as captured territory and the next
// `covered` free tiles as tiles under a piece.
void Give_tiles(RenderArea& area, int seat, int empty, int covered)
{
    // The first piece is only a marker that makes a tile count as covered rather than as empty
    // captured territory.
    TilingSequence* any_piece = area.pieces.first();
    // Tiles are taken in list order, and each call skips tiles an earlier call already took, so
    // calls for different seats never share a tile.
    for (Tile* tile : std::as_const(area.tiles)) {
        if (empty == 0 && covered == 0)
            return;
        if (tile->state != TILE_FREE)
            continue;
        tile->state = Owner_code_of_seat(seat);
        // Empty tiles are handed out before covered ones: with empty 10 and covered 8, the first
        // 10 free tiles get no piece and the next 8 get the marker piece.
        if (empty > 0) {
            --empty;
        } else {
            tile->piece = any_piece;
            --covered;
        }
    }
}

}  // namespace

class TestScoring : public QObject {
    Q_OBJECT

private slots:
    void captured_empty_tiles_count_twice();
    void winners_data();
    void winners();
    void offline_result_goes_to_the_console();
    void offline_abort_ends_the_game_unscored();
    void online_abort_limit_data();
    void online_abort_limit();
};

void TestScoring::captured_empty_tiles_count_twice()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    // Seat 0 gets 10 empty tiles at 2 points and 8 covered tiles at 1 point: 20 + 8 = 28. Seat 1
    // gets one empty tile, worth 2.
    Give_tiles(area, 0, 10, 8);
    Give_tiles(area, 1, 1, 0);
    area.Calculate_game_score();
    QCOMPARE(area.scores[0], 28);
    QCOMPARE(area.scores[1], 2);
    QCOMPARE(area.scores[2], 0);
    // Scoring does not end the game by itself; its callers do.
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    // Calculate_game_score sets both highlight flags, even though the game state stays unchanged.
    QVERIFY(area.game_over_highlight && area.game_over_first_phase);
}

void TestScoring::winners_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<QList<int>>("empty_tiles");  // per seat
    QTest::addColumn<QList<bool>>("resigned");
    // One character per seat, '1' where that seat must be a winner. Seat 2 of a two-seat game is
    // expected never to be one.
    QTest::addColumn<QString>("winners");  // per seat
    QTest::addColumn<bool>("tied");

    QTest::newRow("two seats with equal best scores are both winners")
        << 2 << QList<int>{5, 5, 0} << QList<bool>{false, false, false} << "110" << true;
    QTest::newRow("the higher score wins")
        << 2 << QList<int>{3, 5, 0} << QList<bool>{false, false, false} << "010" << false;
    QTest::newRow("a resigned leader loses to the other seat")
        << 2 << QList<int>{9, 2, 0} << QList<bool>{true, false, false} << "010" << false;
    QTest::newRow("three seats: 0 and 2 share the best score")
        << 3 << QList<int>{4, 1, 4} << QList<bool>{false, false, false} << "101" << true;
    QTest::newRow("three seats: the resigned leader leaves a tie behind it")
        << 3 << QList<int>{9, 3, 3} << QList<bool>{true, false, false} << "011" << true;
    // Once seat 2 is set aside, seats 0 and 1 both score 0 and share the best score, so the result
    // is a tie.
    QTest::newRow("a resigned seat is never a winner, even with the best score alone")
        << 3 << QList<int>{0, 0, 6} << QList<bool>{false, false, true} << "110" << true;
    QTest::newRow("no tiles at all: every seat that did not resign wins")
        << 2 << QList<int>{0, 0, 0} << QList<bool>{false, false, false} << "110" << true;
}

void TestScoring::winners()
{
    QFETCH(int, players);
    QFETCH(QList<int>, empty_tiles);
    QFETCH(QList<bool>, resigned);
    QFETCH(QString, winners);
    QFETCH(bool, tied);

    RenderArea area;
    QVERIFY(Start_game(area, players));
    // All three seats are filled even in a two-seat game. A count of 0 makes Give_tiles return at
    // once.
    for (int seat = 0; seat < 3; ++seat) {
        Give_tiles(area, seat, empty_tiles[seat], 0);
        area.resigned[seat] = resigned[seat];
    }
    area.Calculate_game_score();
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(area.winners[seat], winners[seat] == QLatin1Char('1'));
    QCOMPARE(area.tied, tied);
}

void TestScoring::offline_result_goes_to_the_console()
{
    RenderArea area;
    QTextEdit console;
    area.console = &console;
    QVERIFY(Start_game(area, 2));
    // Seat 1 gets 2 empty tiles and 1 covered tile: 2 × 2 + 1 = 5, against 0 for seat 0. The
    // console numbers seats from 1.
    Give_tiles(area, 1, 2, 1);
    area.Handle_game_over();
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    const QString text = console.toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Player 2 wins the game.")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Player 2 = 5")));
}

void TestScoring::offline_abort_ends_the_game_unscored()
{
    RenderArea area;
    QTextEdit console;
    area.console = &console;
    QVERIFY(Start_game(area, 2));
    // A score set before the abort shows that aborting neither rescores nor clears the scores.
    area.scores[0] = 77;
    area.abort_buttons[0]->click();
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    QCOMPARE(console.toPlainText().trimmed(), QStringLiteral("Game aborted"));
    QCOMPARE(area.scores[0], 77);
    QVERIFY(!area.game_over_highlight);
    QVERIFY(!area.abort_buttons[0]->isEnabled());
}

void TestScoring::online_abort_limit_data()
{
    QTest::addColumn<int>("recorded");
    QTest::addColumn<bool>("refused");
    // Each recorded move is a pass, and the seats alternate 0, 1, 0, …
    QTest::newRow("no move yet: aborts") << 0 << false;
    QTest::newRow("two moves of a two-player game: still aborts") << 2 << false;
    QTest::newRow("a third move: refused with the message box") << 3 << true;
}

void TestScoring::online_abort_limit()
{
    QFETCH(int, recorded);
    QFETCH(bool, refused);

    RenderArea area;
    QVERIFY(Start_game(area, 2));
    QStringList reports;
    Catch_reports(area, &reports);
    area.logged_in = true;  // nothing connected: what is sent is dropped
    area.local_seat = 0;
    for (int i = 0; i < recorded; ++i)
        area.moves.append(New_move_without_piece(i % 2, MOVE_PASS));
    // Seat 0 is to move, so the abort comes from the local seat on its own turn.
    area.player_to_move = 0;

    area.Player_abort();
    // With up to two recorded moves, one per seat of a two-seat game, no report is shown. From the
    // third move on, the abort is refused with this one message.
    QCOMPARE(reports, refused ? QStringList{"Games can only be aborted on the first move."}
                              : QStringList{});
    // Online the game ends only when the server confirms the abort.
    QCOMPARE(area.game_state, int(GAME_PLAYING));
}

QUORBEL_TEST_MAIN(TestScoring)
#include "tst_scoring.moc"
