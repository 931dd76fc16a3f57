// The board widget's layout: the board area and the strip of player columns, the
// trays and the pieces laid out in them, the fit of the tray radius, and the places
// and visibility of the seat and review buttons.
#include <QtTest>

#include <QPushButton>
#include <QResizeEvent>

#include "frontend/renderarea.h"
#include "tests/engine/boards_directory.h"
#include "tests/test_main.h"

namespace {

// Only the event is sent and the widget is never shown, so the layout is computed from the event's
// new size; the old size passed is area.size().
void Resize(RenderArea& area, int width, int height)
{
    QResizeEvent event(QSize(width, height), area.size());
    QCoreApplication::sendEvent(&area, &event);
}

// Whether the board grew; the caller verifies it, so that a failure ends the test.
[[nodiscard]] bool Grow(RenderArea& area, int players, int shape = SHAPE_HEX,
                        int tiling_size = 8)
{
    area.player_count = players;
    area.current_board->shape = shape;
    area.current_board->tiling_size = tiling_size;
    // The caller must have set player_count and the board fields before this call, because
    // generation reads them.
    return area.Generate_tiling_and_player_pieces(false);
}

// A QRect built from two corners includes both of them, so Corners(0, 0, 800, 600) is 801 by 601
// pixels.
QRect Corners(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QList<QPushButton*> Seat_buttons(const RenderArea& area, int seat)
{
    // The order is pass, pass all, resign and abort, which matches the order of the button texts
    // checked below.
    return {area.pass_buttons[seat], area.pass_all_buttons[seat], area.resign_buttons[seat],
            area.abort_buttons[seat]};
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void buttons_after_construction();
    void resizing_before_any_game();
    void two_players_in_1000_by_700();
    void buttons_in_1000_by_700();
    void piece_box_is_centred_in_the_tray();
    void pieces_of_one_kind_are_stacked();
    void three_players_shrink_the_tray_radius_after_every_growth();
    void seat_buttons_visibility_data();
    void seat_buttons_visibility();
    void review_buttons_visibility();
};

void TestLayout::buttons_after_construction()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    const QStringList texts{"Pass", "Pass All", "Resign", "Abort"};
    // Buttons exist for three seats even before any game, all parented to the widget and all
    // hidden.
    for (int seat = 0; seat < 3; ++seat) {
        const QList<QPushButton*> buttons = Seat_buttons(area, seat);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(buttons[i]);
            QCOMPARE(buttons[i]->parent(), &area);
            QCOMPARE(buttons[i]->text(), texts[i]);
            QVERIFY(buttons[i]->isHidden());
        }
    }
    QCOMPARE(area.restart_button->text(), QStringLiteral("Re-start game"));
    QCOMPARE(area.next_move_button->text(), QStringLiteral("Next move"));
    for (QPushButton* button : {area.restart_button, area.next_move_button}) {
        QCOMPARE(button->parent(), &area);
        QCOMPARE(button->minimumWidth(), 100);
        QVERIFY(button->isHidden());
    }
}

void TestLayout::resizing_before_any_game()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Resize(area, 800, 600);
    QCOMPARE(area.widget_rect, Corners(0, 0, 800, 600));
    QCOMPARE(area.board_rect, Corners(0, 0, 800, 600));
    QVERIFY(area.piece_area_rect.isNull());
    QCOMPARE(area.center_icon_rect, Corners(0, 0, 8, 8));
    // The strip above the trays has the same height with no game as it has with a game, where the
    // column rectangles also start at 122.
    QCOMPARE(area.trays_top, 122);
    QCOMPARE(area.restart_button->pos(), QPoint(-110, 10));
    QCOMPARE(area.next_move_button->pos(), QPoint(-110, 40));
    QCOMPARE(area.pass_buttons[0]->pos(), QPoint(8, 66));
    QVERIFY(area.restart_button->isHidden());
    QVERIFY(area.pass_buttons[0]->isHidden());
}

