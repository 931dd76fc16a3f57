// Distances and step counts to the centre tile, the tiles the two limits omit, the
// precedence of the four id lists, the designer's toggle, and the perimeter test.
#include <QtTest>

#include <algorithm>
#include <functional>

#include "frontend/renderarea.h"
#include "tests/test_main.h"

namespace {

// Three of the four id lists of a board spec. The fourth, the omitted ids, is filled from the
// limits during growth.
struct Lists {
    QList<int> neutral;
    QList<int> restored;
    QList<int> removed;
};

// Grows a board; the omission limits and the lists are set on the working copy first.
bool Grow(RenderArea& area, int shape, int tiles_count, int tiling_size, int max_steps = 0,
          float max_distance = 0.0f, const Lists& lists = {})
{
    // The area's working board spec is edited in place before the tiling is regenerated from it.
    BoardPiecesSpec* board = area.current_board;
    board->shape = shape;
    board->tiles_count = tiles_count;
    board->tiling_size = tiling_size;
    // A limit of 0 is off, as the row with both limits at 0 shows. The step limit keeps only tiles
    // with fewer steps than the limit.
    board->tiles_omit_max_steps = max_steps;
    board->tiles_omit_max_distance = max_distance;
    board->neutral_tile_ids = lists.neutral;
    board->restored_tile_ids = lists.restored;
    board->removed_tile_ids = lists.removed;
    // Fixed widget and board rectangles make every test grow its board on the same area.
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    return area.Generate_tiling_and_player_pieces(false);
}

int Kept_tiles(const RenderArea& area)
{
    // Every tile not in the omitted state counts as kept, neutral tiles included.
    return int(std::count_if(area.tiles.cbegin(), area.tiles.cend(),
                             [](const Tile* tile) { return tile->state != TILE_OMITTED; }));
}

QList<int> Ids(const QList<Tile*>& tiles)
{
    QList<int> ids;
    for (const Tile* tile : tiles)
        ids.append(tile->id);
    return ids;
}

}  // namespace

class TestTileStates : public QObject {
    Q_OBJECT

private slots:
    void distance_and_steps_of_one_tile_data();
    void distance_and_steps_of_one_tile();
    void hexagon_steps_equal_the_ring_data();
    void hexagon_steps_equal_the_ring();
    void square_steps_are_row_and_column_moves();
    void walk_that_cannot_reach_the_centre_stops_at_100();
    void board_pass_counts_as_the_walk_of_each_tile_data();
    void board_pass_counts_as_the_walk_of_each_tile();
    void board_pass_on_cycles_and_dead_ends();
    void omission_counts_data();
    void omission_counts();
    void list_precedence_data();
    void list_precedence();
    void toggle_round_trip_data();
    void toggle_round_trip();
    void toggle_leaves_an_owned_tile_alone();
    void perimeter_data();
    void perimeter();
    void set_border_neutral();
    void empty_tiling_has_an_all_neutral_perimeter();
};

void TestTileStates::distance_and_steps_of_one_tile_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("id");
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("steps");
    // radius uses the same factors as the adjacent-centre distance at unit circumradius: a
    // ring-one hexagon is at 1.73206, a square beside the centre at 1.41422 and an adjacent
    // triangle at 1.
    QTest::newRow("the centre tile") << 6 << 0 << 0.0f << 0;
    QTest::newRow("a tile of the first hexagon ring") << 6 << 1 << 1.73206f << 1;
    QTest::newRow("a square beside the centre") << 4 << 1 << 1.41422f << 1;
    // Id 3 is diagonal: it lies 1.41422 × √2 ≈ 2 away, and two side-to-side moves reach the
    // centre.
    QTest::newRow("a square diagonal to the centre") << 4 << 3 << 2.0f << 2;
    QTest::newRow("a triangle beside the centre") << 3 << 1 << 1.0f << 1;
}

void TestTileStates::distance_and_steps_of_one_tile()
{
    QFETCH(int, shape);
    QFETCH(int, id);
    QFETCH(float, radius);
    QFETCH(int, steps);
    RenderArea area;
    QVERIFY(Grow(area, shape, 1000, 8));
    const Tile* tile = area.tiles[id];
    QVERIFY2(std::abs(tile->radius - radius) <= 0.00002f, qPrintable(QString::number(tile->radius)));
    QCOMPARE(tile->steps_to_center, steps);
}

void TestTileStates::hexagon_steps_equal_the_ring_data()
{
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    // Eight full rings of hexagons hold 1 + 3 × 8 × 9 = 217 tiles, well under the 1000-tile count.
    QTest::newRow("the default board, 8 full rings") << 1000 << 8;
    // With 20 rings, the 1000-tile count stops growth part way through a ring.
    QTest::newRow("hex 1000/20, the last ring cut by the count limit") << 1000 << 20;
}

