// Where a piece may be dropped and attaching it: the walk forward and backward
// from the anchor tile, the edge of the tiling, triangle parity, rotations, the
// tile states that refuse a drop, what attaching claims, and the check for moves
// that come from outside.
#include <QtTest>

#include <QLineF>
#include <QSet>

#include "engine/piece_catalogue.h"
#include "frontend/renderarea.h"
#include "tests/engine/boards_directory.h"
#include "tests/test_main.h"

namespace {

// Builds a tiling of the given shape, eight rings across from the centre, for two players and
// deals their pieces. On failure, QVERIFY here only returns from this helper, so the caller's own
// QVERIFY on the dealt piece is what stops a test whose tiling was not grown.
void Grow(RenderArea& area, int shape)
{
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.player_count = 2;
    area.current_board->shape = shape;
    area.current_board->tiles_count = 1000;
    area.current_board->tiling_size = 8;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
}

// Searches one seat's dealt pieces by name and returns the first match, or null when that seat was
// not dealt the piece.
TilingSequence* Dealt(RenderArea& area, int seat, const char* name)
{
    for (TilingSequence* piece : std::as_const(area.player_pieces[seat]))
        if (piece->name == QLatin1String(name))
            return piece;
    return nullptr;
}

// Sets the state a drag leaves behind and asks the widget whether the drop is legal. That state is
// the piece, the hovered tile and its id (-1 for no tile), the anchor and the rotation. It stays
// set afterwards, so an Attach_player_piece_to_board that follows attaches the last drop checked.
bool Can_drop(RenderArea& area, TilingSequence* piece, Tile* tile, int anchor, int rotation)
{
    area.dragged_piece = piece;
    area.hover_tile = tile;
    area.hover_tile_index = tile ? tile->id : -1;
    piece->anchor_index = anchor;
    piece->rotation = rotation;
    return area.Dragged_piece_can_be_played();
}

// `count` steps from the tile through one slot, or null off the board.
Tile* Steps(Tile* tile, int slot, int count)
{
    // Stops as soon as a step has no neighbour, so walking past the edge yields null instead of
    // following a null pointer. A count of 0 returns the tile itself.
    for (int i = 0; i < count && tile; ++i)
        tile = tile->neighbors[slot];
    return tile;
}

}  // namespace

// Each slot ending in _data fills a table of rows for the slot of the same name. QtTest runs that
// slot once per row, and the slot reads the columns with QFETCH.
class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void walk_off_the_edge_is_not_legal();
    void anchor_on_the_last_tile_walks_backward_only();
    void triangle_parity_data();
    void triangle_parity();
    void rotation_turns_both_directions_data();
    void rotation_turns_both_directions();
    void covered_tile_states_data();
    void covered_tile_states();
    void attach_claims_every_covered_tile();
    void attach_in_a_rotation_claims_the_turned_tiles();
    void walk_on_board_check_data();
    void walk_on_board_check();
    void attach_refuses_a_walk_that_leaves_the_board();
};

void TestPlacement::walk_off_the_edge_is_not_legal()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    TilingSequence* piece = Dealt(area, 0, "piece_hex_str8");  // walk 0, 0
    QVERIFY(piece);
    // The last tile in slot 0's direction from the centre lies on the edge.
    Tile* edge = Steps(area.center_tile, 0, 8);
    QVERIFY(edge && !edge->neighbors[0]);
    // Held by tile 0 on the edge tile, the first forward step through slot 0 already falls off the
    // board.
    QVERIFY(!Can_drop(area, piece, edge, 0, 0));
    // Seven steps out, the first forward step lands on the edge tile and the second falls off.
    QVERIFY(!Can_drop(area, piece, Steps(area.center_tile, 0, 7), 0, 0));
    // Six steps out, the walk covers steps 6, 7 and 8 exactly, so the piece fits.
    QVERIFY(Can_drop(area, piece, Steps(area.center_tile, 0, 6), 0, 0));
    // Turned half round, the piece lies inward from the same edge tile.
    QVERIFY(Can_drop(area, piece, edge, 0, 3));
}

