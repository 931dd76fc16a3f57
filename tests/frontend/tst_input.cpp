// Playing with the mouse and the keys on the real board widget: QTest presses,
// moves, releases and key clicks at widget points computed from the document, as
// a player's hand would give them. A piece is dropped where the widget itself says
// the drop is allowed, found by moving the mouse over the board tile by tile.
#include <QtTest>

#include <QImage>

#include "tests/support/game_fixture.h"
#include "tests/test_main.h"
#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"
#include "mouse_player.h"

using namespace mouse_player;

namespace {

void Start_game(RenderArea& area, QSize size = QSize(1000, 700), int rings = 5, int copies = 1)
{
    // The widget is never shown, so its resize handling is asked for directly.
    area.resize(size);
    QResizeEvent resize(size, QSize());
    QCoreApplication::sendEvent(&area, &resize);
    area.current_board->shape = SHAPE_HEX;
    area.current_board->tiles_count = 1000;
    area.current_board->tiling_size = rings;
    area.current_board->large_piece_copies = copies;
    // Generation has to succeed and leave the game in play before any press is simulated, since
    // every test that calls this helper presses on pieces of a running game.
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    // Hits are tested at the drawn radius, which the zoom-in is still growing.
    QTRY_VERIFY(!area.board_appearance_running);
}

// Renders the widget off screen into an image of its own size, so that the paint code runs without
// the widget ever being shown.
void Paint(RenderArea& area)
{
    // Painting sets the tray arrows that the presses read.
    QImage image(area.size(), QImage::Format_RGB32);
    area.render(&image);
}

}  // namespace

// Each test gets a fresh widget from init and loses it in cleanup, so moves, pan offsets, tray
// scrolls and drag state never carry over from one test to the next.
class TestInput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void before_any_game_the_mouse_changes_nothing();
    void dropping_on_a_free_tile_where_it_fits_records_the_move();
    void a_drop_that_is_not_legal_sends_the_piece_home_data();
    void a_drop_that_is_not_legal_sends_the_piece_home();
    void after_panning_the_drag_targets_the_tile_drawn_under_the_mouse();
    void the_centre_icon_resets_the_pan();
    void keys_turn_the_dragged_piece_data();
    void keys_turn_the_dragged_piece();
    void the_right_button_turns_like_space();
    void the_drop_flag_follows_a_turn_at_once_data();
    void the_drop_flag_follows_a_turn_at_once();
    void who_may_pick_up_a_piece_data();
    void who_may_pick_up_a_piece();
    void a_drop_after_the_turn_has_passed_on_goes_home_data();
    void a_drop_after_the_turn_has_passed_on_goes_home();
    void a_pile_gives_its_first_piece();
    void holding_the_down_arrow_scrolls_and_the_reset_square_restores();
    void dragging_the_tray_scrolls_it();
    void a_press_above_the_trays_does_nothing();

private:
    RenderArea* area = nullptr;
};

void TestInput::init()
{
    // A new widget for every test, put offline through the fixture before any input reaches it.
    area = new RenderArea;
    game_fixture::Stay_offline(*area);
}

void TestInput::cleanup()
{
    // No test may leave QTest's button state held for the next.
    delete area;
    area = nullptr;
}

