// A piece's own tiles at a chosen radius, laid on the board tiling as a scaffold:
// the distances between them, walks that come back to a position, the links, the
// triangle start, turning, moving, and the tray layout before the sort.
#include <QtTest>

#include <QLineF>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "engine/piece_catalogue.h"
#include "frontend/renderarea.h"
#include "tests/engine/boards_directory.h"
#include "tests/test_main.h"

namespace {

// Grows a board of 1000 tiles with `rings` as tiling size for two players. QVERIFY inside this
// void helper only returns from the helper, so a failed growth still lets the calling test go on.
void Grow(RenderArea& area, int shape, int rings = 8)
{
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.player_count = 2;
    area.current_board->shape = shape;
    area.current_board->tiles_count = 1000;
    area.current_board->tiling_size = rings;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
}

// A fresh piece of seat 0 with the catalogue walk, built at the origin.
TilingSequence* Built_piece(RenderArea& area, int walk, float radius = 9.0f,
                            int first_tile_orientation = 0, QPointF origin = QPointF(0, 0))
{
    // Deals one copy for owner 2, which lands in seat 0, taking the walk from the area's
    // piece_sequences; the new piece is the last in pieces. Its tile centres are then laid from
    // `origin` at `radius`.
    const CataloguePiece& entry = Catalogue_piece(walk);
    area.Create_tiling_pieces(1, 2, QString::fromLatin1(entry.name), entry.shape,
                              first_tile_orientation, area.piece_sequences[walk],
                              entry.tile_count);
    TilingSequence* piece = area.pieces.last();
    area.Assign_player_piece_tile_centers_and_box(piece, origin, radius);
    return piece;
}

// Degrees between two directions, whichever way round is shorter.
double Angle_apart(double a, double b)
{
    // For example 350 and 10 give fmod(340, 360) = 340, and min(340, 20) = 20.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Centres are rounded to hundredths, so two tiles count as one position when they round to the
// same pair, as a revisited position's two tiles do.
int Distinct_positions(const TilingSequence* piece)
{
    QSet<QPair<qint64, qint64>> positions;
    for (const Tile* tile : piece->tiles)
        positions.insert({qRound64(tile->center.x() * 100), qRound64(tile->center.y() * 100)});
    return int(positions.size());
}

}  // namespace

class TestPieceGeometry : public QObject {
    Q_OBJECT

private slots:
    void adjacent_centres_data();
    void adjacent_centres();
    void straight_piece_lies_along_slot_0();
    void catalogue_walks_cover_their_tiles_data();
    void catalogue_walks_cover_their_tiles();
    void revisited_positions_hold_two_tiles();
    void piece_tiles_are_linked_as_the_board();
    void down_triangle_piece_starts_on_the_centres_slot_0_neighbour();
    void building_again_replaces_the_tiles();
    void only_the_last_build_leaves_marks_data();
    void only_the_last_build_leaves_marks();
    void rotation_wraps_data();
    void rotation_wraps();
    void moving_by_the_anchor_keeps_the_fractions();
    void moving_by_the_box();
    void tray_layout_sorts_and_keeps_placed_pieces();
};

void TestPieceGeometry::adjacent_centres_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("walk");
    QTest::addColumn<double>("distance");
    QTest::newRow("hexagons 2 x 9 x 0.86603 apart") << 6 << int(PIECE_HEX_STR8) << 15.588;
    QTest::newRow("squares 2 x 9 x 0.70711 apart") << 4 << int(PIECE_QUAD_STR8) << 12.728;
    QTest::newRow("triangles 2 x 9 x 0.5 apart") << 3 << int(PIECE_TRI_A) << 9.0;
}

void TestPieceGeometry::adjacent_centres()
{
    QFETCH(int, shape);
    QFETCH(int, walk);
    QFETCH(double, distance);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, shape);
    const TilingSequence* piece = Built_piece(area, walk);
    // The three walks used here each build three tiles, and each consecutive pair must lie one
    // step apart.
    QCOMPARE(piece->tiles.size(), 3);
    for (int i = 1; i < 3; ++i)
        QVERIFY(std::abs(QLineF(piece->tiles[i - 1]->center, piece->tiles[i]->center).length()
                         - distance)
                < 0.001);
}