// A hexagon's generation is its ring number.
void TestTileStates::hexagon_steps_equal_the_ring()
{
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    RenderArea area;
    QVERIFY(Grow(area, 6, tiles_count, tiling_size));
    // Every tile is checked, so the tiles of a partial ring must also get their ring number as
    // step count.
    for (const Tile* tile : std::as_const(area.tiles))
        QCOMPARE(tile->steps_to_center, tile->generation);
}

void TestTileStates::square_steps_are_row_and_column_moves()
{
    RenderArea area;
    QVERIFY(Grow(area, 4, 1000, 8));
    // The check places tile 0 at the origin and tile 1 beside it, so their distance is one grid
    // step.
    const double step = QLineF(area.tiles[0]->center, area.tiles[1]->center).length();
    bool two_right_one_down_seen = false;
    for (const Tile* tile : std::as_const(area.tiles)) {
        const int column = qRound(tile->center.x() / step);
        const int row = qRound(tile->center.y() / step);
        // The steps equal the row-and-column distance |column| + |row|.
        QCOMPARE(tile->steps_to_center, std::abs(column) + std::abs(row));
        if (column == 2 && row == 1) {
            QCOMPARE(tile->steps_to_center, 3);
            two_right_one_down_seen = true;
        }
    }
    // This guards against a board too small to contain the square at (2, 1).
    QVERIFY(two_right_one_down_seen);
}

// Two tiles that only see each other: the descent goes back and forth between them.
void TestTileStates::walk_that_cannot_reach_the_centre_stops_at_100()
{
    Tile centre(6, 0);
    Tile a(6, 1);
    Tile b(6, 0);
    Tile alone(6, 1);
    a.neighbors[1] = &b;
    b.neighbors[4] = &a;
    a.center = QPointF(100, 0);
    b.center = QPointF(200, 0);
    alone.center = QPointF(0, 300);

    // a's only neighbour is b, and b's only neighbour is a, so the walk alternates between them
    // until its cap of 100 steps. The radius is the distance alone: 100 / 50 = 2.
    a.Calculate_radii_and_steps_to_center_tile(&centre, 50.0f);
    QCOMPARE(a.steps_to_center, 100);
    QCOMPARE(a.radius, 2.0f);
    // Without any neighbour the walk ends at once.
    alone.Calculate_radii_and_steps_to_center_tile(&centre, 50.0f);
    QCOMPARE(alone.steps_to_center, 0);
    // 300 / 50 = 6. The radius depends on the distance and not on the walk.
    QCOMPARE(alone.radius, 6.0f);
}

void TestTileStates::board_pass_counts_as_the_walk_of_each_tile_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::newRow("hex 1000/20") << 6 << 1000 << 20;
    QTest::newRow("hex 60/8 with an unlinked pair") << 6 << 60 << 8;
    QTest::newRow("quad 1000/8") << 4 << 1000 << 8;
    QTest::newRow("quad 60/8") << 4 << 60 << 8;
    QTest::newRow("tri 1000/8") << 3 << 1000 << 8;
    QTest::newRow("tri 60/8") << 3 << 60 << 8;
}

// The whole-board pass gives every tile the count its own walk gives.
void TestTileStates::board_pass_counts_as_the_walk_of_each_tile()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    RenderArea area;
    QVERIFY(Grow(area, shape, tiles_count, tiling_size));
    // Radii use a scale of 7.5. The whole-board pass runs first; then each tile's own walk is
    // redone and must give the same steps and a bit-identical radius.
    area.Calculate_radii_and_steps_to_center_tile(7.5f);
    for (Tile* tile : std::as_const(area.tiles)) {
        const int steps = tile->steps_to_center;
        const float radius = tile->radius;
        tile->Calculate_radii_and_steps_to_center_tile(area.center_tile, 7.5f);
        QCOMPARE(steps, tile->steps_to_center);
        QVERIFY(radius == tile->radius);
    }
}