void TestInput::before_any_game_the_mouse_changes_nothing()
{
    // The resize event is sent by hand because the widget is never shown; the board area then
    // exists even though no game has been generated.
    area->resize(1000, 700);
    QResizeEvent resize(QSize(1000, 700), QSize());
    QCoreApplication::sendEvent(area, &resize);
    // Press, move 40 pixels right and release: in a running game this gesture would pan the board,
    // so here it checks that nothing at all happens before a game exists.
    const QPoint middle(500, 350);
    QTest::mousePress(area, Qt::LeftButton, {}, middle);
    QTest::mouseMove(area, middle + QPoint(40, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, middle + QPoint(40, 0));
    QVERIFY(!area->panning);
    QVERIFY(!area->dragging);
    QCOMPARE(area->pan_offset, QSize(0, 0));
    QCOMPARE(area->game_state, int(GAME_NONE));
}

void TestInput::dropping_on_a_free_tile_where_it_fits_records_the_move()
{
    Start_game(*area);
    TilingSequence* piece = First_unplaced(*area, 0);
    QVERIFY(piece && piece->tiles.size() > 1);
    // Grabbing the second tile makes it the piece's anchor, and the recorded move must name this
    // tile rather than tile 0.
    const int grabbed = 1;
    const QPoint press = Tray_point_of(*area, piece, grabbed);

    QTest::mousePress(area, Qt::LeftButton, {}, press);
    QVERIFY(area->dragging);
    QCOMPARE(area->dragged_piece, piece);
    QCOMPARE(piece->anchor_index, grabbed);
    // At board size, with the grabbed tile under the mouse.
    QVERIFY(QLineF(piece->tiles[grabbed]->center, QPointF(press)).length() <= 1.0);
    // Adjacent tile centres lie farther apart than the board tile radius, which shows the dragged
    // piece is now drawn at board scale rather than at the smaller tray scale.
    const qreal step = QLineF(piece->tiles[0]->center, piece->tiles[1]->center).length();
    QVERIFY(step > area->board_tile_radius);

    // The clockwise turn happens before hovering, so every drop check during the search already
    // uses the turned shape.
    QTest::keyClick(area, Qt::Key_Right);
    QCOMPARE(piece->rotation, 1);
    // Moves over the board tile by tile and returns the first tile where the widget itself reports
    // that the drop is allowed.
    Tile* target = Hover_until(*area, [this] { return area->drop_allowed; });
    QVERIFY(target);
    QCOMPARE(area->hover_tile_index, target->id);
    QTest::mouseRelease(area, Qt::LeftButton, {}, Widget_point_of(*area, target));

    QCOMPARE(area->moves.size(), 1);
    const PlayerMove* move = area->moves[0];
    QCOMPARE(move->seat, 0);
    QCOMPARE(move->piece, piece->id);
    // The move stores the index of the grabbed anchor tile, the one that lands on the target tile.
    QCOMPARE(move->tile, grabbed);
    QCOMPARE(move->rotation, 1);
    QCOMPARE(move->board_tile, target->id);
    QVERIFY(!move->pass && !move->pass_all && !move->resign);
    QCOMPARE(piece->placed_on, target);
    QCOMPARE(target->piece, piece);
    QVERIFY(!area->dragging);
    QVERIFY(!area->dragged_piece);
    // A legal drop hands the turn from seat 0 to seat 1.
    QCOMPARE(area->player_to_move, 1);
}

// The four kinds of release point that must each send the dragged piece back to its tray.
enum Drop_target { FREE_TILE_WHERE_IT_DOES_NOT_FIT, TILE_THAT_IS_NOT_FREE, OVER_THE_TRAYS,
                   BOARD_AREA_WITHOUT_TILE };

void TestInput::a_drop_that_is_not_legal_sends_the_piece_home_data()
{
    QTest::addColumn<int>("target");
    QTest::newRow("a free tile where the piece does not fit") << int(FREE_TILE_WHERE_IT_DOES_NOT_FIT);
    QTest::newRow("a tile that is not free") << int(TILE_THAT_IS_NOT_FREE);
    QTest::newRow("outside the board, over the trays") << int(OVER_THE_TRAYS);
    QTest::newRow("outside the board, a corner of the board area") << int(BOARD_AREA_WITHOUT_TILE);
}

void TestInput::a_drop_that_is_not_legal_sends_the_piece_home()
{
    QFETCH(int, target);
    Start_game(*area);
    TilingSequence* piece = First_unplaced(*area, 0);
    QVERIFY(piece && piece->tiles.size() > 1);
    // The tray box is kept so the test can check that the piece returns to exactly the same place.
    const QRect home_box = piece->bounding_box;

    QTest::mousePress(area, Qt::LeftButton, {}, Tray_point_of(*area, piece, 1));
    QVERIFY(area->dragging);
    // A turn away from rotation 0, so the test can tell afterwards that sending the piece home
    // also undoes the turn.
    QTest::keyClick(area, Qt::Key_Left);
    QVERIFY(piece->rotation != 0);

    QPoint release;
    switch (target) {
    case FREE_TILE_WHERE_IT_DOES_NOT_FIT: {
        Tile* tile = Hover_until(*area, [this] { return !area->drop_allowed; });
        QVERIFY(tile);
        release = Widget_point_of(*area, tile);
        break;
    }
    case TILE_THAT_IS_NOT_FREE: {
        Tile* tile = Hover_until(*area, [this] { return area->drop_allowed; });
        QVERIFY(tile);
        // The tile was found where the piece fits; marking it neutral makes it no longer free, and
        // the following mouse move makes the widget check the drop again against the changed
        // state.
        tile->state = TILE_NEUTRAL;
        release = Widget_point_of(*area, tile);
        QTest::mouseMove(area, release);
        QCOMPARE(area->hover_tile, tile);
        break;
    }
    case OVER_THE_TRAYS:
        // The centre of seat 1's tray, a point that lies outside the board area.
        release = area->tray_rects[1].center();
        QTest::mouseMove(area, release);
        QVERIFY(!area->hover_tile);
        break;
    case BOARD_AREA_WITHOUT_TILE:
        // A point three pixels in from the bottom left corner of the board area, where the
        // five-ring board has no tile.
        release = QPoint(3, area->board_rect.bottom() - 3);
        QVERIFY(!area->Board_tile_under(release));
        QTest::mouseMove(area, release);
        break;
    }
    // Every case must leave the drop flag cleared before the release, so the release itself is the
    // only thing under test.
    QVERIFY(!area->drop_allowed);
    QTest::mouseRelease(area, Qt::LeftButton, {}, release);

    // Sending the piece home restores rotation 0, anchor 0 and the original tray box, and the turn
    // stays with seat 0.
    QVERIFY(area->moves.isEmpty());
    QCOMPARE(area->player_to_move, 0);
    QVERIFY(!area->dragging);
    QVERIFY(!area->dragged_piece);
    QVERIFY(!piece->placed_on);
    QCOMPARE(piece->rotation, 0);
    QCOMPARE(piece->anchor_index, 0);
    QCOMPARE(piece->bounding_box, home_box);
}

void TestInput::after_panning_the_drag_targets_the_tile_drawn_under_the_mouse()
{
    Start_game(*area);
    // A press on a board tile while no piece is being dragged starts a pan, and the widget shows
    // an open hand cursor until the release.
    const QPoint grab = Widget_point_of(*area, area->center_tile);
    QTest::mousePress(area, Qt::LeftButton, {}, grab);
    QVERIFY(area->panning);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
    QTest::mouseMove(area, grab + QPoint(40, 0));
    // During the drag the offset is held in pan_drag; the release adds it into pan_offset and
    // clears pan_drag.
    QCOMPARE(area->pan_drag, QSize(40, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, grab + QPoint(40, 0));
    QVERIFY(!area->panning);
    QCOMPARE(area->pan_offset, QSize(40, 0));
    QCOMPARE(area->pan_drag, QSize(0, 0));
    QVERIFY(!QApplication::overrideCursor());

    TilingSequence* piece = First_unplaced(*area, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, Tray_point_of(*area, piece, 0));
    QVERIFY(area->dragging);
    // The tile found is the one drawn at the point, 40 pixels right of its unpanned place.
    Tile* target = Hover_until(*area, [this] { return area->drop_allowed; });
    QVERIFY(target);
    const QPoint drawn = Widget_point_of(*area, target);
    QCOMPARE(area->hover_tile, target);
    // Tile centres are measured from the middle of the board area, so the unpanned x is half the
    // board width plus the centre's x, and the drawn point lies 40 pixels to the right of it.
    QCOMPARE(drawn.x() - 40, area->board_rect.width() / 2 + qRound(target->center.x()));
    QTest::mouseRelease(area, Qt::LeftButton, {}, drawn);
    QCOMPARE(area->moves.size(), 1);
    QCOMPARE(area->moves[0]->board_tile, target->id);
    QCOMPARE(piece->placed_on, target);
}

void TestInput::the_centre_icon_resets_the_pan()
{
    Start_game(*area);
    const QPoint grab = Widget_point_of(*area, area->center_tile);
    QTest::mousePress(area, Qt::LeftButton, {}, grab);
    QTest::mouseMove(area, grab + QPoint(25, -10));
    QTest::mouseRelease(area, Qt::LeftButton, {}, grab + QPoint(25, -10));
    QCOMPARE(area->pan_offset, QSize(25, -10));

    // A single click on the centre icon clears both the stored pan offset and any pan still in
    // progress.
    QTest::mouseClick(area, Qt::LeftButton, {}, area->center_icon_rect.center());
    QCOMPARE(area->pan_offset, QSize(0, 0));
    QCOMPARE(area->pan_drag, QSize(0, 0));
    QVERIFY(!area->panning);
}

void TestInput::keys_turn_the_dragged_piece_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // turn is the expected change of rotation: -1 for counter-clockwise, 1 for clockwise and 0 for
    // a key that does nothing.
    QTest::addColumn<int>("turn");
    QTest::newRow("Space turns counter-clockwise") << int(Qt::Key_Space) << 0 << -1;
    QTest::newRow("keypad Enter turns counter-clockwise")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << -1;
    QTest::newRow("Left arrow turns counter-clockwise") << int(Qt::Key_Left) << 0 << -1;
    QTest::newRow("Right arrow turns clockwise") << int(Qt::Key_Right) << 0 << 1;
    QTest::newRow("Return does nothing") << int(Qt::Key_Return) << 0 << 0;
    QTest::newRow("a letter does nothing") << int(Qt::Key_A) << 0 << 0;
}

void TestInput::keys_turn_the_dragged_piece()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, turn);
    Start_game(*area);
    TilingSequence* piece = First_unplaced(*area, 0);

    // Without a dragged piece no key turns anything.
    QTest::keyClick(area, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(piece->rotation, 0);

    const QPoint press = Tray_point_of(*area, piece, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, press);
    QVERIFY(area->dragging);
    QTest::keyClick(area, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Wraps the turn into the range 0 to sides-1; with six sides, -1 gives (-1 + 6) % 6 = 5, 1
    // gives 1, and 0 gives 0.
    QCOMPARE(piece->rotation, (turn + piece->sides) % piece->sides);
    // Released at the same point inside the tray, so the piece goes home and no move is made.
    QTest::mouseRelease(area, Qt::LeftButton, {}, press);
}

void TestInput::the_right_button_turns_like_space()
{
    Start_game(*area);
    TilingSequence* piece = First_unplaced(*area, 0);
    const QPoint press = Tray_point_of(*area, piece, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, press);
    // A right press while the left button is still held turns the piece one step
    // counter-clockwise, from 0 to sides-1.
    QTest::mousePress(area, Qt::RightButton, {}, press);
    QCOMPARE(piece->rotation, piece->sides - 1);
    QTest::mouseRelease(area, Qt::RightButton, {}, press);
    QVERIFY(area->dragging);  // the right button's release drops nothing
    QTest::mouseRelease(area, Qt::LeftButton, {}, press);
    QVERIFY(!area->dragging);
}

void TestInput::the_drop_flag_follows_a_turn_at_once_data()
{
    QTest::addColumn<bool>("turn_into_a_fit");
    QTest::newRow("turned into a fit, the release plays it") << true;
    QTest::newRow("turned out of a fit, the release sends it home") << false;
}

void TestInput::the_drop_flag_follows_a_turn_at_once()
{
    QFETCH(bool, turn_into_a_fit);
    Start_game(*area);
    TilingSequence* piece = First_unplaced(*area, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, Tray_point_of(*area, piece, 0));

    // A tile where a clockwise turn changes the answer, found with the widget's own keys.
    bool fits_unturned = false;
    // At each tile the piece is turned right and then left again, restoring the original rotation;
    // the search stops at the first tile where that clockwise turn changes the drop flag.
    Tile* tile = Hover_until(*area, [&] {
        fits_unturned = area->drop_allowed;
        QTest::keyClick(area, Qt::Key_Right);
        const bool fits_turned = area->drop_allowed;
        QTest::keyClick(area, Qt::Key_Left);
        return fits_turned != fits_unturned;
    });
    QVERIFY(tile);
    // After the left turn the piece is back at its unturned rotation, so the flag matches the
    // value recorded before turning.
    QCOMPARE(area->drop_allowed, fits_unturned);

    // Start from the rotation that the row turns away from, with the mouse still.
    if (fits_unturned == turn_into_a_fit)
        QTest::keyClick(area, Qt::Key_Right);
    const int before = piece->rotation;
    QCOMPARE(area->drop_allowed, !turn_into_a_fit);
    // The single turn always crosses between rotations 0 and 1, where the difference was found:
    // from 0 the right arrow turns clockwise to 1, and from 1 Space turns counter-clockwise back
    // to 0.
    QTest::keyClick(area, before == 0 ? Qt::Key_Right : Qt::Key_Space);
    QCOMPARE(area->drop_allowed, turn_into_a_fit);
    const int turned = piece->rotation;

    QTest::mouseRelease(area, Qt::LeftButton, {}, Widget_point_of(*area, tile));
    if (turn_into_a_fit) {
        QCOMPARE(area->moves.size(), 1);
        QCOMPARE(area->moves[0]->rotation, turned);
        QCOMPARE(piece->placed_on, tile);
    } else {
        QVERIFY(area->moves.isEmpty());
        // A failed drop also resets the rotation, even though it was changed after the piece was
        // picked up.
        QCOMPARE(piece->rotation, 0);
    }
}

void TestInput::who_may_pick_up_a_piece_data()
{
    QTest::addColumn<bool>("logged_in");
    // A local_seat of -1 is used for the offline rows, which have no client seat.
    QTest::addColumn<int>("local_seat");
    QTest::addColumn<int>("to_move");
    QTest::addColumn<int>("tray_seat");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("state");
    const int playing = GAME_PLAYING;
    QTest::newRow("offline, the mover's piece") << false << -1 << 0 << 0 << true << playing;
    QTest::newRow("offline, the other seat's piece") << false << -1 << 0 << 1 << false << playing;
    QTest::newRow("offline, seat 1 to move picks its own") << false << -1 << 1 << 1 << true << playing;
    QTest::newRow("offline, seat 1 to move, seat 0's piece")
        << false << -1 << 1 << 0 << false << playing;
    QTest::newRow("online, own turn, own piece") << true << 0 << 0 << 0 << true << playing;
    QTest::newRow("online, own turn, the opponent's tray") << true << 0 << 0 << 1 << false << playing;
    QTest::newRow("online, opponent's turn, the opponent's tray")
        << true << 0 << 1 << 1 << false << playing;
    QTest::newRow("online, opponent's turn, own tray") << true << 0 << 1 << 0 << false << playing;
    QTest::newRow("offline, the game is over") << false << -1 << 0 << 0 << false
                                                << int(GAME_FINISHED);
    QTest::newRow("offline, a review") << false << -1 << 0 << 0 << false << int(GAME_REVIEWING);
}

void TestInput::who_may_pick_up_a_piece()
{
    QFETCH(bool, logged_in);
    QFETCH(int, local_seat);
    QFETCH(int, to_move);
    QFETCH(int, tray_seat);
    QFETCH(bool, picked);
    QFETCH(int, state);
    Start_game(*area);
    // These fields are overwritten after Start_game, so each row replaces the state the game
    // started with.
    area->game_state = state;
    area->logged_in = logged_in;
    area->local_seat = local_seat;
    area->player_to_move = to_move;

    // The press lands on the first unplaced piece in tray_seat's tray, which may or may not belong
    // to the seat to move.
    TilingSequence* piece = First_unplaced(*area, tray_seat);
    const QPoint press = Tray_point_of(*area, piece, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, press);
    QCOMPARE(area->dragging, picked);
    QCOMPARE(area->dragged_piece, picked ? piece : nullptr);
    // In play, a tray that is not the mover's, or not this client's, does not scroll
    // either; after the game the mover's tray still scrolls, for looking at it.
    if (!picked && state == GAME_PLAYING)
        QVERIFY(!area->tray_scrolling);
    QTest::mouseRelease(area, Qt::LeftButton, {}, press);
    // Whether or not the piece was picked up, a release inside the tray records no move.
    QVERIFY(area->moves.isEmpty());
}

void TestInput::a_drop_after_the_turn_has_passed_on_goes_home_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("forced");
    QTest::newRow("three players: the clock passed the seat for the rest of the game")
        << 3 << int(MOVE_PASS_ALL);
    QTest::newRow("two players: the clock resigned the seat and ended the game")
        << 2 << int(MOVE_RESIGN);
}