void TestPieceGeometry::straight_piece_lies_along_slot_0()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    const TilingSequence* piece = Built_piece(area, PIECE_HEX_STR8);
    const QPointF first = piece->tiles[0]->center;
    const QPointF middle = piece->tiles[1]->center;
    const QPointF last = piece->tiles[2]->center;
    // The first tile sits at the origin passed to Built_piece.
    QCOMPARE(first, QPointF(0, 0));
    QVERIFY(std::abs(QLineF(first, middle).length() - 15.588) < 0.001);
    QVERIFY(Angle_apart(QLineF(first, middle).angle(), 60.0) < 0.001);  // up and to the right
    QVERIFY(Angle_apart(QLineF(middle, last).angle(), 60.0) < 0.001);
    // Every tile points back to its piece and has the hexagon's six sides.
    for (const Tile* tile : piece->tiles) {
        QCOMPARE(tile->piece, piece);
        QCOMPARE(tile->state, 2);
        QCOMPARE(tile->sides, 6);
    }
    // From the first tile's extent to the last's, each edge truncated toward zero.
    const QRect expected(QPoint(-9, int(float(last.y()) - 9.0f)),
                         QPoint(int(float(last.x()) + 9.0f), 9));
    QCOMPARE(piece->bounding_box, expected);
    // With last at about (15.588, -27): top is int(-36.0) = -36 and right is int(24.588) = 24,
    // while -9 and 9 come from the first tile at the origin.
    QCOMPARE(piece->bounding_box, QRect(QPoint(-9, -36), QPoint(24, 9)));
}

void TestPieceGeometry::catalogue_walks_cover_their_tiles_data()
{
    QTest::addColumn<int>("walk");
    QTest::addColumn<int>("covered");
    for (int walk = 0; walk < PIECE_WALK_COUNT; ++walk) {
        const CataloguePiece& entry = Catalogue_piece(walk);
        // Unnamed entries are skipped.
        if (!*entry.name)
            continue;
        // piece_tri_e covers seven triangles though it counts as five.
        const int covered = walk == PIECE_TRI_E ? 7 : entry.tile_count;
        QTest::addRow("%s covers %d tiles", entry.name, covered) << walk << covered;
    }
}

void TestPieceGeometry::catalogue_walks_cover_their_tiles()
{
    QFETCH(int, walk);
    QFETCH(int, covered);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, Catalogue_piece(walk).shape);
    const TilingSequence* piece = Built_piece(area, walk);
    // A walk of n steps builds n + 1 tiles, a new tile for each step even when it revisits a
    // position, so the tile count and the covered positions can differ.
    QCOMPARE(piece->tiles.size(), Catalogue_piece(walk).step_count + 1);
    QCOMPARE(Distinct_positions(piece), covered);
}

void TestPieceGeometry::revisited_positions_hold_two_tiles()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    const TilingSequence* piece = Built_piece(area, PIECE_HEX_X);
    // The walk has seven steps, hence eight tiles, over six positions.
    QCOMPARE(piece->tiles.size(), 8);
    QCOMPARE(Distinct_positions(piece), 6);
    // Walk 0, 5, 2, 1, 0, 3, 2: tiles 1 and 3 share a position, as do 4 and 6.
    QVERIFY(QLineF(piece->tiles[1]->center, piece->tiles[3]->center).length() < 0.01);
    QVERIFY(QLineF(piece->tiles[4]->center, piece->tiles[6]->center).length() < 0.01);

    // The box covers the six positions.
    const QRectF box(piece->bounding_box);
    // The box has integer edges truncated toward zero, so a centre may lie up to one unit outside
    // it; the check allows that unit.
    for (const Tile* tile : piece->tiles)
        QVERIFY(box.adjusted(-1, -1, 1, 1).contains(tile->center));
}

void TestPieceGeometry::piece_tiles_are_linked_as_the_board()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    const TilingSequence* piece = Built_piece(area, PIECE_HEX_X);
    const QVector<Tile*>& t = piece->tiles;

    // Each link joins tiles one step apart, in the slot's direction, within the piece.
    for (const Tile* tile : t) {
        for (int slot = 0; slot < 6; ++slot) {
            const Tile* neighbor = tile->neighbors[slot];
            if (!neighbor)
                continue;
            // contains takes a non-const pointer, hence the cast.
            QVERIFY(t.contains(const_cast<Tile*>(neighbor)));
            const QLineF link(tile->center, neighbor->center);
            QVERIFY(std::abs(link.length() - 15.588) < 0.001);
            // Slot 0 points up and to the right; the slots turn clockwise on the screen.
            QVERIFY(Angle_apart(link.angle(), 60.0 - 60.0 * slot) < 0.01);
        }
    }
    QCOMPARE(t[0]->neighbors[0], t[3]);  // the later tile on that position
    QCOMPARE(t[3]->neighbors[3], t[0]);
    // Nothing links back to the earlier tile of a doubled position; it has links itself.
    for (const Tile* tile : t)
        for (const Tile* neighbor : tile->neighbors)
            QVERIFY(neighbor != t[1] && neighbor != t[4]);
    // The two tiles on one position share their slot-0 neighbour, and the earlier one still links
    // back to tile 0 through slot 3.
    QCOMPARE(t[1]->neighbors[0], t[3]->neighbors[0]);
    QVERIFY(t[1]->neighbors[3] == t[0]);
}

