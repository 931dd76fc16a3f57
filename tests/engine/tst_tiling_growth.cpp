// The growth of a board definition into a linked tiling: how many tiles each pair of
// limits gives, the order and places in which the first tiles are created, the
// invariants every grown tiling keeps, stopping a growth, and refused definitions.
#include <QtTest>

#include <QQueue>
#include <QSemaphore>

#include <algorithm>

#include "frontend/renderarea.h"
#include "tests/test_main.h"

namespace {

// Limits copied into the current board before a growth: shape is the side count (3, 4 or 6 in the
// rows here), tiles_count the count limit and tiling_size the ring or generation limit.
struct Definition {
    int shape;
    int tiles_count;
    int tiling_size;
};

// Besides the three limits, fixes the widget and board rectangles, so every growth here is laid
// out in the same 1000 x 700 and 700 x 700 areas.
void Set_definition(RenderArea& area, const Definition& definition)
{
    area.current_board->shape = definition.shape;
    area.current_board->tiles_count = definition.tiles_count;
    area.current_board->tiling_size = definition.tiling_size;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
}

// Looks only at a's first sides slots, so it answers for one direction. The callers rely on
// Verify_tiling_invariants for the link back.
bool Linked(const Tile* a, const Tile* b)
{
    for (int slot = 0; slot < a->sides; ++slot)
        if (a->neighbors[slot] == b)
            return true;
    return false;
}

// Pairs of tiles whose centres are one adjacent-centre distance apart but which are
// not linked to each other.
int Unlinked_adjacent_pairs(const RenderArea& area)
{
    // Measured on the layout itself: tile 1 is always a direct neighbour of the
    // centre. (The zoom-in that a game start begins changes board_tile_radius but not
    // the centres.)
    const double step = QLineF(area.tiles[0]->center, area.tiles[1]->center).length();
    // Each unordered pair is counted once, since j starts above i.
    int unlinked = 0;
    for (int i = 0; i < area.tiles.size(); ++i) {
        for (int j = i + 1; j < area.tiles.size(); ++j) {
            const Tile* a = area.tiles[i];
            const Tile* b = area.tiles[j];
            const double d = QLineF(a->center, b->center).length();
            // A pair counts as adjacent when its distance is within 1% of step. For example, a
            // step of 60 accepts 59.4 to 60.6.
            if (std::abs(d - step) < step * 0.01 && !Linked(a, b))
                ++unlinked;
        }
    }
    return unlinked;
}

}  // namespace

class TestTilingGrowth : public QObject {
    Q_OBJECT

private:
    // A failing QVERIFY returns from Grow only. The calling test goes on with whatever the area
    // holds.
    static void Grow(RenderArea& area, const Definition& definition)
    {
        Set_definition(area, definition);
        QVERIFY(area.Generate_tiling_and_player_pieces(false));
    }
    // Leaves a worker thread running. Callers must check QTest::currentTestFailed before they rely
    // on it.
    static void Start_animated_growth(RenderArea& area, QSemaphore* steps);
    static void Verify_tiling_invariants(const RenderArea& area);

private slots:
    void tile_counts_data();
    void tile_counts();
    // Reuses the tile-count rows. The expected column is never fetched by grown_tiling_invariants.
    void grown_tiling_invariants_data() { tile_counts_data(); }
    void grown_tiling_invariants();
    void first_expansion_of_the_centre_tile_data();
    void first_expansion_of_the_centre_tile();
    void unlinked_adjacent_pairs_data();
    void unlinked_adjacent_pairs();
    void growth_replaces_the_previous_tiling();
    void stop_request_keeps_the_tiling_grown_so_far();
    void document_reset_stops_an_animated_growth();
    void unknown_shape_is_refused_data();
    void unknown_shape_is_refused();
    void tile_count_above_the_bound_is_refused_data();
    void tile_count_above_the_bound_is_refused();
};