void TestInput::a_drop_after_the_turn_has_passed_on_goes_home()
{
    QFETCH(int, players);
    QFETCH(int, forced);
    // Set before Start_game so that the game is dealt for this many seats.
    area->player_count = players;
    Start_game(*area);
    TilingSequence* piece = First_unplaced(*area, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, Tray_point_of(*area, piece, 0));
    Tile* target = Hover_until(*area, [this] { return area->drop_allowed; });
    QVERIFY(target);

    // What the clock does when the mover's time runs out during the drag.
    area->Game_make_next_move(New_move_without_piece(0, Move_kind(forced)), true, true);
    // The turn has either moved on to another seat or the game has ended, depending on the row.
    QVERIFY(area->player_to_move != 0 || area->game_state == GAME_FINISHED);
    QTest::mouseMove(area, Widget_point_of(*area, target));
    QTest::mouseRelease(area, Qt::LeftButton, {}, Widget_point_of(*area, target));

    // The one recorded move is the forced one; the release over a tile that fits adds nothing.
    QCOMPARE(area->moves.size(), 1);
    QVERIFY(!piece->placed_on);
    QVERIFY(!target->piece);
    QVERIFY(!area->dragging);
    QCOMPARE(piece->rotation, 0);
}

void TestInput::a_pile_gives_its_first_piece()
{
    // Three copies of each large piece, so the tray holds piles of three or more.
    Start_game(*area, QSize(1000, 700), 5, 3);
    // The first stack of three or more equal pieces in seat 0's tray.
    const QList<TilingSequence*>& tray = area->player_pieces[0];
    int first = -1;
    // Finds the first index where three neighbouring pieces share a sort key and the first and
    // third share a bounding box, meaning they are drawn stacked on one spot.
    for (int i = 0; i + 2 < tray.size() && first < 0; ++i)
        if (tray[i]->sort_key == tray[i + 1]->sort_key && tray[i]->sort_key == tray[i + 2]->sort_key
            && tray[i]->bounding_box == tray[i + 2]->bounding_box)
            first = i;
    QVERIFY(first >= 0);
    TilingSequence* top = tray[first];
    const QRect pile_box = top->bounding_box;

    const QPoint press = Tray_point_of(*area, top, 0);
    QTest::mousePress(area, Qt::LeftButton, {}, press);
    QCOMPARE(area->dragged_piece, top);
    // Pressing on the pile takes only its top piece; the two pieces below it keep the pile's box.
    QCOMPARE(tray[first + 1]->bounding_box, pile_box);
    QCOMPARE(tray[first + 2]->bounding_box, pile_box);
    QTest::mouseRelease(area, Qt::LeftButton, {}, press);
}