void TestPieceGeometry::down_triangle_piece_starts_on_the_centres_slot_0_neighbour()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_TRI);
    // With first-tile orientation 1 the tiles alternate 1, 0, 1, as neighbouring triangles on the
    // board do.
    const TilingSequence* piece = Built_piece(area, PIECE_TRI_B, 9.0f, 1);
    QCOMPARE(piece->tiles[0]->orientation, 1);
    QCOMPARE(piece->tiles[1]->orientation, 0);
    QCOMPARE(piece->tiles[2]->orientation, 1);
    // The scaffold marks stay until the next build.
    Tile* start = area.center_tile->neighbors[0];
    QCOMPARE(start->orientation, 1);
    QCOMPARE(start->scaffold_id, 1127);
    QCOMPARE(start->scaffold_tile, piece->tiles[0]);
    // The centre tile itself carries no scaffold tile, as the piece starts on its slot-0
    // neighbour.
    QCOMPARE(area.center_tile->scaffold_tile, static_cast<Tile*>(nullptr));
    QCOMPARE(piece->tiles[0]->neighbors[0], piece->tiles[1]);
}

void TestPieceGeometry::building_again_replaces_the_tiles()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_QUAD);
    TilingSequence* first = Built_piece(area, PIECE_QUAD_U);
    TilingSequence* second = Built_piece(area, PIECE_QUAD_STR8);
    // Rebuilding the first piece at radius 60 puts neighbours 2 x 60 x 0.70711 = 84.853 apart.
    area.Assign_player_piece_tile_centers_and_box(first, QPointF(0, 0), 60.0f);
    QCOMPARE(first->tiles.size(), 5);
    QVERIFY(std::abs(QLineF(first->tiles[0]->center, first->tiles[1]->center).length() - 84.853)
            < 0.01);
    // The marks of the earlier build of the other piece are gone.
    int marked = 0;
    for (const Tile* tile : std::as_const(area.tiles)) {
        // Only tiles holding the current mark are counted, and each must point into the first
        // piece, whose five tiles give the five marks.
        if (tile->scaffold_id == 1127) {
            ++marked;
            QCOMPARE(tile->scaffold_tile->piece, first);
        }
    }
    QCOMPARE(marked, 5);
    // The second piece was not rebuilt and keeps its three tiles.
    QCOMPARE(second->tiles.size(), 3);
}

void TestPieceGeometry::only_the_last_build_leaves_marks_data()
{
    QTest::addColumn<int>("first_rings");
    QTest::addColumn<int>("second_rings");
    QTest::newRow("every piece of a game start, then one more") << 8 << 8;
    QTest::newRow("a game start on a board grown anew, smaller") << 12 << 5;
    QTest::newRow("a game start on a board grown anew, larger") << 5 << 12;
}

// A build clears the marks of the build before it, also when the board has been
// grown anew in between, so the board never holds any other marks.
void TestPieceGeometry::only_the_last_build_leaves_marks()
{
    QFETCH(int, first_rings);
    QFETCH(int, second_rings);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    // The piece is built on one board, then the board is grown anew at another size before the
    // last build.
    Grow(area, SHAPE_HEX, first_rings);
    Built_piece(area, PIECE_HEX_X);
    Grow(area, SHAPE_HEX, second_rings);
    // Growing anew deals seat 0 a fresh set again.
    QVERIFY(!area.player_pieces[0].isEmpty());

    TilingSequence* last = Built_piece(area, PIECE_HEX_U);
    int marked = 0;
    for (const Tile* tile : std::as_const(area.tiles)) {
        // An unmarked tile must hold no scaffold tile either.
        if (tile->scaffold_id == 0) {
            QCOMPARE(tile->scaffold_tile, static_cast<Tile*>(nullptr));
            continue;
        }
        ++marked;
        QCOMPARE(tile->scaffold_id, 1127);
        QVERIFY(last->tiles.contains(tile->scaffold_tile));
    }
    // One mark per board position the last piece covers, so a revisited position is marked once,
    // with one of its two tiles.
    QCOMPARE(marked, Distinct_positions(last));
}

