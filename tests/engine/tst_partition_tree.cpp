// The quadtree over the board tiles: its bounds and shape, and the tile it finds
// under a point, which must be the one a scan of every tile finds.
#include <QtTest>

#include <QRandomGenerator>

#include <algorithm>

#include "frontend/renderarea.h"
#include "tests/test_main.h"

namespace {

// Generates the board inside a 1000 x 700 widget with a 700 x 700 board rect, then swaps in the
// wanted board rect and resizes, so the tile radius the tests read follows `board`. It returns
// false only when generation fails; the tests wrap it in QVERIFY.
bool Grow_and_fit(RenderArea& area, int shape, int tiles_count, int tiling_size, QRect board)
{
    area.current_board->shape = shape;
    area.current_board->tiles_count = tiles_count;
    area.current_board->tiling_size = tiling_size;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    if (!area.Generate_tiling_and_player_pieces(false))
        return false;
    // Fit explicitly: the zoom-in that a game start begins shrinks the radius.
    area.board_rect = board;
    area.Resize_board();
    return true;
}

// Totals gathered by Measure. lists_in_id_order stays true only while the tile list of every node,
// inner nodes as well as leaves, is sorted by ascending id.
struct TreeShape {
    int nodes = 0;
    int leaves = 0;
    int levels = 0;
    int most_tiles_in_a_leaf = 0;
    bool lists_in_id_order = true;
};

// Walks the tree depth first with an explicit stack of (node, level) pairs, the root at level 1,
// so levels ends as the depth of the deepest node. Null children are skipped, and only leaves feed
// most_tiles_in_a_leaf.
TreeShape Measure(const TilingPartitionTree* root)
{
    TreeShape shape;
    QList<QPair<const TilingPartitionTree*, int>> stack{{root, 1}};
    while (!stack.isEmpty()) {
        const auto [node, level] = stack.takeLast();
        ++shape.nodes;
        shape.levels = std::max(shape.levels, level);
        shape.lists_in_id_order =
            shape.lists_in_id_order
            && std::is_sorted(node->tiles.cbegin(), node->tiles.cend(),
                              [](const Tile* a, const Tile* b) { return a->id < b->id; });
        // A leaf's children are never pushed, so only the leaf flag decides where the walk stops.
        if (node->leaf) {
            ++shape.leaves;
            shape.most_tiles_in_a_leaf = std::max(shape.most_tiles_in_a_leaf, int(node->tiles.size()));
            continue;
        }
        for (const TilingPartitionTree* child : node->children)
            if (child)
                stack.append({child, level + 1});
    }
    return shape;
}

// The search starts from a best distance of 9999 and id -1 and only lowers them, so a point out of
// every tile's reach gives back exactly these two values, which later tests compare against.
int Index_search(const RenderArea& area, QPoint point, float* distance = nullptr)
{
    float best_distance = 9999.0f;
    int best_id = -1;
    area.Get_tile_nearest_mouse_using_partition_tree(point, area.partition_tree, &best_distance,
                                                     &best_id);
    if (distance)
        *distance = best_distance;
    return best_id;
}

// Two tiles within reach at exactly the same distance: the index and the scan may
// then rightly choose different ones.
bool Equally_near_to_two_tiles(const RenderArea& area, QPoint point)
{
    // Only tiles within board_tile_radius count, as in both searches. at_best resets to 1 on each
    // strictly smaller distance and grows on an exact float tie, so a true result means at least
    // two tiles share the smallest distance.
    float best = 1e30f;
    int at_best = 0;
    for (const Tile* tile : std::as_const(area.tiles)) {
        const float d = float(QLineF(tile->center, QPointF(point)).length());
        if (d > area.board_tile_radius)
            continue;
        if (d < best) {
            best = d;
            at_best = 1;
        } else if (d == best) {
            ++at_best;
        }
    }
    return at_best > 1;
}

}  // namespace

class TestPartitionTree : public QObject {
    Q_OBJECT

private slots:
    void default_board_at_radius_60();
    void index_agrees_with_a_scan_data();
    void index_agrees_with_a_scan();
    void every_tile_is_found_at_its_centre();
    void point_out_of_reach_finds_nothing();
    void equally_near_tiles_in_one_leaf_give_the_lower_id();
    void index_over_no_tiles_is_one_empty_leaf();
    void rebuilding_replaces_the_whole_index();
};

