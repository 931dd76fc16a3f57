// The game document's life cycle: the states a document passes through, the reset
// that stops the capture and game-over displays but not the zoom-in, and a review
// stepped move by move, past its end and started over.
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

using namespace game_fixture;

namespace {

// The board section of a saved game: each review case passes Write() this text, then "2\n", then
// its own move lines, and loads the resulting file.
const char board_block[] = "BOARD_BEGIN\n default END\n6,1000,8,0,0,1\n-1\n-1\n-1\n-1\n";

// The saved file of a whole game on the default board, played by the seeded player.
QByteArray Saved_random_game(const QTemporaryDir& dir, quint32 seed)
{
    // Any failure, whether starting, playing, saving or reading back, gives an empty array.
    // Write() then makes an empty file, and the caller's check on the move count fails.
    RenderArea area;
    if (!Start_game(area, 2) || !Play_random_game(area, seed))
        return QByteArray();
    // The seed is part of the file name, so games saved with different seeds in the shared
    // directory never overwrite one another.
    const QString name = dir.filePath(QStringLiteral("random%1.txt").arg(seed));
    if (!area.Save_game(name))
        return QByteArray();
    QFile file(name);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts non-overlapping occurrences in the console's plain text. The review tests use it to show
// that the scoring line is written exactly once.
int Count(const QTextEdit& console, const QString& text)
{
    return int(console.toPlainText().count(text));
}

}  // namespace

class TestGameLifeCycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void a_new_widget_holds_no_document();
    void a_game_begins_playing_with_seat_0_to_move();
    void a_review_shows_its_buttons_instead_of_the_seat_buttons();
    void reset_stops_capture_and_game_over_but_not_the_zoom_in();
    void a_game_begun_during_the_zoom_in_gets_no_second_one();
    void a_board_grown_during_the_zoom_in_is_fitted_all_the_same();
    void review_ended_by_the_rule_is_scored_once_data();
    void review_ended_by_the_rule_is_scored_once();
    void next_move_past_the_end_does_nothing();
    void restart_in_the_middle_of_a_review();
    void recorded_moves_survive_the_reset_and_are_deleted_with_the_widget();

private:
    // Shared by every test function and data row. initTestCase checks it before any test writes
    // into it.
    QTemporaryDir dir;
    QString Write(const QByteArray& contents);
};

void TestGameLifeCycle::initTestCase()
{
    QVERIFY(dir.isValid());
}

QString TestGameLifeCycle::Write(const QByteArray& contents)
{
    // The counter is static, so each call across all tests and rows gets a fresh file name. A
    // failed open or a short write returns an empty name.
    static int count = 0;
    const QString name = dir.filePath(QStringLiteral("review%1.txt").arg(++count));
    QFile file(name);
    return file.open(QFile::WriteOnly) && file.write(contents) == contents.size() ? name
                                                                                  : QString();
}

void TestGameLifeCycle::a_new_widget_holds_no_document()
{
    RenderArea area;
    QCOMPARE(area.game_state, int(GAME_NONE));
    QVERIFY(area.tiles.isEmpty() && area.moves.isEmpty());
    QCOMPARE(area.review_move_index, 0);
    // A new widget has none of the five timers; the tests below expect each to exist only while
    // its animation or clock runs.
    for (QTimer* timer : {area.game_timer, area.capture_timer, area.game_over_timer,
                          area.board_appearance_timer, area.scroll_timer})
        QVERIFY(!timer);
}

void TestGameLifeCycle::a_game_begins_playing_with_seat_0_to_move()
{
    RenderArea area;
    // These values are leftovers from an earlier game. Generate_tiling_and_player_pieces must
    // reset the seat to move, the passes and the clock texts.
    area.player_to_move = 2;
    area.passed_all[0] = true;
    area.clock_texts[1] = QStringLiteral("01:00");
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    area.player_count = 3;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));

    QCOMPARE(area.game_state, int(GAME_PLAYING));
    QCOMPARE(area.player_to_move, 0);
    QVERIFY(!area.passed_all[0]);
    QVERIFY(area.clock_texts[1].isEmpty());
    QVERIFY(area.board_appearance_running);
    // With player_count at 3, all three seats show a pass button, but only the seat to move, seat
    // 0, can press it.
    for (int seat = 0; seat < 3; ++seat)
        QVERIFY(!area.pass_buttons[seat]->isHidden());
    QVERIFY(area.pass_buttons[0]->isEnabled() && !area.pass_buttons[1]->isEnabled());
    QVERIFY(area.next_move_button->isHidden() && area.restart_button->isHidden());

    // The clocks start when the zoom-in ends.
    QVERIFY(!area.game_timer);
    // The game timer is created only once the zoom-in has run to its end, and the appearance timer
    // is gone by then.
    Finish_zoom_in(area);
    QCOMPARE(area.board_tile_radius, area.target_board_tile_radius);
    QVERIFY(area.game_timer);
    QVERIFY(!area.board_appearance_timer);
}