void TestPieceGeometry::rotation_wraps_data()
{
    QTest::addColumn<int>("walk");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("expected");
    QTest::newRow("square 0 back is 3") << int(PIECE_QUAD_U) << 0 << true << 3;
    QTest::newRow("square 3 on is 0") << int(PIECE_QUAD_U) << 3 << false << 0;
    QTest::newRow("hexagon 5 on is 0") << int(PIECE_HEX_U) << 5 << false << 0;
    QTest::newRow("hexagon 2 on is 3") << int(PIECE_HEX_U) << 2 << false << 3;
    QTest::newRow("triangle 0 back is 2") << int(PIECE_TRI_A) << 0 << true << 2;
}

// The rotation wraps modulo the piece's sides: a square turned back from 0 gives 3, a hexagon
// turned on from 5 gives 0, a triangle turned back from 0 gives 2.
void TestPieceGeometry::rotation_wraps()
{
    QFETCH(int, walk);
    QFETCH(int, rotation);
    QFETCH(bool, reverse);
    QFETCH(int, expected);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    const CataloguePiece& entry = Catalogue_piece(walk);
    // No board is grown here; the piece is freed by Delete_player_piece_sets at the end.
    area.Create_tiling_pieces(1, 2, QString::fromLatin1(entry.name), entry.shape, 0,
                              area.piece_sequences[walk], entry.tile_count);
    TilingSequence* piece = area.pieces.last();
    piece->rotation = rotation;
    area.Rotate_piece(piece, reverse);
    QCOMPARE(piece->rotation, expected);
    area.Delete_player_piece_sets();
}

void TestPieceGeometry::moving_by_the_anchor_keeps_the_fractions()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    TilingSequence* piece = Built_piece(area, PIECE_HEX_STR8, 9.0f, 0, QPointF(0.6, 0.2));
    // Anchor on the middle tile, placed at (10.6, 20.2).
    piece->anchor_index = 1;
    const QPointF offset = QPointF(10.6, 20.2) - piece->tiles[1]->center;
    // Tiles are moved by hand, so the box is not updated and the later check compares against the
    // unmoved box.
    for (Tile* tile : piece->tiles)
        tile->center += offset;
    const QRect box = piece->bounding_box;
    const QPointF last = piece->tiles[2]->center;

    // The anchor moves from (10.6, 20.2) toward (15.0, 25.9), but only by whole units: 4.4 becomes
    // 4 and 5.7 becomes 5, not 6, so it lands on (14.6, 25.2) and keeps its fractions.
    area.Move_piece_tile_center_to(piece, QPointF(15.0, 25.9));
    QVERIFY(QLineF(piece->tiles[1]->center, QPointF(14.6, 25.2)).length() < 1e-9);
    QCOMPARE(piece->bounding_box, box.translated(4, 5));
    QVERIFY(QLineF(piece->tiles[2]->center, last + QPointF(4, 5)).length() < 1e-9);
}

void TestPieceGeometry::moving_by_the_box()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_QUAD);
    TilingSequence* piece = Built_piece(area, PIECE_QUAD_SQUARE);
    const QRect box = piece->bounding_box;
    const QPointF first = piece->tiles[0]->center;
    // The box's top left goes to (100, 50), and every centre moves by the same whole offset as the
    // box.
    area.Move_piece_bounding_box_to(piece, QPoint(100, 50));
    QCOMPARE(piece->bounding_box.topLeft(), QPoint(100, 50));
    QCOMPARE(piece->bounding_box.size(), box.size());
    QCOMPARE(piece->tiles[0]->center, first + QPointF(100 - box.left(), 50 - box.top()));
}

void TestPieceGeometry::tray_layout_sorts_and_keeps_placed_pieces()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow(area, SHAPE_HEX);
    QList<TilingSequence*>& seat_0 = area.player_pieces[0];
    // Growing the board deals the trays already sorted.
    QVERIFY(std::is_sorted(seat_0.begin(), seat_0.end(), TilingSequenceSort));

    TilingSequence* placed = seat_0.first();
    placed->placed_on = area.center_tile;
    const QVector<Tile*> placed_tiles = placed->tiles;
    // The layout puts the placed piece last and leaves its tiles untouched, the very same tile
    // pointers.
    area.Assign_coordinates_to_player_pieces();
    QCOMPARE(seat_0.last(), placed);
    QCOMPARE(placed->tiles, placed_tiles);
    QVERIFY(std::is_sorted(seat_0.begin(), seat_0.end(), TilingSequenceSort));
    // Unplaced pieces were built anew at the tray radius, first tile at the origin.
    QCOMPARE(seat_0.first()->tiles[0]->center, QPointF(0, 0));
    placed->placed_on = nullptr;
}

QUORBEL_TEST_MAIN(TestPieceGeometry)
#include "tst_piece_geometry.moc"
