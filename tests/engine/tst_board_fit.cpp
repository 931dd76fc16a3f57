// Laying out the tile centres from the neighbour graph, the extent of a tiling, and
// fitting the tile radius to the board area.
#include <QtTest>

#include <cmath>

#include "frontend/renderarea.h"
#include "tests/test_main.h"

namespace {

// Grows a board and fits it into an area large enough for the default radius.
bool Grow_at_default_radius(RenderArea& area, int shape, int tiles_count, int tiling_size)
{
    area.current_board->shape = shape;
    area.current_board->tiles_count = tiles_count;
    area.current_board->tiling_size = tiling_size;
    // At 4000 pixels a side the fit keeps the default radius of 60, because the largest extent in
    // the data rows (2666.12 for the triangle board) is well under the area.
    area.widget_rect = QRect(0, 0, 4000, 4000);
    area.board_rect = QRect(0, 0, 4000, 4000);
    if (!area.Generate_tiling_and_player_pieces(false))
        return false;
    // The zoom-in that a game start begins shrinks the radius for a while; fit anew.
    area.Resize_board();
    return true;
}

double Degrees(const QPointF& p)
{
    // Qt's y axis points down, so -90 degrees is straight up on the screen and 90 is straight
    // down.
    return std::atan2(p.y(), p.x()) * 180.0 / M_PI;
}

// The layout as the recursive depth-first walk places it, for comparison with the
// explicit stack. Only used on boards of a few hundred tiles.
void Place_recursively(const Tile* tile, const Tile* parent, int index, float size,
                       QHash<const Tile*, QPointF>* placed)
{
    // The root tile, called with no parent, sits at the origin; its index argument is not used.
    QPointF centre(0.0, 0.0);
    if (parent) {
        // The angle comes from the parent, looked up through the neighbour index that the caller
        // passes down for this tile.
        const float angle =
            parent->Get_angle_from_neighbor_index(tile->Get_symmetric_neighbor_index(index));
        const float distance = tile->Get_distance_between_adjacent_tiles(size, 0.0f);
        const float dx = std::cos(angle) * distance;
        const float dy = std::sin(angle) * distance;
        // The parent's centre is already in the hash, because each tile is inserted before its
        // neighbours are walked.
        centre = QPointF(placed->value(parent).x() + dx, placed->value(parent).y() + dy);
    }
    // Inserting before recursing, together with the contains check below, keeps cycles in the
    // neighbour graph from placing a tile twice; the first parent to reach a tile wins.
    placed->insert(tile, centre);
    // Neighbour slots are tried from 0 upward, and this order defines the depth-first order that
    // the layout must match.
    for (int k = 0; k < Tile::max_sides; ++k) {
        const Tile* neighbor = tile->neighbors[k];
        if (neighbor && !placed->contains(neighbor))
            Place_recursively(neighbor, tile, tile->Get_symmetric_neighbor_index(k), size, placed);
    }
}

}  // namespace

class TestBoardFit : public QObject {
    Q_OBJECT

private slots:
    void extent_and_fitted_radius_data();
    void extent_and_fitted_radius();
    void default_board_bounding_box();
    void outlines_follow_the_fitted_radius();
    void no_tiling_keeps_the_default_radius();
    void layout_visits_tiles_in_depth_first_order_data();
    void layout_visits_tiles_in_depth_first_order();
};