void TestPlacement::anchor_on_the_last_tile_walks_backward_only()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_QUAD);
    TilingSequence* piece = Dealt(area, 0, "piece_quad_str8_str8");  // walk 0, 0, 0: upward
    QVERIFY(piece);
    Tile* top = Steps(area.center_tile, 0, 8);
    QVERIFY(top && !top->neighbors[0]);
    Tile* bottom = Steps(area.center_tile, 2, 8);
    QVERIFY(bottom && !bottom->neighbors[2]);

    // Held by its last tile, the piece hangs down from the anchor.
    QVERIFY(Can_drop(area, piece, top, 3, 0));
    // Held by tile 0 at the top, the first upward step leaves the board.
    QVERIFY(!Can_drop(area, piece, top, 0, 0));
    // At the bottom, tile 3 needs tiles 0 to 2 below it and there are none.
    QVERIFY(!Can_drop(area, piece, bottom, 3, 0));
    // Two steps above the bottom, only two tiles lie below, one short of the three the walk needs.
    QVERIFY(!Can_drop(area, piece, Steps(bottom, 0, 2), 3, 0));
    // Three steps up leaves exactly three tiles below, so tiles 0 to 2 land on them.
    QVERIFY(Can_drop(area, piece, Steps(bottom, 0, 3), 3, 0));
}

void TestPlacement::triangle_parity_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("legal");
    // Tiles along the walk alternate between the first tile's orientation (0) and the other one.
    // An even anchor index therefore needs an orientation-0 triangle under it, and an odd index
    // needs an orientation-1 triangle.
    QTest::newRow("held by tile 0, over an up triangle") << 0 << 0 << true;
    QTest::newRow("held by tile 0, over a down triangle") << 0 << 1 << false;
    QTest::newRow("held by tile 1, over an up triangle") << 1 << 0 << false;
    QTest::newRow("held by tile 1, over a down triangle") << 1 << 1 << true;
    QTest::newRow("held by tile 2, over an up triangle") << 2 << 0 << true;
    QTest::newRow("held by tile 2, over a down triangle") << 2 << 1 << false;
}

void TestPlacement::triangle_parity()
{
    QFETCH(int, anchor);
    QFETCH(int, orientation);
    QFETCH(bool, legal);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_TRI);
    TilingSequence* piece = Dealt(area, 0, "piece_tri_a");
    QVERIFY(piece);
    QCOMPARE(piece->first_tile_orientation, 0);
    // The centre is an orientation-0 triangle and its slot-0 neighbour is orientation 1. The
    // QCOMPAREs on both guard that assumption.
    Tile* hover = orientation == 0 ? area.center_tile : area.center_tile->neighbors[0];
    QCOMPARE(hover->orientation, orientation);
    bool legal_in_some_rotation = false;
    // A mismatched parity must fail in all three rotations, so the row passes only if no rotation
    // makes up for it.
    for (int rotation = 0; rotation < 3; ++rotation)
        legal_in_some_rotation |= Can_drop(area, piece, hover, anchor, rotation);
    QCOMPARE(legal_in_some_rotation, legal);
}

void TestPlacement::rotation_turns_both_directions_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("blocked_slot");
    QTest::addColumn<bool>("legal");
    // piece_hex_str8 held by its middle tile: rotation r steps forward through slot r
    // and back through the opposite slot r + 3.
    QTest::newRow("rotation 2 steps forward through slot 2") << 2 << 2 << false;
    QTest::newRow("rotation 2 steps back through slot 5") << 2 << 5 << false;
    QTest::newRow("rotation 2 leaves slot 0 alone") << 2 << 0 << true;
    QTest::newRow("rotation 0 steps forward through slot 0") << 0 << 0 << false;
    QTest::newRow("rotation 0 steps back through slot 3") << 0 << 3 << false;
    QTest::newRow("rotation 0 leaves slot 2 alone") << 0 << 2 << true;
}

void TestPlacement::rotation_turns_both_directions()
{
    QFETCH(int, rotation);
    QFETCH(int, blocked_slot);
    QFETCH(bool, legal);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    TilingSequence* piece = Dealt(area, 0, "piece_hex_str8");
    QVERIFY(piece);
    // The drop must be legal before anything is blocked, so a false result below comes only from
    // the neutral tile.
    QVERIFY(Can_drop(area, piece, area.center_tile, 1, rotation));
    // Blocks one neighbour of the centre. Held by its middle tile, the piece is affected only when
    // the walk uses that slot in this rotation.
    area.center_tile->neighbors[blocked_slot]->state = TILE_NEUTRAL;
    QCOMPARE(Can_drop(area, piece, area.center_tile, 1, rotation), legal);
}

