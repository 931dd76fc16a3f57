// The board widget's animations, ticked from the test: the zoom-in, the capture's
// delay and slide, the game-over display; and that the game never waits for them:
// a move completes a running capture at once and a new display ends the old one.
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

#include <QPointer>
#include <QTimer>

using namespace game_fixture;

namespace {

// In board coordinates: the x a sliding piece's right edge must reach to be home.
int Home_edge(const RenderArea& area)
{
    // The board's origin is at its centre, so a widget x is shifted by half the board width; e.g.
    // a piece area ending at x = 999 on a 700-wide board gives 999 - 350 = 649.
    return area.piece_area_rect.right() - area.board_rect.width() / 2;
}

// Takes an unplayed piece of `seat` as if a capture had just taken it off the board,
// its right edge `distance` pixels short of home.
TilingSequence* Piece_on_its_way(RenderArea& area, int seat, int index, int distance)
{
    // The piece is first laid out around the origin at board tile size; its box then gets moved so
    // that its right edge lies `distance` short of Home_edge, 100 pixels above the origin.
    TilingSequence* piece = area.player_pieces[seat][index];
    area.Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), area.board_tile_radius);
    const QRect box = piece->bounding_box;
    area.Move_piece_bounding_box_to(piece,
                                    QPoint(Home_edge(area) - distance - (box.right() - box.left()),
                                           -100));
    // Any board tile will do: a non-null placed_on marks the piece as still off its tray, which
    // In_tray checks.
    piece->placed_on = area.tiles.last();
    area.captured_pieces << piece;
    return piece;
}

void Start_capture_delay(RenderArea& area)
{
    // One capturing piece and a running delay, the state a capture is in before its slide starts.
    area.capturing_pieces << area.player_pieces[0].first();
    area.capture_delay_running = true;
    // Ticked from the test; only its being deleted is watched.
    area.capture_timer = new QTimer(&area);
    area.capture_timer->start(1000);
}

bool In_tray(const RenderArea& area, int seat, const TilingSequence* piece)
{
    // A piece is home only when it has left the board and its box's top-left corner lies inside
    // that seat's tray.
    return !piece->placed_on && area.tray_rects[seat].contains(piece->bounding_box.topLeft());
}

}  // namespace

class TestAnimations : public QObject {
    Q_OBJECT

private slots:
    void zoom_in_reaches_its_target_data();
    void zoom_in_reaches_its_target();
    void a_capture_that_takes_no_piece_has_no_slide();
    void captured_pieces_slide_home_each_on_arrival();
    void a_piece_already_home_arrives_on_the_first_tick();
    void display_interval_data();
    void display_interval();
    void game_over_display_has_two_phases();
    void a_new_game_over_display_ends_the_previous_one();
    void a_move_completes_a_running_capture_first();
};

void TestAnimations::zoom_in_reaches_its_target_data()
{
    // Each row's target radius and the tick on which the zoom stops at it, counted from a radius
    // of 1.
    QTest::addColumn<float>("target");
    QTest::addColumn<int>("ticks");
    QTest::newRow("60 is passed on the 15th tick") << 60.0f << 15;
    QTest::newRow("19.52 on the 11th") << 19.52f << 11;
    QTest::newRow("9.0 on the 8th") << 9.0f << 8;
}

void TestAnimations::zoom_in_reaches_its_target()
{
    QFETCH(float, target);
    QFETCH(int, ticks);

    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QVERIFY(area.board_appearance_running);
    // A fresh board starts at radius 1 and animates on a 10 ms timer.
    QCOMPARE(area.board_tile_radius, 1.0f);
    QCOMPARE(area.board_appearance_timer->interval(), 10);
    area.target_board_tile_radius = target;

    int count = 0;
    // Ticks are capped at 100, so a zoom that never stops fails the comparison instead of hanging
    // the test.
    while (area.board_appearance_running && count < 100) {
        Invoke(area, "Timer_animating_board_appearance");
        ++count;
    }
    QCOMPARE(count, ticks);
    // The zoom stops exactly on its target and deletes its timer; only then do the clocks show the
    // 300-second default and the game timer start.
    QCOMPARE(area.board_tile_radius, target);
    QVERIFY(!area.board_appearance_timer);
    QCOMPARE(area.clock_texts[0], QStringLiteral("05:00"));
    QVERIFY(area.game_timer);
}

void TestAnimations::a_capture_that_takes_no_piece_has_no_slide()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    Start_capture_delay(area);
    // With a capturing piece but no captured one, the delay's end finishes the capture at once: no
    // slide, no timer, both lists emptied.
    Invoke(area, "Timer_territory_capture_loop");
    QVERIFY(!area.capture_timer);
    QVERIFY(!area.capture_delay_running && !area.capture_slide_running);
    QVERIFY(area.captured_pieces.isEmpty() && area.capturing_pieces.isEmpty());
}