void TestGameLifeCycle::a_review_shows_its_buttons_instead_of_the_seat_buttons()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    area.Begin_game_review();
    QCOMPARE(area.game_state, int(GAME_REVIEWING));
    // All three seats are checked although only two play, so buttons of an unused seat must stay
    // hidden too.
    for (int seat = 0; seat < 3; ++seat)
        QVERIFY(area.pass_buttons[seat]->isHidden() && area.abort_buttons[seat]->isHidden());
    QVERIFY(!area.next_move_button->isHidden() && !area.restart_button->isHidden());
    // Both review buttons sit 110 pixels left of the piece area, with restart at y 10 above next
    // move at y 40.
    const int x = area.piece_area_rect.left() - 110;
    QCOMPARE(area.restart_button->pos(), QPoint(x, 10));
    QCOMPARE(area.next_move_button->pos(), QPoint(x, 40));
}

void TestGameLifeCycle::reset_stops_capture_and_game_over_but_not_the_zoom_in()
{
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    // The zoom-in timer is kept so the test can show that Delete_document leaves this very timer
    // running.
    QTimer* zoom_in = area.board_appearance_timer;
    QVERIFY(zoom_in && zoom_in->isActive());

    // A capture animation on its way and a game-over display.
    QRandomGenerator random(11);
    area.Game_make_next_move(Random_legal_piece_move(area, random), true, true);
    // A negative piece index means the move laid no piece. The captured and capturing lists are
    // then filled by hand to stand for a capture in progress.
    TilingSequence* piece = area.moves.last()->piece >= 0 ? area.pieces[area.moves.last()->piece]
                                                          : nullptr;
    QVERIFY(piece && piece->placed_on);
    area.captured_pieces << piece;
    area.capturing_pieces << piece;
    area.capture_slide_running = true;
    area.capture_timer = new QTimer(&area);
    area.capture_timer->start(1000);
    // Scoring starts the game-over display, so both the capture and the game-over state are live
    // when the document is deleted.
    area.Calculate_game_score();
    QVERIFY(area.game_over_timer && area.game_over_highlight);

    area.Delete_document();
    QVERIFY(!area.capture_timer && !area.capture_delay_running && !area.capture_slide_running);
    QVERIFY(area.captured_pieces.isEmpty() && area.capturing_pieces.isEmpty());
    QVERIFY(!area.game_over_timer && !area.game_over_highlight && !area.game_over_first_phase);
    QCOMPARE(area.game_state, int(GAME_NONE));
    QVERIFY(area.pieces.isEmpty() && area.tiles.isEmpty());
    QCOMPARE(area.board_appearance_timer, zoom_in);
    QVERIFY(zoom_in->isActive() && area.board_appearance_running);
    // The one recorded move outlives Delete_document; the last test shows that Define_document
    // empties the list.
    QCOMPARE(area.moves.size(), qsizetype(1));
}

void TestGameLifeCycle::a_game_begun_during_the_zoom_in_gets_no_second_one()
{
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QTimer* zoom_in = area.board_appearance_timer;
    const float target = area.target_board_tile_radius;
    // Three ticks leave the zoom-in part way, so the radius differs from the target. A second
    // generation must keep both the radius and the running timer.
    for (int tick = 0; tick < 3; ++tick)
        Invoke(area, "Timer_animating_board_appearance");
    const float radius = area.board_tile_radius;

    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    QCOMPARE(area.board_appearance_timer, zoom_in);
    QCOMPARE(area.board_tile_radius, radius);
    QCOMPARE(area.target_board_tile_radius, target);
    Finish_zoom_in(area);
    QCOMPARE(area.board_tile_radius, target);
}

void TestGameLifeCycle::a_board_grown_during_the_zoom_in_is_fitted_all_the_same()
{
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    Invoke(area, "Timer_animating_board_appearance");
    QVERIFY(area.board_appearance_running);
    const float small_board_fit = area.target_board_tile_radius;

    // A larger board, so that its fit differs from the running zoom-in's target.
    area.current_board->tiling_size = 12;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QVERIFY(area.partition_tree);
    QVERIFY(area.target_board_tile_radius < small_board_fit);
    Finish_zoom_in(area);
    const float fitted = area.board_tile_radius;
    QCOMPARE(fitted, area.target_board_tile_radius);

    // The same board grown with no zoom-in running gets the same fit and centres.
    RenderArea fresh;
    fresh.widget_rect = area.widget_rect;
    fresh.board_rect = area.board_rect;
    fresh.current_board->tiling_size = 12;
    QVERIFY(fresh.Generate_tiling_and_player_pieces(false));
    Finish_zoom_in(fresh);
    QCOMPARE(fresh.board_tile_radius, fitted);
    QCOMPARE(fresh.tiles.size(), area.tiles.size());
    QCOMPARE(fresh.tiles.last()->center, area.tiles.last()->center);
    QCOMPARE(fresh.tiles.last()->steps_to_center, area.tiles.last()->steps_to_center);
    QCOMPARE(fresh.tiles.last()->radius, area.tiles.last()->radius);
}