// Each row gives limits and the exact tile count. A ring limit n gives full rings, while a count
// limit may be passed by a few tiles, as the rows record.
void TestTilingGrowth::tile_counts_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<int>("expected");

    // Rings of hexagons hold 1 + 3n(n + 1) tiles: for n = 8 that is 1 + 3 * 8 * 9 = 217, and for n
    // = 10 it is 331.
    QTest::newRow("hex 1000/8, the default board, stops at ring 8") << 6 << 1000 << 8 << 217;
    QTest::newRow("hex 1000/10 stops at ring 10") << 6 << 1000 << 10 << 331;
    // Count limit 1000 ends with 1001 tiles, one over the limit.
    QTest::newRow("hex 1000/20 stops at the count limit") << 6 << 1000 << 20 << 1001;
    QTest::newRow("hex 60/8 stops at the count limit") << 6 << 60 << 8 << 61;
    // Square ring n spans 2n + 1 tiles a side: 17 * 17 = 289, 9 * 9 = 81 and 3 * 3 = 9.
    QTest::newRow("quad 1000/8 is a 17 x 17 square") << 4 << 1000 << 8 << 289;
    QTest::newRow("quad 1000/4 is a 9 x 9 square") << 4 << 1000 << 4 << 81;
    QTest::newRow("quad 1000/1 is a 3 x 3 square") << 4 << 1000 << 1 << 9;
    QTest::newRow("quad 60/8 stops at the count limit") << 4 << 60 << 8 << 61;
    // Triangles stop two tiles over a count limit of 1000 and a limit of 60.
    QTest::newRow("tri 1000/8 stops at the count limit") << 3 << 1000 << 8 << 1002;
    QTest::newRow("tri 1000/2 stops at generation 2") << 3 << 1000 << 2 << 87;
    QTest::newRow("tri 1000/1 stops at generation 1") << 3 << 1000 << 1 << 19;
    QTest::newRow("tri 60/8 stops at the count limit") << 3 << 60 << 8 << 62;
    // Either limit at zero yields only the centre, for each of the three shapes.
    for (int shape : {3, 4, 6}) {
        QTest::addRow("shape %d with generation limit 0 is the centre alone", shape)
            << shape << 1000 << 0 << 1;
        QTest::addRow("shape %d with count limit 0 is the centre alone", shape)
            << shape << 0 << 8 << 1;
    }
    // Even a count limit of 1 yields more than the centre: 3, 4 or 6 tiles depending on the shape.
    QTest::newRow("hex with count limit 1 closes one corner") << 6 << 1 << 8 << 3;
    QTest::newRow("quad with count limit 1 closes one corner") << 4 << 1 << 8 << 4;
    QTest::newRow("tri with count limit 1 closes one corner") << 3 << 1 << 8 << 6;
}

void TestTilingGrowth::tile_counts()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(int, expected);

    RenderArea area;
    Grow(area, {shape, tiles_count, tiling_size});
    QCOMPARE(area.tiles.size(), expected);
    // next_tile_id equal to the tile count means no id was handed out without a tile.
    QCOMPARE(area.next_tile_id, expected);
    // The centre is always the first tile in the list.
    QCOMPARE(area.center_tile, area.tiles.first());
    // A finished growth leaves the flags idle.
    QVERIFY(!area.tiling_busy);
    QVERIFY(area.tiling_stop);
}

// Per tile, checks four things. The id equals the list index. Slots from sides up to max_sides are
// null. Each non-null neighbour points back through the symmetric slot. Neighbouring triangles
// point opposite ways. A null slot below sides is allowed, as on the outer edge.
void TestTilingGrowth::Verify_tiling_invariants(const RenderArea& area)
{
    for (int i = 0; i < area.tiles.size(); ++i) {
        const Tile* tile = area.tiles[i];
        QCOMPARE(tile->id, i);
        // Runs over every slot up to max_sides, not just sides, so stray links in unused slots are
        // caught.
        for (int slot = 0; slot < Tile::max_sides; ++slot) {
            const Tile* neighbor = tile->neighbors[slot];
            if (slot >= tile->sides) {
                QVERIFY2(!neighbor, qPrintable(QStringLiteral("tile %1 slot %2").arg(i).arg(slot)));
                continue;
            }
            if (!neighbor)
                continue;
            // The link back is checked in the slot Get_symmetric_neighbor_index gives, not in any
            // slot of the neighbour.
            QVERIFY2(neighbor->neighbors[tile->Get_symmetric_neighbor_index(slot)] == tile,
                     qPrintable(QStringLiteral("tile %1 slot %2 is not linked back").arg(i).arg(slot)));
            // Only triangles carry the orientation rule; squares and hexagons skip it.
            if (tile->sides == SHAPE_TRI)
                QVERIFY2(neighbor->orientation != tile->orientation,
                         qPrintable(QStringLiteral("triangles %1 and %2 point the same way")
                                        .arg(i).arg(neighbor->id)));
        }
    }
}