void TestAnimations::captured_pieces_slide_home_each_on_arrival()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    Start_capture_delay(area);
    // The two pieces start at different distances, so the test can tell that each piece is put in
    // its tray on its own tick rather than when both have arrived.
    TilingSequence* near = Piece_on_its_way(area, 1, 0, 45);   // 3 steps, home on tick 4
    TilingSequence* far = Piece_on_its_way(area, 1, 1, 100);   // 5 steps, home on tick 6
    Invoke(area, "Timer_territory_capture_loop");
    QVERIFY(area.capture_slide_running && area.capture_timer);
    // The slide runs on a 1 ms timer.
    QCOMPARE(area.capture_timer->interval(), 1);

    for (int tick = 1; tick <= 6; ++tick) {
        QVERIFY(area.capture_slide_running);
        Invoke(area, "Timer_territory_capture_pieces");
        // Seat 1 is the second seat: the pieces taken are that seat's, and each goes to that
        // seat's tray.
        QCOMPARE(In_tray(area, 1, near), tick >= 4);
        QCOMPARE(In_tray(area, 1, far), tick >= 6);
    }
    // After the last arrival the slide ends by itself, its timer deleted and both lists cleared.
    QVERIFY(!area.capture_slide_running && !area.capture_timer);
    QVERIFY(area.captured_pieces.isEmpty() && area.capturing_pieces.isEmpty());
}

void TestAnimations::a_piece_already_home_arrives_on_the_first_tick()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    // Distance 0: the right edge already stands at Home_edge, yet the piece still counts as on the
    // board until a tick moves it into the tray.
    TilingSequence* piece = Piece_on_its_way(area, 0, 0, 0);
    Start_capture_delay(area);
    Invoke(area, "Timer_territory_capture_loop");
    Invoke(area, "Timer_territory_capture_pieces");
    QVERIFY(In_tray(area, 0, piece));
    QVERIFY(!area.capture_slide_running && !area.capture_timer);
}

void TestAnimations::display_interval_data()
{
    // Any state with a game in progress gets a 1 ms display timer; a finished game, and the empty
    // document, get one second.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("interval");
    QTest::newRow("playing: 1 ms") << int(GAME_PLAYING) << 1;
    QTest::newRow("reviewing: 1 ms") << int(GAME_REVIEWING) << 1;
    QTest::newRow("observing: 1 ms") << int(GAME_OBSERVING) << 1;
    QTest::newRow("finished: one second") << int(GAME_FINISHED) << 1000;
    QTest::newRow("no document: one second") << int(GAME_NONE) << 1000;
}

void TestAnimations::display_interval()
{
    QFETCH(int, state);
    QFETCH(int, interval);
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    // The state is set directly, and Calculate_game_score starts the display timer for it.
    area.game_state = state;
    area.Calculate_game_score();
    QCOMPARE(area.game_over_timer->interval(), interval);
}

void TestAnimations::game_over_display_has_two_phases()
{
    RenderArea area;
    Stay_offline(area);
    QVERIFY(Start_game(area, 2));
    // Two passes in a row end a two-player game and start its game-over display in the first
    // phase.
    area.Player_pass();
    area.Player_pass();
    QVERIFY(area.game_over_highlight && area.game_over_first_phase);
    Invoke(area, "Timer_game_over");
    QVERIFY(area.game_over_highlight && !area.game_over_first_phase);
    Invoke(area, "Timer_game_over");
    // The second tick ends the display and deletes its timer.
    QVERIFY(!area.game_over_highlight && !area.game_over_timer);

    // Driven by its own timer, the display ends by itself.
    area.game_state = GAME_PLAYING;
    area.Calculate_game_score();
    QTRY_VERIFY(!area.game_over_highlight);
    QVERIFY(!area.game_over_timer);
}

void TestAnimations::a_new_game_over_display_ends_the_previous_one()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    area.game_state = GAME_FINISHED;
    area.Calculate_game_score();
    // A QPointer turns null when its timer is deleted, so the check below shows the old timer was
    // deleted and not merely stopped.
    QPointer<QTimer> first = area.game_over_timer;
    Invoke(area, "Timer_game_over");  // into the second phase
    // A second display, started while the first is in its second phase, starts over in the first
    // phase with a new timer that runs.
    area.Calculate_game_score();
    QVERIFY(!first);
    QVERIFY(area.game_over_timer && area.game_over_timer->isActive());
    QVERIFY(area.game_over_highlight && area.game_over_first_phase);
}

void TestAnimations::a_move_completes_a_running_capture_first()
{
    // Once while the capture still waits in its delay, and once with its slide under way.
    for (bool sliding : {false, true}) {
        RenderArea area;
        QVERIFY(Start_game(area, 2));
        Start_capture_delay(area);
        // 300 pixels is too far to cover in one tick, so in the sliding case the piece is still
        // off its tray when the move comes.
        TilingSequence* piece = Piece_on_its_way(area, 1, 0, 300);
        if (sliding) {
            Invoke(area, "Timer_territory_capture_loop");
            Invoke(area, "Timer_territory_capture_pieces");
            QVERIFY(area.capture_slide_running && piece->placed_on);
        }
        QPointer<QTimer> timer = area.capture_timer;

        // A pass is the move: it completes the capture first, with the piece put in its tray, then
        // records one move.
        area.Player_pass();
        QVERIFY(!timer);
        QVERIFY(!area.capture_delay_running && !area.capture_slide_running);
        QVERIFY(area.captured_pieces.isEmpty() && area.capturing_pieces.isEmpty());
        QVERIFY(In_tray(area, 1, piece));
        // moves.size() is a qsizetype, and QCOMPARE wants both sides of the same type.
        QCOMPARE(area.moves.size(), qsizetype(1));
    }
}

QUORBEL_TEST_MAIN(TestAnimations)
#include "tst_animations.moc"