void TestLayout::two_players_in_1000_by_700()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Resize(area, 1000, 700);
    QVERIFY(Grow(area, 2));
    for (const TilingSequence* piece : std::as_const(area.player_pieces[0]))
        QVERIFY(piece->bounding_box.width() <= 130);

    // With two players each column is 146 pixels wide, so the piece area is 2 × 146 = 292 wide and
    // starts at 1001 - 292 = 709.
    QCOMPARE(area.piece_tile_radius, 9.0f);
    QCOMPARE(area.player_column_width, 146);
    QCOMPARE(area.piece_area_width, 292);
    QCOMPARE(area.piece_area_rect, Corners(709, 0, 1000, 700));
    QCOMPARE(area.board_rect, Corners(0, 0, 709, 700));
    QCOMPARE(area.player_column_rects[0], Corners(709, 122, 855, 700));
    // The tray is inset 8 pixels from its column on every side: 709 + 8 = 717, 855 - 8 = 847, 122
    // + 8 = 130 and 700 - 8 = 692; its width, 847 - 717 = 130, is the limit that every piece box
    // must fit.
    QCOMPARE(area.tray_rects[0], Corners(717, 130, 847, 692));
    // The reset square sits in the column's top left corner and spans 10 pixels each way, both
    // corners included.
    QCOMPARE(area.tray_reset_rects[0], Corners(709, 122, 718, 131));
    // The second column starts at 855, where the first one ends, and runs to 855 + 146 = 1001.
    QCOMPARE(area.player_column_rects[1], Corners(855, 122, 1001, 700));
    QCOMPARE(area.tray_rects[1], Corners(863, 130, 993, 692));

    // A resize of the same size computes the same rectangles.
    Resize(area, 1000, 700);
    QCOMPARE(area.piece_area_rect, Corners(709, 0, 1000, 700));
    QCOMPARE(area.player_column_rects[1], Corners(855, 122, 1001, 700));
}

void TestLayout::buttons_in_1000_by_700()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Resize(area, 1000, 700);
    QVERIFY(Grow(area, 2));
    area.Move_player_buttons();
    area.Move_game_review_buttons();

    QCOMPARE(area.status_icon_positions[0], QPoint(710, 51));
    // Buttons are 55 by 20 with 8-pixel gaps: pass all sits at 717 + 55 + 8 = 780, and the second
    // row at 66 + 20 + 8 = 94.
    QCOMPARE(area.pass_buttons[0]->pos(), QPoint(717, 66));
    QCOMPARE(area.pass_all_buttons[0]->pos(), QPoint(780, 66));
    QCOMPARE(area.resign_buttons[0]->pos(), QPoint(717, 94));
    QCOMPARE(area.abort_buttons[0]->pos(), QPoint(780, 94));
    QCOMPARE(area.status_icon_positions[1], QPoint(856, 51));
    QCOMPARE(area.pass_buttons[1]->pos(), QPoint(863, 66));
    QCOMPARE(area.abort_buttons[1]->pos(), QPoint(926, 94));
    for (QPushButton* button : Seat_buttons(area, 1)) {
        QCOMPARE(button->minimumSize(), QSize(55, 20));
        QCOMPARE(button->maximumSize(), QSize(55, 20));
    }
    // The review buttons stand 110 pixels left of the piece area's left edge: 709 - 110 = 599.
    QCOMPARE(area.restart_button->pos(), QPoint(599, 10));
    QCOMPARE(area.next_move_button->pos(), QPoint(599, 40));
}

void TestLayout::piece_box_is_centred_in_the_tray()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Resize(area, 1000, 700);
    QVERIFY(Grow(area, 2));
    TilingSequence* first = area.player_pieces[0].first();
    first->bounding_box = Corners(-20, -5, 29, 24);  // 50 pixels wide
    const QPointF centre = first->tiles[0]->center;

    area.Move_player_pieces();
    // 717 + (130 - 49 - 8 - 10) / 2, the division truncating.
    QCOMPARE(first->bounding_box, Corners(748, 138, 797, 167));
    QCOMPARE(first->tiles[0]->center, centre + QPointF(768, 143));
}