// Hand-made tiles: 1 and 2 only see each other, 3 leads into them, 4 has no
// neighbour, 5 has only 4, and 6 is beside the centre.
void TestTileStates::board_pass_on_cycles_and_dead_ends()
{
    RenderArea area;
    QList<Tile*> made;
    for (int id = 0; id < 7; ++id) {
        // Orientations alternate 0 and 1 with the ids. The link lambda below uses the hexagon's
        // opposite slot, (slot + 3) % 6.
        auto* tile = new Tile(6, id % 2);
        tile->id = id;
        made.append(tile);
    }
    area.tiles = made;  // freed by the area's document reset
    area.center_tile = made[0];
    const QPointF centres[7] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {0, 300}, {0, 400}, {0, -50}};
    for (int id = 0; id < 7; ++id)
        made[id]->center = centres[id];
    auto link = [&](int a, int slot, int b) {
        made[a]->neighbors[slot] = made[b];
        made[b]->neighbors[(slot + 3) % 6] = made[a];
    };
    link(1, 1, 2);
    link(2, 1, 3);
    link(6, 2, 0);
    made[5]->neighbors[5] = made[4];  // one way: 4 itself has no neighbour

    area.Calculate_radii_and_steps_to_center_tile(50.0f);
    // Tiles 1, 2 and 3 never reach tile 0 and hit the cap of 100. Tile 4 has no neighbour and
    // stays at 0. Tile 5 steps once to 4 and stops. Tile 6 is linked to the centre.
    const int expected[7] = {0, 100, 100, 100, 0, 1, 1};
    for (int id = 0; id < 7; ++id) {
        QCOMPARE(made[id]->steps_to_center, expected[id]);
        made[id]->Calculate_radii_and_steps_to_center_tile(made[0], 50.0f);
        QCOMPARE(made[id]->steps_to_center, expected[id]);
    }
    // Tile 5 at (0, 400) gets radius 400 / 50 = 8, though its walk ends at tile 4.
    QCOMPARE(made[5]->radius, 8.0f);
}

void TestTileStates::omission_counts_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<int>("max_steps");
    QTest::addColumn<float>("max_distance");
    QTest::addColumn<int>("kept");
    // Hexagon rings 0 to 2 hold 1 + 6 + 12 = 19 tiles, and rings 0 to 4 hold 19 + 18 + 24 = 61.
    // Squares within two moves of the centre number 1 + 4 + 8 = 13.
    QTest::newRow("default board, steps below 3 keep rings 0 to 2") << 6 << 8 << 3 << 0.0f << 19;
    QTest::newRow("default board, steps below 5 keep rings 0 to 4") << 6 << 8 << 5 << 0.0f << 61;
    QTest::newRow("17 x 17 square, steps below 3") << 4 << 8 << 3 << 0.0f << 13;
    // In circumradii, the ring-3 corners lie at 3 × 1.73206 ≈ 5.196, beyond 5.0, while the other
    // ring-3 tiles lie near 4.58. That keeps 19 + 12 = 31 tiles.
    QTest::newRow("default board, distance below 5.0 keeps the non-corner tiles of ring 3")
        << 6 << 8 << 0 << 5.0f << 31;
    // The ring-4 corners, at 4 × 1.73206 ≈ 6.93, fall inside 7.0. The nearest ring-5 tiles, near
    // 7.55, fall outside it.
    QTest::newRow("default board, distance below 7.0 keeps rings 0 to 4")
        << 6 << 8 << 0 << 7.0f << 61;
    QTest::newRow("both limits 0 omit nothing") << 6 << 8 << 0 << 0.0f << 217;
}

void TestTileStates::omission_counts()
{
    QFETCH(int, shape);
    QFETCH(int, tiling_size);
    QFETCH(int, max_steps);
    QFETCH(float, max_distance);
    QFETCH(int, kept);
    RenderArea area;
    // Whatever a file listed as omitted is replaced by the limits' result.
    area.current_board->omitted_tile_ids = {1, 2, 3};
    QVERIFY(Grow(area, shape, 1000, tiling_size, max_steps, max_distance));

    QCOMPARE(Kept_tiles(area), kept);
    const QList<int>& omitted = area.current_board->omitted_tile_ids;
    // Every tile that is not kept appears exactly once in the omitted list.
    QCOMPARE(omitted.size(), area.tiles.size() - kept);
    // The omitted list is kept in descending id order.
    QVERIFY(std::is_sorted(omitted.cbegin(), omitted.cend(), std::greater<int>()));
    for (int id : omitted)
        QCOMPARE(area.tiles[id]->state, int(TILE_OMITTED));
}