void TestPlacement::covered_tile_states_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("on_the_anchor");
    QTest::addColumn<bool>("legal");
    // Every state but free refuses the piece, the mover's own tiles included.
    QTest::newRow("a free tile takes the piece") << int(TILE_FREE) << false << true;
    QTest::newRow("a neutral tile refuses") << int(TILE_NEUTRAL) << false << false;
    QTest::newRow("an omitted tile refuses") << int(TILE_OMITTED) << false << false;
    QTest::newRow("the mover's own tile refuses") << int(TILE_PLAYER_1) << false << false;
    QTest::newRow("another player's tile refuses") << int(TILE_PLAYER_2) << false << false;
    QTest::newRow("a third player's tile refuses") << int(TILE_PLAYER_3) << false << false;
    // The hovered tile's own state is not examined by the check. This row marks it neutral and
    // still expects a legal drop.
    QTest::newRow("the hovered tile is the caller's to examine") << int(TILE_NEUTRAL) << true
                                                                 << true;
}

void TestPlacement::covered_tile_states()
{
    QFETCH(int, state);
    QFETCH(bool, on_the_anchor);
    QFETCH(bool, legal);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    TilingSequence* piece = Dealt(area, 0, "piece_hex_v");  // walk 0, 0, 4, 4
    QVERIFY(piece);
    // Tile 2 sits on the anchor. Tiles 1 and 0 lie two steps back through slot 3, opposite slot 0,
    // and the forward walk 4, 4 puts tile 4 two steps out through slot 4.
    Tile* anchor = area.center_tile;
    // Held by tile 2, so that tile 0 is reached backward and tile 4 forward.
    const QList<Tile*> changed = on_the_anchor ? QList<Tile*>{anchor}
                                               : QList<Tile*>{Steps(anchor, 4, 2),   // last
                                                              Steps(anchor, 3, 2)};  // first
    // Each tile is changed alone and put back before the next, so no check sees the other tile's
    // change.
    for (Tile* tile : changed) {
        const int old_state = tile->state;
        tile->state = state;
        QCOMPARE(Can_drop(area, piece, anchor, 2, 0), legal);
        tile->state = old_state;
    }
}

void TestPlacement::attach_claims_every_covered_tile()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    // Lay the board and the piece out at one radius, as a pick-up does, so that the
    // covered board tiles can be found by their centres.
    area.board_tile_radius = 60.0f;
    // Coordinates are assigned after the radius is set, so the board centres compared below use
    // the same radius as the piece's centres.
    area.Assign_tiling_tile_coordinates();
    TilingSequence* piece = Dealt(area, 1, "piece_hex_x");
    QVERIFY(piece);
    // Seat 1's piece carries owner 3, the value each covered tile's state is expected to take.
    QCOMPARE(piece->owner, 3);
    area.Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), 60.0f);
    Tile* anchor = Steps(area.center_tile, 1, 2);
    // The drop, held by tile 2 two steps out through slot 1, is checked legal first, which also
    // leaves the drag state set for the attach.
    QVERIFY(Can_drop(area, piece, anchor, 2, 0));

    area.Attach_player_piece_to_board();
    // Attaching records the anchor on the piece and moves the piece's tiles so that tile 2's
    // centre lies within 1.5 units of the anchor's centre.
    QCOMPARE(piece->placed_on, anchor);
    QVERIFY(QLineF(piece->tiles[2]->center, anchor->center).length() < 1.5);

    QSet<Tile*> expected;
    // A board tile counts as covered when its centre lies within 2 units of some piece tile's
    // centre, and exactly six board tiles must match.
    for (const Tile* piece_tile : std::as_const(piece->tiles))
        for (Tile* tile : std::as_const(area.tiles))
            if (QLineF(tile->center, piece_tile->center).length() < 2.0)
                expected.insert(tile);
    QCOMPARE(expected.size(), 6);
    // Every covered tile points back to the piece and takes state 3, the owner, while every other
    // tile stays free, so attaching claims nothing beyond the piece.
    for (Tile* tile : std::as_const(area.tiles)) {
        const bool covered = expected.contains(tile);
        QCOMPARE(tile->piece == piece, covered);
        QCOMPARE(tile->state, covered ? 3 : int(TILE_FREE));
    }
}

