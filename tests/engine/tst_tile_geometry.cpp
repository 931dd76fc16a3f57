// The tile record and the algebra on neighbour indices: wrapping, the index by which
// a neighbour sees a tile, directions, centre distances and the border test.
#include <QtTest>

#include <cmath>

#include "engine/tile.h"

namespace {

// Difference of two angles in degrees, folded into -180 .. 180.
double Angle_difference(double a, double b)
{
    // std::fmod keeps the sign of a - b, so d lies in -360 .. 360 before folding. For example, a =
    // 240 and b = -120 give fmod(360, 360) = 0, so both spellings of one direction match.
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

}  // namespace

class TestTileGeometry : public QObject {
    Q_OBJECT

private slots:
    void new_tile_has_constructor_values();
    void circular_modulus_data();
    void circular_modulus();
    void symmetric_index_data();
    void symmetric_index();
    void symmetric_index_round_trip_data();
    void symmetric_index_round_trip();
    void neighbor_directions_data();
    void neighbor_directions();
    void directions_are_the_nearest_floats_on_the_axes_data();
    void directions_are_the_nearest_floats_on_the_axes();
    void adjacent_centre_distance_data();
    void adjacent_centre_distance();
    void index_of_neighbor();
    void border_test();
};

void TestTileGeometry::new_tile_has_constructor_values()
{
    // A hexagon with orientation 0 and no neighbours. Every default below is checked on it.
    Tile tile(6, 0);
    QCOMPARE(tile.sides, 6);
    QCOMPARE(tile.orientation, 0);
    // State 1 is the value a free tile has in the toggle tests of the tile states file.
    QCOMPARE(tile.state, 1);
    QCOMPARE(tile.radius, 20.0f);
    QCOMPARE(tile.generation, 0);
    QCOMPARE(tile.id, 0);
    QCOMPARE(tile.steps_to_center, 0);
    QCOMPARE(tile.center, QPointF(0, 0));
    for (const Tile* neighbor : tile.neighbors)
        QVERIFY(neighbor == nullptr);
    QVERIFY(tile.piece == nullptr);
    QCOMPARE(tile.neighbors_created, 0);
    // pi is stored as the float nearest to π.
    QCOMPARE(tile.pi, 3.14159274f);
    // No neighbour is set, so the new tile counts as a border tile.
    QVERIFY(tile.Tile_is_border());
}

void TestTileGeometry::circular_modulus_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    // Each expected value is (index + delta) reduced modulo sides into 0 .. sides - 1, also when
    // the sum is negative.
    QTest::newRow("hex 5 + 1 wraps to 0") << 6 << 5 << 1 << 0;
    QTest::newRow("hex 0 - 1 wraps to 5") << 6 << 0 << -1 << 5;
    QTest::newRow("hex 2 + 3 does not wrap") << 6 << 2 << 3 << 5;
    QTest::newRow("square 3 + 2 wraps to 1") << 4 << 3 << 2 << 1;
    QTest::newRow("triangle 2 + 1 wraps to 0") << 3 << 2 << 1 << 0;
    QTest::newRow("triangle 0 - 1 wraps to 2") << 3 << 0 << -1 << 2;
}

void TestTileGeometry::circular_modulus()
{
    QFETCH(int, sides);
    QFETCH(int, index);
    QFETCH(int, delta);
    QFETCH(int, expected);
    QCOMPARE(Tile(sides, 0).Circular_modulus(index, delta), expected);
}

void TestTileGeometry::symmetric_index_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QList<int>>("expected");  // by index 0 .. sides - 1
    // Slot i of a hexagon faces slot (i + 3) % 6 of its neighbour, and slot i of a square faces
    // slot (i + 2) % 4.
    QTest::newRow("hexagon faces the opposite side") << 6 << 0 << QList<int>{3, 4, 5, 0, 1, 2};
    QTest::newRow("square faces the opposite side") << 4 << 0 << QList<int>{2, 3, 0, 1};
    // The two triangle maps are inverses of each other: up sends 0 to 2, and down sends 2 back to
    // 0. The round-trip test depends on this.
    QTest::newRow("up triangle") << 3 << 0 << QList<int>{2, 0, 1};
    QTest::newRow("down triangle") << 3 << 1 << QList<int>{1, 2, 0};
}

void TestTileGeometry::symmetric_index()
{
    QFETCH(int, sides);
    QFETCH(int, orientation);
    QFETCH(QList<int>, expected);
    const Tile tile(sides, orientation);
    for (int index = 0; index < sides; ++index)
        QCOMPARE(tile.Get_symmetric_neighbor_index(index), expected[index]);
}

void TestTileGeometry::symmetric_index_round_trip_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("orientation");
    QTest::newRow("hexagon") << 6 << 0;
    QTest::newRow("square") << 4 << 0;
    QTest::newRow("up triangle, seen from its down neighbours") << 3 << 0;
    QTest::newRow("down triangle, seen from its up neighbours") << 3 << 1;
}

// Going to a neighbour and back returns to the starting slot; a triangle's
// neighbours have the opposite orientation.
void TestTileGeometry::symmetric_index_round_trip()
{
    QFETCH(int, sides);
    QFETCH(int, orientation);
    const Tile tile(sides, orientation);
    // Only triangles alternate orientation. Hexagon and square neighbours are built with the same
    // orientation as the tile.
    const Tile neighbor(sides, sides == 3 ? 1 - orientation : orientation);
    for (int index = 0; index < sides; ++index)
        QCOMPARE(neighbor.Get_symmetric_neighbor_index(tile.Get_symmetric_neighbor_index(index)),
                 index);
}