void TestInput::holding_the_down_arrow_scrolls_and_the_reset_square_restores()
{
    // A low widget, so that the tray overflows and its down arrow is drawn.
    Start_game(*area, QSize(1000, 420));
    Paint(*area);
    // The down arrow flag is only set by painting, which is why Paint runs before it is read.
    QVERIFY(area->tray_can_scroll_down[0]);
    // The top piece of a stack that stays inside the tray when scrolled 40 pixels up.
    const QRect tray = area->tray_rects[0];
    TilingSequence* piece = nullptr;
    const QList<TilingSequence*>& pieces = area->player_pieces[0];
    // Looks for a pile top whose press point, moved 40 pixels up, still lies inside the tray with
    // room to spare at both ends, so it can still be pressed after the scroll.
    for (int i = 0; i < pieces.size() && !piece; ++i) {
        const QPoint at = Tray_point_of(*area, pieces[i], 0) - QPoint(0, 40);
        // A pile top is the first piece of its run of equal sort keys, which is the piece a press
        // on the pile picks.
        const bool pile_top = i == 0 || pieces[i]->sort_key != pieces[i - 1]->sort_key;
        if (pile_top && at.y() > tray.top() + area->margin && at.y() < tray.bottom() - 20)
            piece = pieces[i];
    }
    QVERIFY(piece);
    const QPoint before = Tray_point_of(*area, piece, 0);

    // Half a margin in from the arrow rectangle's top left corner, a point inside the arrow.
    const QPoint arrow = area->scroll_down_rects[0].topLeft()
                         + QPoint(area->margin / 2, area->margin / 2);
    QTest::mousePress(area, Qt::LeftButton, {}, arrow);
    QVERIFY(area->tray_scrolling);
    QVERIFY(area->tray_arrow_scrolling);
    QVERIFY(area->scroll_timer);
    QVERIFY(area->scroll_timer->isActive());
    QCOMPARE(area->scroll_timer->interval(), 10);

    // 100 ms of holding: ten ticks, driven here rather than waited for.
    area->scroll_timer->stop();
    for (int tick = 0; tick < 10; ++tick)
        QVERIFY(QMetaObject::invokeMethod(area->scroll_timer, "timeout"));
    QCOMPARE(area->tray_scroll_drag[0], -40);

    QTest::mouseRelease(area, Qt::LeftButton, {}, arrow);
    QVERIFY(!area->tray_scrolling);
    // The release stops the timer and clears the pointer, and the held drag is added into the
    // stored offset.
    QVERIFY(!area->scroll_timer);
    QCOMPARE(area->tray_scroll_offset[0], -40);
    QCOMPARE(area->tray_scroll_drag[0], 0);

    // The piece is now picked where it is drawn, 40 pixels higher.
    QTest::mousePress(area, Qt::LeftButton, {}, before - QPoint(0, 40));
    QCOMPARE(area->dragged_piece, piece);
    QTest::mouseRelease(area, Qt::LeftButton, {}, before - QPoint(0, 40));

    // The reset square clears both the stored scroll offset and the drag for seat 0's tray.
    QTest::mouseClick(area, Qt::LeftButton, {}, area->tray_reset_rects[0].center());
    QCOMPARE(area->tray_scroll_offset[0], 0);
    QCOMPARE(area->tray_scroll_drag[0], 0);
}