void TestBoardFit::extent_and_fitted_radius_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<float>("extent_at_60");
    QTest::addColumn<float>("radius");
    QTest::addColumn<float>("extent");

    // 600 high minus a 20 pixel margin leaves 580, and 60 * 580 / 1782.78 = 19.5201, so the radius
    // is scaled so that the extent just fills the shorter side.
    QTest::newRow("default board in 800 x 600 shrinks to fill 580")
        << 6 << 8 << 800 << 600 << 1782.78f << 19.5201f << 580.0f;
    // 900 - 20 = 880 and 60 * 880 / 1782.78 = 29.6167.
    QTest::newRow("default board in 1200 x 900 shrinks to fill 880")
        << 6 << 8 << 1200 << 900 << 1782.78f << 29.6167f << 880.0f;
    // The fit would give 60 * 1980 / 1782.78, about 66.6, but the radius is capped at 60, so the
    // extent stays at its default.
    QTest::newRow("default board in 2000 x 2000 stays at 60, never larger")
        << 6 << 8 << 2000 << 2000 << 1782.78f << 60.0f << 1782.78f;
    // The square board's extent at 60 is 1477.65, and 60 * 380 / 1477.65 = 15.4299.
    QTest::newRow("17 x 17 square in 400 x 400")
        << 4 << 8 << 400 << 400 << 1477.65f << 15.4299f << 380.0f;
    // 60 * 380 / 2666.12 is about 8.55, below the floor of 9, so the radius stops at 9 and the
    // extent 2666.12 * 9 / 60 = 399.92 exceeds the 380 target.
    QTest::newRow("1002-tile triangle board in 400 x 400 stops at the minimum and overflows")
        << 3 << 8 << 400 << 400 << 2666.12f << 9.0f << 399.92f;
    // Any side too small for the fit drops the radius to the floor: 1782.78 * 9 / 60 = 267.417.
    QTest::newRow("an area 20 pixels high gives the minimum radius")
        << 6 << 8 << 800 << 20 << 1782.78f << 9.0f << 267.417f;
    QTest::newRow("an area 5 pixels wide gives the minimum radius")
        << 6 << 8 << 5 << 800 << 1782.78f << 9.0f << 267.417f;
}

void TestBoardFit::extent_and_fitted_radius()
{
    QFETCH(int, shape);
    QFETCH(int, tiling_size);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(float, extent_at_60);
    QFETCH(float, radius);
    QFETCH(float, extent);

    RenderArea area;
    // Grow_at_default_radius returns false if tile generation fails, so the assertion stops the
    // row before the radius is read.
    QVERIFY(Grow_at_default_radius(area, shape, 1000, tiling_size));
    QCOMPARE(area.board_tile_radius, 60.0f);
    QVERIFY2(std::abs(area.tiling_extent - extent_at_60) < 0.01f,
             qPrintable(QString::number(area.tiling_extent)));

    // Non-zero pan values are set so that the resize can be seen to reset both of them to zero.
    area.pan_offset = QSize(30, -4);
    area.pan_drag = QSize(2, 2);
    area.board_rect = QRect(0, 0, width, height);
    area.Resize_board();

    QVERIFY2(std::abs(area.board_tile_radius - radius) < 0.0001f,
             qPrintable(QString::number(area.board_tile_radius)));
    QVERIFY2(std::abs(area.tiling_extent - extent) < 0.01f,
             qPrintable(QString::number(area.tiling_extent)));
    QCOMPARE(area.pan_offset, QSize(0, 0));
    QCOMPARE(area.pan_drag, QSize(0, 0));
    // The centres were laid out again at the fitted radius.
    QVERIFY(std::abs(QLineF(area.tiles[0]->center, area.tiles[1]->center).length()
                     - area.center_tile->Get_distance_between_adjacent_tiles(radius, 0.0f))
            < 0.001);
}

void TestBoardFit::default_board_bounding_box()
{
    RenderArea area;
    QVERIFY(Grow_at_default_radius(area, 6, 1000, 8));
    // The bounds start far beyond any centre, so the first tile sets all four of them.
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const Tile* tile : std::as_const(area.tiles)) {
        // Each tile is taken to reach 60 pixels, the default radius, from its centre on every
        // side.
        left = std::min(left, tile->center.x() - 60.0);
        right = std::max(right, tile->center.x() + 60.0);
        top = std::min(top, tile->center.y() - 60.0);
        bottom = std::max(bottom, tile->center.y() + 60.0);
    }
    // The width matches the default board's extent_at_60 in the fit data, while the height below
    // is smaller.
    QVERIFY(std::abs((right - left) - 1782.78) < 0.01);
    QVERIFY(std::abs((bottom - top) - 1560.01) < 0.01);
    QCOMPARE(area.center_tile->center, QPointF(0, 0));
}

