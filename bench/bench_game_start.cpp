// Cost of starting a game on boards near the growth bound, in the GUI thread: the
// growth, the fit, the dealing and every piece's tiles in the trays. Its floor is
// the same start without pieces (the designer's growth) in the same run; the
// target is under 100 ms at 20,000 tiles.
#include <QtTest>

#include "tests/support/game_fixture.h"
#include "frontend/renderarea.h"

class BenchGameStart : public QObject {
    Q_OBJECT

private slots:
    void game_start_data();
    void game_start();
};

void BenchGameStart::game_start_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<bool>("with_pieces");
    for (const auto& board : {std::pair<int, const char*>{SHAPE_HEX, "hex"},
                              {SHAPE_QUAD, "quad"},
                              {SHAPE_TRI, "tri"}}) {
        QTest::addRow("%s 20000/200, growth alone (floor)", board.second)
            << board.first << 200 << false;
        QTest::addRow("%s 20000/200, game start", board.second) << board.first << 200 << true;
    }
}

void BenchGameStart::game_start()
{
    QFETCH(int, shape);
    QFETCH(int, tiling_size);
    QFETCH(bool, with_pieces);

    RenderArea area;
    game_fixture::Stay_offline(area);
    area.designer_mode = !with_pieces;
    area.current_board->shape = shape;
    area.current_board->tiles_count = RenderArea::max_growth_tiles;
    area.current_board->tiling_size = tiling_size;
    area.widget_rect = QRect(0, 0, 1920, 1080);
    area.board_rect = QRect(0, 0, 1500, 1080);
    QBENCHMARK {
        // Without an event loop the zoom-in never ends, and a growth during it skips
        // the fit; every start here comes after the previous zoom-in ended.
        area.board_appearance_running = false;
        QVERIFY(area.Generate_tiling_and_player_pieces(false));
    }
    int pieces = 0;
    for (int seat = 0; seat < 3; ++seat)
        pieces += int(area.player_pieces[seat].size());
    qInfo("%d tiles, %d pieces", int(area.tiles.size()), pieces);
    QVERIFY(area.tiles.size() > RenderArea::max_growth_tiles * 9 / 10);
    QCOMPARE(pieces > 0, with_pieces);
}

QTEST_MAIN(BenchGameStart)
#include "bench_game_start.moc"