void TestPartitionTree::default_board_at_radius_60()
{
    RenderArea area;
    QVERIFY(Grow_and_fit(area, 6, 1000, 8, QRect(0, 0, 2000, 2000)));
    // The root bounds and counts below hold for this board at radius 60.
    QCOMPARE(area.board_tile_radius, 60.0f);
    const TilingPartitionTree* root = area.partition_tree;
    QVERIFY(root);
    QCOMPARE(root->left, -891);
    QCOMPARE(root->top, -780);
    QCOMPARE(root->right, 891);
    QCOMPARE(root->bottom, 780);
    QCOMPARE(root->depth, 1);
    QVERIFY(!root->leaf);
    for (const TilingPartitionTree* child : root->children) {
        QVERIFY(child);
        QCOMPARE(child->depth, 1);
    }
    // The root lists every tile, in the same order as the area's own list.
    QCOMPARE(root->tiles, area.tiles);

    const TreeShape shape = Measure(root);
    // 341 nodes is 1 + 4 + 16 + 64 + 256, a complete quadtree over five levels whose 256 leaves
    // hold at most three tiles each.
    QCOMPARE(shape.nodes, 341);
    QCOMPARE(shape.leaves, 256);
    QCOMPARE(shape.most_tiles_in_a_leaf, 3);
    QCOMPARE(shape.levels, 5);
    QVERIFY(shape.lists_in_id_order);
}

void TestPartitionTree::index_agrees_with_a_scan_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<QRect>("board");
    QTest::addColumn<quint32>("seed");
    // Each row has its own seed, so the rows sample different points while each run repeats the
    // same points.
    QTest::newRow("hex, the default board at 60") << 6 << 1000 << 8 << QRect(0, 0, 2000, 2000) << 1u;
    QTest::newRow("hex, the default board fitted to 800 x 600")
        << 6 << 1000 << 8 << QRect(0, 0, 800, 600) << 2u;
    QTest::newRow("hex 1000/20 fitted to 800 x 600") << 6 << 1000 << 20 << QRect(0, 0, 800, 600) << 3u;
    QTest::newRow("hex 60/8 at 60") << 6 << 60 << 8 << QRect(0, 0, 2000, 2000) << 4u;
    QTest::newRow("quad, the 17 x 17 square fitted to 800 x 600")
        << 4 << 1000 << 8 << QRect(0, 0, 800, 600) << 5u;
    QTest::newRow("quad 60/8 at 60") << 4 << 60 << 8 << QRect(0, 0, 2000, 2000) << 6u;
    QTest::newRow("tri 1002 at the minimum radius") << 3 << 1000 << 8 << QRect(0, 0, 400, 400) << 7u;
    QTest::newRow("tri 1000/2 at 60") << 3 << 1000 << 2 << QRect(0, 0, 2000, 2000) << 8u;
}

void TestPartitionTree::index_agrees_with_a_scan()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(QRect, board);
    QFETCH(quint32, seed);
    RenderArea area;
    QVERIFY(Grow_and_fit(area, shape, tiles_count, tiling_size, board));
    const TilingPartitionTree* root = area.partition_tree;

    QRandomGenerator random(seed);
    int compared = 0;
    int hits = 0;
    // Points cover the root's bounds with the right and bottom edges included, since bounded
    // excludes its upper limit; hence the + 1.
    for (int i = 0; i < 4000; ++i) {
        const QPoint point(random.bounded(root->left, root->right + 1),
                           random.bounded(root->top, root->bottom + 1));
        // On a tie either tile is a right answer, so such points are left out of the comparison.
        if (Equally_near_to_two_tiles(area, point))
            continue;
        const Tile* scanned = area.Get_tile_nearest_mouse(point);
        const int expected = scanned ? scanned->id : -1;
        // The index is searched a second time only to build the failure text.
        QVERIFY2(Index_search(area, point) == expected,
                 qPrintable(QStringLiteral("(%1, %2): index %3, scan %4")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(Index_search(area, point))
                                .arg(expected)));
        ++compared;
        hits += expected >= 0;
    }
    // At most 100 of the 4000 points may be ties, and more than half of those compared must hit a
    // tile, so the rows cannot pass on misses alone.
    QVERIFY(compared > 3900);
    QVERIFY(hits > compared / 2);
}