void TestTilingGrowth::grown_tiling_invariants()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);

    RenderArea area;
    Grow(area, {shape, tiles_count, tiling_size});
    Verify_tiling_invariants(area);

    // No two tiles share a centre: distinct centres are at least one adjacent-centre
    // distance apart, far more than a pixel. Swept in x order, so only tiles less
    // than a pixel apart in x are compared.
    QList<const Tile*> by_x(area.tiles.cbegin(), area.tiles.cend());
    // Once sorted by x, the inner loop can stop at the first x gap of 1.0, since any later tile is
    // farther than a pixel away already.
    std::sort(by_x.begin(), by_x.end(),
              [](const Tile* a, const Tile* b) { return a->center.x() < b->center.x(); });
    for (int i = 0; i < by_x.size(); ++i)
        for (int j = i + 1; j < by_x.size() && by_x[j]->center.x() - by_x[i]->center.x() < 1.0; ++j)
            QVERIFY2(QLineF(by_x[i]->center, by_x[j]->center).length() > 1.0,
                     qPrintable(QStringLiteral("tiles %1 and %2 share a centre")
                                    .arg(by_x[i]->id)
                                    .arg(by_x[j]->id)));
}

// Describes the tiles one expansion of a lone centre creates, in creation order. Positions need
// only match within 1e-3, so rounded entries suffice.
void TestTilingGrowth::first_expansion_of_the_centre_tile_data()
{
    QTest::addColumn<int>("shape");
    // Tile ids 1, 2, ...: position in units of the adjacent-centre distance, y down.
    QTest::addColumn<QList<QPointF>>("positions");
    // One orientation per created tile, in the same order.
    QTest::addColumn<QList<int>>("orientations");
    // Ids left in the queue after the expansion, front first.
    QTest::addColumn<QList<int>>("queued");

    // Six tiles, every one queued.
    QTest::newRow("hexagon: id k + 1 in the centre's slot k")
        << 6
        << QList<QPointF>{{0.5, -0.866}, {1, 0}, {0.5, 0.866}, {-0.5, 0.866}, {-1, 0},
                          {-0.5, -0.866}}
        << QList<int>{1, 1, 1, 1, 1, 1} << QList<int>{1, 2, 3, 4, 5, 6};
    // Eight tiles around a square, every one queued.
    QTest::newRow("square: side neighbours flip the orientation, diagonal ones keep it")
        << 4
        << QList<QPointF>{{0, -1}, {1, 0}, {1, -1}, {0, 1}, {1, 1}, {-1, 0}, {-1, 1}, {-1, -1}}
        << QList<int>{1, 1, 0, 1, 0, 1, 0, 0} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // Twelve tiles share a corner with the centre, but only six of them enter the queue.
    QTest::newRow("triangle: the six tiles around each corner, only some queued")
        << 3
        << QList<QPointF>{{0.866, -0.5}, {0, 1},       {1.732, 0},    {0.866, 1.5},
                          {1.732, 1},    {-0.866, -0.5}, {-0.866, 1.5}, {-1.732, 0},
                          {-1.732, 1},   {-0.866, -1.5}, {0.866, -1.5}, {0, -2}}
        << QList<int>{1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1} << QList<int>{1, 2, 5, 6, 9, 12};
}

// Expands a centre tile by hand, outside RenderArea, and lays it out. It then compares ids,
// positions, orientations and the queue with the row.
void TestTilingGrowth::first_expansion_of_the_centre_tile()
{
    QFETCH(int, shape);
    QFETCH(QList<QPointF>, positions);
    QFETCH(QList<int>, orientations);
    QFETCH(QList<int>, queued);

    // Limits large enough that the first expansion is not cut short.
    BoardPiecesSpec definition;
    definition.shape = shape;
    definition.tiles_count = 1000;
    definition.tiling_size = 8;
    // The centre must end with id 0 for the dense-id check below.
    auto* centre = new Tile(shape, 0);
    QList<Tile*> tiles{centre};
    QQueue<Tile*> queue;
    int next_id = 1;
    // The call fills tiles and queue and advances next_id. Under these limits its result is
    // expected to be true.
    const bool complete = centre->Create_and_queue_tile_neighbors(&definition, &next_id, &queue,
                                                                  &tiles);

    // Any radius works: positions are divided by unit, so the row values are radius-free.
    const float radius = 60.0f;
    // Lays out from the centre with no parent. unit below uses the same radius and final argument,
    // so both share one scale.
    centre->Assign_tiling_tile_coordinates(centre, nullptr, 0, radius, 0.0f);
    const double unit = centre->Get_distance_between_adjacent_tiles(radius, 0.0f);

    QList<int> queued_ids;
    for (const Tile* tile : std::as_const(queue))
        queued_ids.append(tile->id);
    // The centre is not counted.
    const int created = tiles.size() - 1;
    QList<QPointF> found_positions;
    QList<int> found_orientations;
    for (int i = 1; i < tiles.size(); ++i) {
        found_positions.append(tiles[i]->center / unit);
        found_orientations.append(tiles[i]->orientation);
    }
    // Ids must equal list positions, with the centre at 0.
    const bool ids_dense = [&] {
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i]->id != i)
                return false;
        return true;
    }();
    // Only hexagons check the slot order. For other shapes the short-circuit makes this true.
    const bool centre_slots_in_order =
        shape != SHAPE_HEX || [&] {
            for (int k = 0; k < 6; ++k)
                if (centre->neighbors[k] != tiles.value(k + 1))
                    return false;
            return true;
        }();
    // Every result is gathered before the tiles are freed. A failing check then returns with
    // nothing left to delete.
    qDeleteAll(tiles);

    QVERIFY(complete);
    // next_id advances once per created tile, ending one past the last id.
    QCOMPARE(next_id, created + 1);
    QVERIFY(ids_dense);
    QVERIFY(centre_slots_in_order);
    QCOMPARE(created, positions.size());
    for (int i = 0; i < created; ++i) {
        const QPointF d = found_positions[i] - positions[i];
        QVERIFY2(std::abs(d.x()) < 1e-3 && std::abs(d.y()) < 1e-3,
                 qPrintable(QStringLiteral("tile %1 at (%2, %3)")
                                .arg(i + 1)
                                .arg(found_positions[i].x())
                                .arg(found_positions[i].y())));
    }
    QCOMPARE(found_orientations, orientations);
    // Compares the whole queue, so both order and membership count.
    QCOMPARE(queued_ids, queued);
}