// After a resize that lets the board grow back to 60, the outlines are those of 60.
void TestBoardFit::outlines_follow_the_fitted_radius()
{
    RenderArea area;
    QVERIFY(Grow_at_default_radius(area, 6, 1000, 8));
    area.board_rect = QRect(0, 0, 800, 600);
    area.Resize_board();
    // The first hexagon vertex lies at the fitted radius 19.5201 from the origin, so the outlines
    // shrink along with the fit.
    QVERIFY(std::abs(QLineF(QPointF(), area.board_hexagon[0]).length() - 19.5201) < 0.001);

    area.board_rect = QRect(0, 0, 2000, 2000);
    area.Resize_board();
    // The 2000 x 2000 area lets the radius grow back to the cap.
    QCOMPARE(area.board_tile_radius, 60.0f);

    // Each outline lists its vertex angles in order; the down triangle is the up triangle turned
    // by 180 degrees.
    const struct {
        const QPolygonF* outline;
        QList<double> degrees;
    } expected[] = {
        {&area.board_hexagon, {-90, -30, 30, 90, 150, 210}},
        {&area.board_triangle_up, {-90, 30, 150}},
        {&area.board_triangle_down, {210, 330, 90}},
        {&area.board_square, {-135, -45, 45, 135}},
    };
    for (const auto& e : expected) {
        QCOMPARE(e.outline->size(), e.degrees.size());
        for (int i = 0; i < e.degrees.size(); ++i) {
            const QPointF vertex = e.outline->at(i);
            QVERIFY(std::abs(QLineF(QPointF(), vertex).length() - 60.0) < 0.001);
            // Adding 720 keeps the fmod argument positive for every pairing here. For example, a
            // vertex at -150 compared with an expected 210 gives -150 - 210 + 720 = 360, which
            // reduces to 0.
            double d = std::fmod(Degrees(vertex) - e.degrees[i] + 720.0, 360.0);
            // Folding to the shorter way round makes 359.995 count as 0.005 degrees.
            d = std::min(d, 360.0 - d);
            QVERIFY2(d < 0.01, qPrintable(QStringLiteral("vertex %1 at %2 degrees")
                                              .arg(i)
                                              .arg(Degrees(vertex))));
        }
    }
}

void TestBoardFit::no_tiling_keeps_the_default_radius()
{
    RenderArea area;
    // No tiling was generated, so there is no centre tile for the fit to start from.
    QVERIFY(!area.center_tile);
    area.pan_offset = QSize(5, 7);
    area.pan_drag = QSize(1, 2);
    area.board_rect = QRect(0, 0, 800, 600);
    area.Resize_board();
    QCOMPARE(area.board_tile_radius, 60.0f);
    QCOMPARE(area.tiling_extent, 0.0f);
    // Even without tiles, the resize leaves a partition tree: a single empty leaf.
    QVERIFY(area.partition_tree);
    QVERIFY(area.partition_tree->leaf);
    QVERIFY(area.partition_tree->tiles.isEmpty());
    QCOMPARE(area.pan_offset, QSize(0, 0));
    QCOMPARE(area.pan_drag, QSize(0, 0));
}

void TestBoardFit::layout_visits_tiles_in_depth_first_order_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::newRow("the default board") << 6 << 1000 << 8;
    QTest::newRow("hex 60/8 with an unlinked pair") << 6 << 60 << 8;
    QTest::newRow("quad 1000/4") << 4 << 1000 << 4;
    QTest::newRow("quad 60/8") << 4 << 60 << 8;
    QTest::newRow("tri 1000/2") << 3 << 1000 << 2;
    QTest::newRow("tri 60/8") << 3 << 60 << 8;
}

// Every tile is placed from the first neighbour that reaches it in the depth-first
// walk; a different order would place some tiles from other parents, and their
// centres would differ in the last bits.
void TestBoardFit::layout_visits_tiles_in_depth_first_order()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    RenderArea area;
    QVERIFY(Grow_at_default_radius(area, shape, tiles_count, tiling_size));

    QHash<const Tile*, QPointF> placed;
    // The walk starts from the centre tile at the radius that the real layout used.
    Place_recursively(area.center_tile, nullptr, 0, area.board_tile_radius, &placed);
    // Equal sizes show that the walk from the centre tile reaches every tile of the board.
    QCOMPARE(placed.size(), area.tiles.size());
    for (const Tile* tile : std::as_const(area.tiles)) {
        const QPointF expected = placed.value(tile);
        // The comparison is exact, not within a tolerance, so a tile placed from a different
        // parent fails.
        QVERIFY2(tile->center.x() == expected.x() && tile->center.y() == expected.y(),
                 qPrintable(QStringLiteral("tile %1").arg(tile->id)));
        // Every tile has had its coordinates assigned exactly once.
        QCOMPARE(tile->coordinates_assigned, 1);
    }
}

QUORBEL_TEST_MAIN(TestBoardFit)
#include "tst_board_fit.moc"