void TestTileStates::list_precedence_data()
{
    QTest::addColumn<QList<int>>("neutral");
    QTest::addColumn<QList<int>>("restored");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<int>("max_steps");  // 1 omits every tile but the centre
    QTest::addColumn<int>("state");
    const QList<int> none;
    const QList<int> five{5};
    // Taken together, the rows give the precedence: neutral beats every other list and the limits,
    // restored beats removed and omitted, and removed alone takes a tile off the board.
    QTest::newRow("listed nowhere is free") << none << none << none << 0 << int(TILE_FREE);
    QTest::newRow("neutral is neutral") << five << none << none << 0 << int(TILE_NEUTRAL);
    QTest::newRow("removed is off the board") << none << none << five << 0 << int(TILE_OMITTED);
    QTest::newRow("omitted by a limit is off the board")
        << none << none << none << 1 << int(TILE_OMITTED);
    QTest::newRow("neutral and removed is neutral") << five << none << five << 0 << int(TILE_NEUTRAL);
    QTest::newRow("neutral and omitted is neutral") << five << none << none << 1 << int(TILE_NEUTRAL);
    QTest::newRow("restored and omitted is free") << none << five << none << 1 << int(TILE_FREE);
    QTest::newRow("removed and restored is free") << none << five << five << 0 << int(TILE_FREE);
    QTest::newRow("neutral and restored is neutral") << five << five << none << 0 << int(TILE_NEUTRAL);
}

void TestTileStates::list_precedence()
{
    QFETCH(QList<int>, neutral);
    QFETCH(QList<int>, restored);
    QFETCH(QList<int>, removed);
    QFETCH(int, max_steps);
    QFETCH(int, state);
    RenderArea area;
    // Tile 5 lies in ring 1, so a step limit of 1 omits it unless a list says otherwise.
    QVERIFY(Grow(area, 6, 1000, 8, max_steps, 0.0f, {neutral, restored, removed}));
    QCOMPARE(area.tiles[5]->state, state);
    // The other tiles follow the limit alone.
    QCOMPARE(area.tiles[6]->state, max_steps == 1 ? int(TILE_OMITTED) : int(TILE_FREE));
}

void TestTileStates::toggle_round_trip_data()
{
    QTest::addColumn<int>("max_steps");
    QTest::addColumn<QList<int>>("neutral");
    QTest::addColumn<int>("id");
    // States are 1 for free, -1 for off the board and 0 for neutral. A toggle cycles free → off →
    // neutral → free.
    QTest::addColumn<QList<int>>("states");  // before, then after each of three toggles
    QTest::newRow("a free tile listed nowhere: off, neutral, free")
        << 0 << QList<int>{} << 10 << QList<int>{1, -1, 0, 1};
    QTest::newRow("a tile omitted by the step limit: neutral, free, off")
        << 3 << QList<int>{} << 30 << QList<int>{-1, 0, 1, -1};
    QTest::newRow("a neutral tile: free, off, neutral")
        << 0 << QList<int>{10} << 10 << QList<int>{0, 1, -1, 0};
}

// Three toggles bring a tile back with the four lists as they were, and after every
// toggle the lists give the tile the state just set.
void TestTileStates::toggle_round_trip()
{
    QFETCH(int, max_steps);
    QFETCH(QList<int>, neutral);
    QFETCH(int, id);
    QFETCH(QList<int>, states);
    RenderArea area;
    QVERIFY(Grow(area, 6, 1000, 8, max_steps, 0.0f, {neutral, {}, {}}));
    // The spec is copied by value so the lists can be compared after the toggles.
    const BoardPiecesSpec before = *area.current_board;
    Tile* tile = area.tiles[id];
    QCOMPARE(tile->state, states[0]);

    for (int i = 1; i <= 3; ++i) {
        area.Toggle_tile_state(tile);
        QCOMPARE(tile->state, states[i]);
        // Recomputing every state from the lists must reproduce what the toggle set directly.
        area.Set_board_tile_owners();
        QCOMPARE(tile->state, states[i]);
    }
    const BoardPiecesSpec& after = *area.current_board;
    QCOMPARE(after.omitted_tile_ids, before.omitted_tile_ids);
    QCOMPARE(after.restored_tile_ids, before.restored_tile_ids);
    QCOMPARE(after.removed_tile_ids, before.removed_tile_ids);
    QCOMPARE(after.neutral_tile_ids, before.neutral_tile_ids);
}

void TestTileStates::toggle_leaves_an_owned_tile_alone()
{
    RenderArea area;
    QVERIFY(Grow(area, 6, 1000, 8));
    Tile* tile = area.tiles[10];
    tile->state = TILE_PLAYER_2;
    area.Toggle_tile_state(tile);
    QCOMPARE(tile->state, int(TILE_PLAYER_2));
    QVERIFY(area.current_board->removed_tile_ids.isEmpty());
    // The toggle records nothing in the lists for an owned tile.
    QVERIFY(area.current_board->neutral_tile_ids.isEmpty());
}