void TestTileGeometry::neighbor_directions_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("orientation");
    // On screen the slots run clockwise: hexagon slot i lies at -60 + 60i degrees, square slot i
    // at -90 + 90i, up-triangle slot i at -30 + 120i and down-triangle slot i at -90 + 120i.
    QTest::addColumn<QList<double>>("degrees");  // by index; y grows downward
    QTest::newRow("hexagon: upper right, right, lower right, lower left, left, upper left")
        << 6 << 0 << QList<double>{-60, 0, 60, 120, 180, 240};
    QTest::newRow("square: up, right, down, left") << 4 << 0 << QList<double>{-90, 0, 90, 180};
    QTest::newRow("up triangle: upper right, down, upper left")
        << 3 << 0 << QList<double>{-30, 90, 210};
    QTest::newRow("down triangle: up, lower right, lower left")
        << 3 << 1 << QList<double>{-90, 30, 150};
}

void TestTileGeometry::neighbor_directions()
{
    QFETCH(int, sides);
    QFETCH(int, orientation);
    QFETCH(QList<double>, degrees);
    const Tile tile(sides, orientation);
    for (int index = 0; index < sides; ++index) {
        // The tile gives radians. The check converts to degrees and allows a tolerance of 1e-4
        // degrees after folding, so a result of -120 matches 240.
        const double angle = tile.Get_angle_from_neighbor_index(index) * 180.0 / M_PI;
        QVERIFY2(std::abs(Angle_difference(angle, degrees[index])) < 1e-4,
                 qPrintable(QStringLiteral("index %1: %2").arg(index).arg(angle)));
    }
}

void TestTileGeometry::directions_are_the_nearest_floats_on_the_axes_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("expected");
    QTest::newRow("hexagon slot 1 points right") << 6 << 0 << 1 << 0.0f;
    QTest::newRow("square slot 1 points right") << 4 << 0 << 1 << 0.0f;
    QTest::newRow("square slot 0 points up") << 4 << 0 << 0 << float(-M_PI / 2);
    QTest::newRow("down triangle slot 0 points up") << 3 << 1 << 0 << float(-M_PI / 2);
    QTest::newRow("hexagon slot 0 points to -60 degrees") << 6 << 0 << 0 << float(-M_PI / 3);
    // Five sides is none of the 3, 4 and 6 cases above, and slot 2 still gives -π/2.
    QTest::newRow("another number of sides points up") << 5 << 0 << 2 << float(-M_PI / 2);
}

// The fraction is single precision but the shift and product are double, so these
// directions come out exactly as the floats nearest to the true angles. Compared
// bit for bit: every client must place the tiles identically.
void TestTileGeometry::directions_are_the_nearest_floats_on_the_axes()
{
    QFETCH(int, sides);
    QFETCH(int, orientation);
    QFETCH(int, index);
    QFETCH(float, expected);
    const float angle = Tile(sides, orientation).Get_angle_from_neighbor_index(index);
    // The check is exact equality, with no tolerance. The failure message prints nine significant
    // digits, which is enough to tell two floats apart.
    QVERIFY2(angle == expected, qPrintable(QString::number(angle, 'g', 9)));
}

void TestTileGeometry::adjacent_centre_distance_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<float>("gap");
    QTest::addColumn<float>("expected");
    // Adjacent centres at circumradius 60: triangles 60, squares 60 × 1.41422 = 84.8532, hexagons
    // 60 × 1.73206 = 103.9236. The exact √2 and √3 products differ from these by more than the
    // 1e-4 tolerance.
    QTest::newRow("triangles of circumradius 60") << 3 << 0.0f << 60.0f;
    QTest::newRow("squares of circumradius 60") << 4 << 0.0f << 84.8532f;
    QTest::newRow("hexagons of circumradius 60") << 6 << 0.0f << 103.9236f;
    QTest::newRow("a gap adds to the distance") << 6 << 2.0f << 105.9236f;
    // Side counts other than 3, 4 and 6 add no centre spacing, so only the gap remains.
    QTest::newRow("another number of sides gives the gap alone") << 5 << 2.0f << 2.0f;
}

void TestTileGeometry::adjacent_centre_distance()
{
    QFETCH(int, sides);
    QFETCH(float, gap);
    QFETCH(float, expected);
    // Every row uses circumradius 60, and results are compared within 1e-4.
    QVERIFY(std::abs(Tile(sides, 0).Get_distance_between_adjacent_tiles(60.0f, gap) - expected)
            < 1e-4f);
}

void TestTileGeometry::index_of_neighbor()
{
    Tile tile(6, 0);
    Tile neighbor(6, 1);
    Tile stranger(6, 1);
    tile.neighbors[2] = &neighbor;
    QCOMPARE(tile.Get_index_of_neighbor(&neighbor), 2);
    // A tile that is not a neighbour also gives 0, the same result as a neighbour in slot 0.
    QCOMPARE(tile.Get_index_of_neighbor(&stranger), 0);
}

void TestTileGeometry::border_test()
{
    Tile square(4, 0);
    Tile others[4] = {Tile(4, 1), Tile(4, 1), Tile(4, 1), Tile(4, 1)};
    // Linking three of a square's four sides leaves it a border tile.
    for (int i = 0; i < 3; ++i)
        square.neighbors[i] = &others[i];
    QVERIFY(square.Tile_is_border());
    square.neighbors[3] = &others[3];
    // Slots 4 and 5 are not sides of a square and stay empty.
    QVERIFY(!square.Tile_is_border());
}

QTEST_MAIN(TestTileGeometry)
#include "tst_tile_geometry.moc"