void TestPartitionTree::every_tile_is_found_at_its_centre()
{
    RenderArea area;
    QVERIFY(Grow_and_fit(area, 3, 1000, 8, QRect(0, 0, 800, 600)));
    QCOMPARE(Index_search(area, QPoint(0, 0)), 0);
    for (const Tile* tile : std::as_const(area.tiles))
        QCOMPARE(Index_search(area, tile->center.toPoint()), tile->id);
}

void TestPartitionTree::point_out_of_reach_finds_nothing()
{
    RenderArea area;
    QVERIFY(Grow_and_fit(area, 6, 1000, 8, QRect(0, 0, 800, 600)));
    float distance = 0.0f;
    QCOMPARE(Index_search(area, QPoint(5000, 5000), &distance), -1);
    QCOMPARE(distance, 9999.0f);
    const TilingPartitionTree* root = area.partition_tree;
    // The root's corner lies beyond every tile's reach; both the index and the scan return nothing
    // there.
    QCOMPARE(Index_search(area, QPoint(root->left, root->top), &distance), -1);
    QCOMPARE(distance, 9999.0f);
    QVERIFY(!area.Get_tile_nearest_mouse(QPoint(root->left, root->top)));
}

// Within a leaf the tiles are searched in id order and the first of equals is kept.
void TestPartitionTree::equally_near_tiles_in_one_leaf_give_the_lower_id()
{
    RenderArea area;
    // Two hand-made tiles: first at (10, 0) with id 0, second at the origin with id 1. The point
    // (5, 0) is 5 from each, so the lower id, 0, is kept; (4, 0) is 4 from second and 6 from
    // first, so id 1 wins.
    auto* first = new Tile(6, 0);
    first->id = 0;
    first->center = QPointF(10, 0);
    auto* second = new Tile(6, 1);
    second->id = 1;
    second->center = QPointF(0, 0);
    area.tiles = {first, second};  // freed by the area's document reset
    // Truncated bounds make the root 40 high, lower than two radii: a single leaf.
    area.board_tile_radius = 20.5f;
    area.Build_entire_tiling_partition_tree();
    QVERIFY(area.partition_tree->leaf);

    float distance = 0.0f;
    QCOMPARE(Index_search(area, QPoint(5, 0), &distance), 0);
    QCOMPARE(distance, 5.0f);
    // The scan breaks the same tie the same way.
    QCOMPARE(area.Get_tile_nearest_mouse(QPoint(5, 0)), first);
    QCOMPARE(Index_search(area, QPoint(4, 0)), 1);
}

void TestPartitionTree::index_over_no_tiles_is_one_empty_leaf()
{
    RenderArea area;
    QVERIFY(area.tiles.isEmpty());
    // With no tiles the build still makes a root: a leaf with no tiles and no children.
    area.Build_entire_tiling_partition_tree();
    const TilingPartitionTree* root = area.partition_tree;
    QVERIFY(root);
    QVERIFY(root->leaf);
    QVERIFY(root->tiles.isEmpty());
    for (const TilingPartitionTree* child : root->children)
        QVERIFY(!child);
    float distance = 0.0f;
    QCOMPARE(Index_search(area, QPoint(0, 0), &distance), -1);
    QCOMPARE(distance, 9999.0f);
}

// The sanitizer run checks that no node of an earlier index stays allocated.
void TestPartitionTree::rebuilding_replaces_the_whole_index()
{
    RenderArea area;
    QVERIFY(Grow_and_fit(area, 6, 1000, 8, QRect(0, 0, 2000, 2000)));
    // Fifty rebuilds each give the same 341 nodes, so a rebuild never adds to the earlier tree.
    for (int i = 0; i < 50; ++i) {
        area.Build_entire_tiling_partition_tree();
        QCOMPARE(Measure(area.partition_tree).nodes, 341);
    }
    TilingPartitionTree* root = area.partition_tree;
    // The fields of root are read after this call, which relies on the call clearing the node's
    // list and children without freeing the node; Delete_document then leaves partition_tree null.
    area.Delete_tiling_partition_tree(root);
    QVERIFY(root->tiles.isEmpty());
    for (const TilingPartitionTree* child : root->children)
        QVERIFY(!child);
    area.Delete_document();
    QVERIFY(!area.partition_tree);
}

QUORBEL_TEST_MAIN(TestPartitionTree)
#include "tst_partition_tree.moc"