void TestGameLifeCycle::review_ended_by_the_rule_is_scored_once_data()
{
    QTest::addColumn<QByteArray>("moves");
    QTest::addColumn<bool>("ended_by_rule");
    // Per the row names, the first text ends the game by the passing rule, so seat 1 has passed.
    // The second ends after one pass by an abort, so seat 1's flag stays false.
    QTest::newRow("the last move is the pass that ended the game")
        << QByteArray("0,-1,-1,-1,-1,1,0,0,\n1,-1,-1,-1,-1,1,0,0,\n-1") << true;
    QTest::newRow("the game ended by an abort after one pass")
        << QByteArray("0,-1,-1,-1,-1,1,0,0,\n-1") << false;
}

void TestGameLifeCycle::review_ended_by_the_rule_is_scored_once()
{
    QFETCH(QByteArray, moves);
    QFETCH(bool, ended_by_rule);

    RenderArea area;
    QTextEdit console;
    area.console = &console;
    area.Load_game(Write(QByteArray(board_block) + "2\n" + moves));
    QCOMPARE(area.game_state, int(GAME_REVIEWING));
    // Scoring must not be logged on any step before the last, and only once after it, whichever
    // way the game ended.
    while (area.review_move_index < area.moves.size()) {
        QCOMPARE(Count(console, QStringLiteral("=> Scoring game")), 0);
        Invoke(area, "Game_review_next_move");
    }
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    QCOMPARE(Count(console, QStringLiteral("=> Scoring game")), 1);
    QVERIFY(area.game_over_highlight);
    QCOMPARE(area.passed[1], ended_by_rule);
}

void TestGameLifeCycle::next_move_past_the_end_does_nothing()
{
    RenderArea area;
    QTextEdit console;
    area.console = &console;
    // Saved_random_game yields an empty file on failure, and the move count check then fails.
    area.Load_game(Write(Saved_random_game(dir, 21)));
    QVERIFY(area.moves.size() > 10);
    while (area.review_move_index < area.moves.size())
        area.next_move_button->click();
    const QList<int> position = Position(area);

    // One click past the end must change neither the index, the state, the position nor the
    // scoring count, and the button stays visible.
    area.next_move_button->click();
    QCOMPARE(area.review_move_index, int(area.moves.size()));
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    QCOMPARE(Position(area), position);
    QCOMPARE(Count(console, QStringLiteral("=> Scoring game")), 1);
    QVERIFY(!area.next_move_button->isHidden());
}

void TestGameLifeCycle::restart_in_the_middle_of_a_review()
{
    RenderArea area;
    area.Load_game(Write(Saved_random_game(dir, 22)));
    QVERIFY(area.moves.size() > 3);
    // The first move places a piece, so the position after it differs from the empty start, and
    // replaying it after a restart is a real check.
    QVERIFY(area.moves.first()->piece >= 0);
    area.next_move_button->click();
    const QList<int> after_first_move = Position(area);
    area.next_move_button->click();
    area.next_move_button->click();

    area.restart_button->click();
    QCOMPARE(area.review_move_index, 0);
    QCOMPARE(area.game_state, int(GAME_REVIEWING));
    for (const Tile* tile : std::as_const(area.tiles))
        QVERIFY(tile->state <= TILE_FREE && !tile->piece);
    for (const TilingSequence* piece : std::as_const(area.pieces))
        QVERIFY(!piece->placed_on);

    area.next_move_button->click();
    QCOMPARE(Position(area), after_first_move);
}

void TestGameLifeCycle::recorded_moves_survive_the_reset_and_are_deleted_with_the_widget()
{
    // The sanitizer build checks that the widget frees them.
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    area.Player_pass();
    area.Delete_document();
    QCOMPARE(area.moves.size(), qsizetype(1));
    area.Define_document();
    QVERIFY(area.moves.isEmpty());
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    area.Player_pass();
}

QUORBEL_TEST_MAIN(TestGameLifeCycle)
#include "tst_game_life_cycle.moc"