void TestPlacement::attach_in_a_rotation_claims_the_turned_tiles()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_TRI);
    TilingSequence* piece = Dealt(area, 1, "piece_tri_e");  // seven triangles
    QVERIFY(piece);
    Tile* anchor = area.center_tile->neighbors[0];  // a down triangle for tile 3
    // Tile 3 is odd, so by the parity rule it needs a down triangle under it. Rotation 2 is one of
    // the three a triangle has.
    QVERIFY(Can_drop(area, piece, anchor, 3, 2));
    area.Attach_player_piece_to_board();
    // Counts every tile on the board that points to the piece, so a tile claimed outside the
    // turned walk would push the total past seven.
    int claimed = 0;
    for (const Tile* tile : std::as_const(area.tiles)) {
        if (tile->piece == piece) {
            ++claimed;
            QCOMPARE(tile->state, 3);
        }
    }
    QCOMPARE(claimed, 7);
    QCOMPARE(anchor->piece, piece);
    QCOMPARE(piece->placed_on, anchor);
}

void TestPlacement::walk_on_board_check_data()
{
    QTest::addColumn<int>("steps_out");  // how far out along slot 0 the anchor lies
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("on_board");
    // piece_hex_str8_str8, walk 0, 0, 0, on the default board of eight rings.
    QTest::newRow("at the centre") << 0 << 0 << 0 << true;
    QTest::newRow("three steps short of the edge") << 5 << 0 << 0 << true;
    QTest::newRow("walking off the edge") << 6 << 0 << 0 << false;
    // Held by its last tile, the walk runs back toward the centre. Turned by 3, it runs through
    // the opposite slots and so off the edge.
    QTest::newRow("held by its last tile at the edge") << 8 << 3 << 0 << true;
    QTest::newRow("turned outward at the edge") << 8 << 3 << 3 << false;
    // Anchor indices outside 0 to 3 and rotations outside 0 to 5 are refused.
    QTest::newRow("an anchor before the first tile") << 0 << -1 << 0 << false;
    QTest::newRow("an anchor after the last tile") << 0 << 4 << 0 << false;
    QTest::newRow("a rotation of six") << 0 << 0 << 6 << false;
    QTest::newRow("a negative rotation") << 0 << 0 << -1 << false;
}

void TestPlacement::walk_on_board_check()
{
    QFETCH(int, steps_out);
    QFETCH(int, anchor);
    QFETCH(int, rotation);
    QFETCH(bool, on_board);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    TilingSequence* piece = Dealt(area, 0, "piece_hex_str8_str8");
    QVERIFY(piece);
    Tile* tile = Steps(area.center_tile, 0, steps_out);
    QVERIFY(tile);
    // Any state counts: the check is only that every tile of the walk exists.
    Steps(area.center_tile, 0, 1)->state = TILE_NEUTRAL;
    // The one-step neutral tile lies on the walk of the rows starting at the centre, yet they
    // still pass, unlike Dragged_piece_can_be_played.
    QCOMPARE(area.Piece_walk_is_on_board(piece, anchor, rotation, tile), on_board);
    // A null piece or a null tile makes the check return false.
    QVERIFY(!area.Piece_walk_is_on_board(nullptr, 0, 0, tile));
    QVERIFY(!area.Piece_walk_is_on_board(piece, 0, 0, nullptr));
}

void TestPlacement::attach_refuses_a_walk_that_leaves_the_board()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    TilingSequence* piece = Dealt(area, 0, "piece_hex_str8_str8");
    QVERIFY(piece);
    // Sets the drag state by hand without calling Dragged_piece_can_be_played, so the attach
    // itself must notice that the walk from seven steps out leaves the board.
    area.dragged_piece = piece;
    area.hover_tile = Steps(area.center_tile, 0, 7);
    piece->anchor_index = 0;
    // ignoreMessage keeps the expected warning out of the log, and the test fails if that warning
    // is never printed.
    QTest::ignoreMessage(QtWarningMsg,
                         "A piece move whose tiles are not all on the board was not attached.");
    area.Attach_player_piece_to_board();
    // A refused attach leaves no trace: the piece is not placed and every tile stays free and
    // unclaimed.
    QVERIFY(!piece->placed_on);
    for (const Tile* tile : std::as_const(area.tiles)) {
        QVERIFY(!tile->piece);
        QCOMPARE(tile->state, int(TILE_FREE));
    }
}

QUORBEL_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