void TestLayout::pieces_of_one_kind_are_stacked()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Resize(area, 1000, 700);
    QVERIFY(Grow(area, 2));
    QList<TilingSequence*>& tray = area.player_pieces[0];

    // A played piece keeps its place on the board and takes no room in the tray.
    TilingSequence* played = tray[1];
    // This test depends on the deal order placing piece_hex_v second in seat 0's tray.
    QCOMPARE(played->name, QStringLiteral("piece_hex_v"));
    played->placed_on = area.center_tile;
    const QRect played_box = played->bounding_box;
    area.Move_player_pieces();
    QCOMPARE(played->bounding_box, played_box);

    const TilingSequence* previous = nullptr;
    int kinds = 0;
    // Pieces with the same sort key share one top, and each new kind starts 8 pixels below the
    // previous kind's box.
    for (const TilingSequence* piece : std::as_const(tray)) {
        if (piece->placed_on)
            continue;
        if (!previous) {
            QCOMPARE(piece->bounding_box.top(), area.tray_rects[0].top() + 8);
            ++kinds;
        } else if (piece->sort_key == previous->sort_key) {
            QCOMPARE(piece->bounding_box.top(), previous->bounding_box.top());
        } else {
            QCOMPARE(piece->bounding_box.top(),
                     previous->bounding_box.top() + previous->bounding_box.height() + 8);
            ++kinds;
        }
        previous = piece;
    }
    QCOMPARE(kinds, 8);  // nine kinds dealt, the one piece_hex_v on the board
    // Cleared again so the piece no longer refers to the centre tile once the test ends.
    played->placed_on = nullptr;
}

void TestLayout::three_players_shrink_the_tray_radius_after_every_growth()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Resize(area, 1000, 700);
    // Three columns of 146 make a piece area 438 wide, and the radius is scaled by 300 / 438,
    // giving about 6.164.
    const float shrunk = 9.0f * 300.0f / 438.0f;
    QVERIFY(std::abs(shrunk - 6.164f) < 0.001f);

    const struct {
        int players;
        int shape;
    } games[] = {{3, SHAPE_HEX}, {3, SHAPE_HEX}, {2, SHAPE_HEX}, {3, SHAPE_QUAD}, {3, SHAPE_TRI}};
    for (const auto& game : games) {
        QVERIFY(Grow(area, game.players, game.shape));
        const bool three = game.players == 3;
        QCOMPARE(area.piece_tile_radius, three ? shrunk : 9.0f);
        QCOMPARE(area.piece_area_width, three ? 438 : 292);
        QCOMPARE(area.player_column_width, 146);
        // The tray outlines follow the radius: the hexagon's top vertex.
        QVERIFY(std::abs(area.piece_hexagon[0].y() + area.piece_tile_radius) < 0.001);
        // The piece area always starts at 1001 minus its width: 709 for two players and 563 for
        // three.
        QCOMPARE(area.piece_area_rect.left(), 1001 - area.piece_area_width);
    }
}

void TestLayout::seat_buttons_visibility_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<bool>("designer");
    // seats_shown is the number of leading seats whose buttons should become visible.
    QTest::addColumn<int>("seats_shown");
    QTest::newRow("two players: the third seat's buttons stay hidden") << 2 << false << 2;
    QTest::newRow("three players: every seat's buttons show") << 3 << false << 3;
    QTest::newRow("designer mode: all twelve stay hidden") << 3 << true << 0;
}

void TestLayout::seat_buttons_visibility()
{
    QFETCH(int, players);
    QFETCH(bool, designer);
    QFETCH(int, seats_shown);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.player_count = players;
    area.designer_mode = designer;
    // Showing and then hiding checks both directions; hiding has to cover every seat whatever the
    // player count.
    area.Set_visible_game_play_buttons(true);
    for (int seat = 0; seat < 3; ++seat)
        for (QPushButton* button : Seat_buttons(area, seat))
            QCOMPARE(button->isVisibleTo(&area), seat < seats_shown);
    area.Set_visible_game_play_buttons(false);
    for (int seat = 0; seat < 3; ++seat)
        for (QPushButton* button : Seat_buttons(area, seat))
            QVERIFY(!button->isVisibleTo(&area));
}

void TestLayout::review_buttons_visibility()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.Set_visible_game_review_buttons(true);
    QVERIFY(area.restart_button->isVisibleTo(&area));
    QVERIFY(area.next_move_button->isVisibleTo(&area));
    area.Set_visible_game_review_buttons(false);
    QVERIFY(!area.restart_button->isVisibleTo(&area));
    QVERIFY(!area.next_move_button->isVisibleTo(&area));
}

QUORBEL_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