void TestInput::dragging_the_tray_scrolls_it()
{
    Start_game(*area);
    const QRect tray = area->tray_rects[0];
    // The tray's right edge: clear of every piece box.
    const QPoint start(tray.right() - 1, tray.top() + 40);
    for (const TilingSequence* piece : area->player_pieces[0])
        QVERIFY(!piece->bounding_box.contains(start));

    // A press inside the tray but on no piece starts a drag scroll, not the arrow scroll.
    QTest::mousePress(area, Qt::LeftButton, {}, start);
    QVERIFY(area->tray_scrolling);
    QVERIFY(!area->tray_arrow_scrolling);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
    QTest::mouseMove(area, start + QPoint(0, 30));
    // The drag follows the mouse 30 pixels down, and the release adds those 30 pixels into the
    // offset.
    QCOMPARE(area->tray_scroll_drag[0], 30);
    QTest::mouseRelease(area, Qt::LeftButton, {}, start + QPoint(0, 30));
    QCOMPARE(area->tray_scroll_offset[0], 30);
    QCOMPARE(area->tray_scroll_drag[0], 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TestInput::a_press_above_the_trays_does_nothing()
{
    Start_game(*area);
    // In the strip, beside the buttons of seat 0 but on none of them.
    const QPoint point(area->piece_area_rect.left() + 3, area->trays_top - 4);
    // No child widget covers the point, so the press reaches the board widget itself rather than a
    // button.
    QVERIFY(!area->childAt(point));
    QTest::mousePress(area, Qt::LeftButton, {}, point);
    QVERIFY(!area->dragging);
    QVERIFY(!area->tray_scrolling);
    QVERIFY(!area->panning);
    QTest::mouseRelease(area, Qt::LeftButton, {}, point);
}

QUORBEL_TEST_MAIN(TestInput)
#include "tst_input.moc"
