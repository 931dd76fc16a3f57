// The growth of a board definition into a linked tiling.
#include <QtTest>

#include "frontend/renderarea.h"

class TestTilingGrowth : public QObject {
    Q_OBJECT

private:
    static void Grow(RenderArea& area, int shape, int tiles_count, int tiling_size)
    {
        area.current_board->shape = shape;
        area.current_board->tiles_count = tiles_count;
        area.current_board->tiling_size = tiling_size;
        area.board_rect = QRect(0, 0, 800, 600);
        QVERIFY(area.Generate_tiling_and_player_pieces(false));
    }

private slots:
    void tile_counts_data();
    void tile_counts();
};

void TestTilingGrowth::tile_counts_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<int>("expected");

    QTest::newRow("hex 1000/8, the default board, stops at ring 8") << 6 << 1000 << 8 << 217;
    QTest::newRow("hex 1000/10 stops at ring 10") << 6 << 1000 << 10 << 331;
    QTest::newRow("hex 1000/20 stops at the count limit") << 6 << 1000 << 20 << 1001;
    QTest::newRow("hex 60/8 stops at the count limit") << 6 << 60 << 8 << 61;
    QTest::newRow("quad 1000/8 is a 17 x 17 square") << 4 << 1000 << 8 << 289;
    QTest::newRow("quad 1000/4 is a 9 x 9 square") << 4 << 1000 << 4 << 81;
    QTest::newRow("quad 1000/1 is a 3 x 3 square") << 4 << 1000 << 1 << 9;
    QTest::newRow("quad 60/8 stops at the count limit") << 4 << 60 << 8 << 61;
    QTest::newRow("tri 1000/8 stops at the count limit") << 3 << 1000 << 8 << 1002;
    QTest::newRow("tri 1000/2 stops at generation 2") << 3 << 1000 << 2 << 87;
    QTest::newRow("tri 1000/1 stops at generation 1") << 3 << 1000 << 1 << 19;
    QTest::newRow("tri 60/8 stops at the count limit") << 3 << 60 << 8 << 62;
    for (int shape : {3, 4, 6}) {
        QTest::addRow("shape %d with generation limit 0 is the centre alone", shape)
            << shape << 1000 << 0 << 1;
        QTest::addRow("shape %d with count limit 0 is the centre alone", shape)
            << shape << 0 << 8 << 1;
    }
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
    Grow(area, shape, tiles_count, tiling_size);
    QCOMPARE(area.tiles.size(), expected);
    QCOMPARE(area.next_tile_id, expected);
}

QTEST_MAIN(TestTilingGrowth)
#include "tst_tiling_growth.moc"