void TestTileStates::perimeter_data()
{
    QTest::addColumn<int>("max_steps");
    QTest::addColumn<QList<int>>("neutral");
    QTest::addColumn<int>("neutral_count");
    QTest::newRow("no neutral tile") << 0 << QList<int>{} << 0;
    QTest::newRow("two neutral border tiles and one inner one")
        << 0 << QList<int>{170, 216, 5} << 2;
    QTest::newRow("omitted edge tiles stay perimeter tiles; the played edge is none")
        << 3 << QList<int>{} << 0;
}

// The perimeter is that of the grown tiling: ring 8 of the default board, in id
// order, whatever the limits cut away.
void TestTileStates::perimeter()
{
    QFETCH(int, max_steps);
    QFETCH(QList<int>, neutral);
    QFETCH(int, neutral_count);
    RenderArea area;
    QVERIFY(Grow(area, 6, 1000, 8, max_steps, 0.0f, {neutral, {}, {}}));

    QList<int> ring_8;
    for (const Tile* tile : std::as_const(area.tiles))
        if (tile->generation == 8)
            ring_8.append(tile->id);
    // Ring 8 of hexagons has 6 × 8 = 48 tiles.
    QCOMPARE(ring_8.size(), 48);
    QCOMPARE(Ids(area.perimeter_tiles), ring_8);
    QCOMPARE(area.neutral_perimeter_count, neutral_count);
    // Two or no neutral tiles out of 48 fall short of an all-neutral perimeter.
    QVERIFY(!area.perimeter_all_neutral);
}

void TestTileStates::set_border_neutral()
{
    RenderArea area;
    // One border tile removed by the designer, one omitted by a distance limit.
    QVERIFY(Grow(area, 6, 1000, 8, 0, 13.0f, {{}, {}, {170}}));
    const QList<int> omitted = area.current_board->omitted_tile_ids;
    QVERIFY(!omitted.isEmpty());
    for (int id : omitted)
        QVERIFY(area.tiles[id]->Tile_is_border());
    QCOMPARE(area.tiles[170]->state, int(TILE_OMITTED));
    // The last perimeter tile goes to player 1, to show that Set_border_neutral leaves an owned
    // tile as it is.
    const int owned_id = area.perimeter_tiles.last()->id;
    area.tiles[owned_id]->state = TILE_PLAYER_1;

    area.Set_border_neutral();

    // Every other perimeter tile becomes neutral, including the removed tile 170 and the tiles the
    // limit omitted.
    for (const Tile* tile : std::as_const(area.perimeter_tiles))
        QCOMPARE(tile->state, tile->id == owned_id ? int(TILE_PLAYER_1) : int(TILE_NEUTRAL));
    for (const Tile* tile : std::as_const(area.tiles))
        if (!tile->Tile_is_border())
            QCOMPARE(tile->state, int(TILE_FREE));
    // Making tile 170 neutral also drops it from the removed list.
    QVERIFY(!area.current_board->removed_tile_ids.contains(170));
    area.Determine_if_tiling_perimeter_is_neutral();
    // 47 of the 48 perimeter tiles are neutral; the owned tile is not.
    QCOMPARE(area.neutral_perimeter_count, 47);
    QVERIFY(!area.perimeter_all_neutral);

    // With the owned tile neutral as well, the whole perimeter is.
    area.tiles[owned_id]->state = TILE_NEUTRAL;
    area.Determine_if_tiling_perimeter_is_neutral();
    QVERIFY(area.perimeter_all_neutral);
    // The lists agree with what the designer set.
    area.tiles[owned_id]->state = TILE_FREE;
    area.Set_border_neutral();
    // Recomputing from the lists after the second pass shows that Set_border_neutral records its
    // changes in the lists, not only in the tile states.
    area.Set_board_tile_owners();
    for (const Tile* tile : std::as_const(area.perimeter_tiles))
        QCOMPARE(tile->state, int(TILE_NEUTRAL));
}

void TestTileStates::empty_tiling_has_an_all_neutral_perimeter()
{
    RenderArea area;
    QVERIFY(Grow(area, 6, 1000, 8));
    area.Delete_document();
    // After Delete_document no perimeter tile is left to count.
    area.Determine_if_tiling_perimeter_is_neutral();
    QVERIFY(area.perimeter_tiles.isEmpty());
    QCOMPARE(area.neutral_perimeter_count, 0);
    // With no perimeter tile, nothing contradicts the all-neutral flag, so it is set.
    QVERIFY(area.perimeter_all_neutral);
}

QUORBEL_TEST_MAIN(TestTileStates)
#include "tst_tile_states.moc"
