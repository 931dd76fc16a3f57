// Cost of growing a board and fitting it, by board size, and of finding the tile
// under a point through the index against a scan of every tile. Growth and fit run
// at every game start in the GUI thread; the query runs on every mouse move.
#include <QtTest>

#include <QQueue>

#include "frontend/renderarea.h"
#include "tests/support/game_fixture.h"

class BenchTiling : public QObject {
    Q_OBJECT

private:
    static void Boards_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("tiles_count");
        QTest::addColumn<int>("tiling_size");
        QTest::addColumn<int>("expected");
        QTest::newRow("hex 1000/8 default, 217 tiles") << 6 << 1000 << 8 << 217;
        QTest::newRow("quad 1000/8 square, 289 tiles") << 4 << 1000 << 8 << 289;
        QTest::newRow("hex 1000/20, 1001 tiles") << 6 << 1000 << 20 << 1001;
        QTest::newRow("tri 1000/8, 1002 tiles") << 3 << 1000 << 8 << 1002;
        QTest::newRow("hex 10000/100, 10001 tiles") << 6 << 10000 << 100 << 10001;
    }

    static void Set_definition(RenderArea& area, int shape, int tiles_count, int tiling_size)
    {
        area.current_board->shape = shape;
        area.current_board->tiles_count = tiles_count;
        area.current_board->tiling_size = tiling_size;
        area.widget_rect = QRect(0, 0, 800, 600);
        area.board_rect = QRect(0, 0, 800, 600);
    }

private slots:
    void growth_and_states_data() { Boards_data(); }
    void growth_and_states();
    void resize_board_data() { Boards_data(); }
    void resize_board();
    void tile_under_point_data();
    void tile_under_point();
    void whole_growth_sequence_data() { Boards_data(); }
    void whole_growth_sequence();
};

// (a) The growth itself, then distances, omission, states and the perimeter: a
// fresh tiling each iteration, the previous one freed by the document reset.
void BenchTiling::growth_and_states()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(int, expected);
    RenderArea area;
    game_fixture::Stay_offline(area);
    Set_definition(area, shape, tiles_count, tiling_size);
    QBENCHMARK {
        area.Delete_document();
        area.center_tile = new Tile(shape, 0);
        area.next_tile_id = 1;
        area.tiles.append(area.center_tile);
        QQueue<Tile*> queue;
        queue.enqueue(area.center_tile);
        while (!queue.isEmpty()) {
            Tile* tile = queue.dequeue();
            if (!tile->Create_and_queue_tile_neighbors(area.current_board, &area.next_tile_id,
                                                       &queue, &area.tiles))
                break;
        }
        area.center_tile->Assign_tiling_tile_coordinates(area.center_tile, nullptr, 0,
                                                         area.default_board_tile_radius,
                                                         float(area.tile_gap));
        area.Calculate_radii_and_steps_to_center_tile(area.default_board_tile_radius);
        area.Determine_tiles_omitted_by_distance();
        area.Set_board_tile_owners();
        area.Determine_if_tiling_perimeter_is_neutral();
    }
    QCOMPARE(area.tiles.size(), expected);
}

// For reference: everything a game start runs for the board, the fit and the index
// included (pieces left out through the designer switch).
void BenchTiling::whole_growth_sequence()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(int, expected);
    RenderArea area;
    game_fixture::Stay_offline(area);
    area.designer_mode = true;
    Set_definition(area, shape, tiles_count, tiling_size);
    QBENCHMARK {
        // Without an event loop the zoom-in never ends, and a growth during it skips
        // the fit; every game start here comes after the previous zoom-in ended.
        area.board_appearance_running = false;
        area.Generate_tiling_and_player_pieces(false);
    }
    QCOMPARE(area.tiles.size(), expected);
}

void BenchTiling::resize_board()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(int, expected);
    RenderArea area;
    game_fixture::Stay_offline(area);
    area.designer_mode = true;
    Set_definition(area, shape, tiles_count, tiling_size);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QCOMPARE(area.tiles.size(), expected);
    QBENCHMARK {
        area.Resize_board();
    }
}

void BenchTiling::tile_under_point_data()
{
    QTest::addColumn<bool>("use_index");
    QTest::newRow("hex 1000/20 through the index") << true;
    QTest::newRow("hex 1000/20 by scanning every tile") << false;
}

// 1000 points spread over the board's bounding box, one query each.
void BenchTiling::tile_under_point()
{
    QFETCH(bool, use_index);
    RenderArea area;
    game_fixture::Stay_offline(area);
    area.designer_mode = true;
    Set_definition(area, 6, 1000, 20);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QVERIFY(area.partition_tree);
    const TilingPartitionTree* root = area.partition_tree;

    QList<QPoint> points;
    QRandomGenerator random(1127);
    for (int i = 0; i < 1000; ++i)
        points.append(QPoint(random.bounded(root->left, root->right + 1),
                             random.bounded(root->top, root->bottom + 1)));

    int found = 0;
    QBENCHMARK {
        found = 0;
        for (const QPoint& point : std::as_const(points)) {
            if (use_index) {
                float best_distance = 9999.0f;
                int best_id = -1;
                area.Get_tile_nearest_mouse_using_partition_tree(point, area.partition_tree,
                                                                 &best_distance, &best_id);
                found += best_id >= 0;
            } else {
                found += area.Get_tile_nearest_mouse(point) != nullptr;
            }
        }
    }
    QVERIFY(found > 0);
}

QTEST_MAIN(BenchTiling)
#include "bench_tiling.moc"