// Counts pairs whose centres are one step apart but which are not linked.
void TestTilingGrowth::unlinked_adjacent_pairs_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<int>("expected");
    QTest::newRow("the default board is fully linked") << 6 << 1000 << 8 << 0;
    // The count limit stops growth with one pair of neighbours never linked.
    QTest::newRow("hex 60/8 leaves one pair of outer tiles unlinked") << 6 << 60 << 8 << 1;
}

void TestTilingGrowth::unlinked_adjacent_pairs()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(int, expected);
    RenderArea area;
    Grow(area, {shape, tiles_count, tiling_size});
    QCOMPARE(Unlinked_adjacent_pairs(area), expected);
}

// A second growth of another shape replaces the first rather than adding to it.
void TestTilingGrowth::growth_replaces_the_previous_tiling()
{
    RenderArea area;
    Grow(area, {3, 1000, 8});
    QCOMPARE(area.tiles.size(), 1002);
    // 1002 triangles give way to the 9 squares of ring 1.
    Grow(area, {4, 1000, 1});
    QCOMPARE(area.tiles.size(), 9);
    // Id 0 with four sides shows the centre is a new square, not a kept triangle.
    QCOMPARE(area.center_tile->id, 0);
    QCOMPARE(area.center_tile->sides, 4);
    Verify_tiling_invariants(area);
}

// Starts the switched-off animated growth on a board far too large to finish while
// the test watches (the worker lays out every tile before each expansion), and
// returns once the worker has expanded a few tiles.
void TestTilingGrowth::Start_animated_growth(RenderArea& area, QSemaphore* steps)
{
    // The count sits at the allowed bound and 1000 rings, so neither limit stops the growth during
    // the test.
    Set_definition(area, {6, RenderArea::max_growth_tiles, 1000});
    // Counted in the worker itself: the queued slot in the GUI thread never runs here,
    // since the test does not spin the event loop while the worker grows.
    connect(&area.tiling_thread, &Thread::Begin_game_signal, &area.tiling_thread,
            [steps] { steps->release(); }, Qt::DirectConnection);
    // true asks for the animated growth on the worker thread.
    QVERIFY(area.Generate_tiling_and_player_pieces(true));
    // A construction timer exists once an animated growth has started.
    QVERIFY(area.construction_timer);
    // Waits up to 30 s for four Begin_game_signal emissions from the worker.
    QVERIFY(steps->tryAcquire(4, 30000));
    QVERIFY(area.tiling_thread.isRunning());
}

// Stops a growth part-way and checks that the partial tiling is kept and consistent, with no later
// stage run.
void TestTilingGrowth::stop_request_keeps_the_tiling_grown_so_far()
{
    QSemaphore steps;  // outlives the area, whose worker releases it
    RenderArea area;
    Start_animated_growth(area, &steps);
    // A failure inside Start_animated_growth returned from that helper only, so the test ends
    // here.
    if (QTest::currentTestFailed())
        return;

    // Returns with the worker no longer running.
    area.Stop_tiling_thread();

    QVERIFY(!area.tiling_thread.isRunning());
    QVERIFY(!area.tiling_busy);
    QVERIFY(area.tiling_stop);
    QVERIFY(!area.animating_construction);
    QVERIFY(!area.construction_step_done);
    // More than the centre and fewer than the bound, so the stop came mid-growth.
    QVERIFY(area.tiles.size() > 1);
    QVERIFY(area.tiles.size() < RenderArea::max_growth_tiles);
    // Even a cut-short growth hands out ids without gaps.
    QCOMPARE(area.tiles.size(), area.next_tile_id);
    Verify_tiling_invariants(area);
    // None of the steps after growth ran: no fit, no index, no pieces, no game.
    QVERIFY(!area.partition_tree);
    QVERIFY(area.pieces.isEmpty());
    QCOMPARE(area.game_state, int(GAME_NONE));
}

// A document reset during an animated growth stops the worker and clears the tiling, timer, index
// and game.
void TestTilingGrowth::document_reset_stops_an_animated_growth()
{
    QSemaphore steps;  // outlives the area, whose worker releases it
    RenderArea area;
    Start_animated_growth(area, &steps);
    if (QTest::currentTestFailed())
        return;

    // Works while the worker is still growing.
    area.Delete_document();

    QVERIFY(!area.tiling_thread.isRunning());
    QVERIFY(!area.tiling_busy);
    QVERIFY(area.tiling_stop);
    QVERIFY(!area.animating_construction);
    QVERIFY(area.tiles.isEmpty());
    QVERIFY(!area.center_tile);
    QVERIFY(!area.construction_timer);
    QVERIFY(!area.partition_tree);
    QCOMPARE(area.game_state, int(GAME_NONE));

    // The document grows again normally afterwards.
    Grow(area, {6, 1000, 8});
    // 217 is the full hex board of eight rings, as in the tile-count rows.
    QCOMPARE(area.tiles.size(), 217);
}

// Every shape other than 3, 4 and 6 is refused; these rows include zero and a negative value.
void TestTilingGrowth::unknown_shape_is_refused_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("shape 5") << 5;
    QTest::newRow("shape 0") << 0;
    QTest::newRow("shape -1") << -1;
    QTest::newRow("shape 8") << 8;
}

// A definition read from a file may name any shape; no game may start on it.
void TestTilingGrowth::unknown_shape_is_refused()
{
    QFETCH(int, shape);
    RenderArea area;
    // Grows a valid board first, so the refusal must also clear the previous tiling.
    Grow(area, {6, 1000, 8});

    Set_definition(area, {shape, 1000, 8});
    // The warning must name the shape. QTest::ignoreMessage also fails the test if that warning
    // never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("tile shape %1;").arg(shape)));
    // false means refused; the checks after it show nothing is left behind.
    QVERIFY(!area.Generate_tiling_and_player_pieces(false));
    QVERIFY(!area.center_tile);
    QVERIFY(area.tiles.isEmpty());
    QVERIFY(!area.partition_tree);
    QVERIFY(area.pieces.isEmpty());
    QCOMPARE(area.game_state, int(GAME_NONE));
    QVERIFY(!area.tiling_busy);
}

// Compares tiles_count against RenderArea::max_growth_tiles before any growth.
void TestTilingGrowth::tile_count_above_the_bound_is_refused_data()
{
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("expected");
    // A count far over the bound, still within int, is refused before any tile exists.
    QTest::newRow("2,000,000,000 tiles in 1,000,000 rings is refused at once")
        << 2000000000 << 1000000 << false << 0;
    // The bound is exclusive on the refused side: one over it fails.
    QTest::newRow("one tile above the bound is refused")
        << RenderArea::max_growth_tiles + 1 << 8 << false << 0;
    // At the bound the count is accepted, and eight rings still stop it at 217.
    QTest::newRow("a count at the bound is accepted; the rings still limit it")
        << RenderArea::max_growth_tiles << 8 << true << 217;
}

void TestTilingGrowth::tile_count_above_the_bound_is_refused()
{
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(bool, accepted);
    QFETCH(int, expected);
    RenderArea area;
    Set_definition(area, {6, tiles_count, tiling_size});
    // Only refused rows expect the warning, which names both the count and the bound.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("asks for %1 tiles; at most %2")
                                                    .arg(tiles_count)
                                                    .arg(RenderArea::max_growth_tiles)));
    QCOMPARE(area.Generate_tiling_and_player_pieces(false), accepted);
    QCOMPARE(area.tiles.size(), expected);
    // A refused definition leaves no centre tile; an accepted one always has one.
    QCOMPARE(area.center_tile != nullptr, accepted);
}

QUORBEL_TEST_MAIN(TestTilingGrowth)
#include "tst_tiling_growth.moc"
