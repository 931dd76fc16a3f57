// Cost of one full repaint of the board widget at 1920 x 1080 on the largest board of
// each shape in the boards file, in the middle of a game: half of every seat's pieces
// on the board, the rest in full trays. While captured pieces slide home the widget
// is repainted every millisecond, so one frame should stay under half a 60 Hz frame.
// At the growth bound the trays hold thousands of pieces, most of them stacked: a
// frame there is set against the board's own fill in the same run.
// Run with -median 21 for the median of 21 runs.
#include <QtTest>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

#include "tests/support/game_fixture.h"
#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"

class BenchPainting : public QObject {
    Q_OBJECT

private:
    RenderArea* area = nullptr;
    QVector<BoardPiecesSpec> definitions;  // the boards file's, grown one at a time
    int prepared_board = -1;               // the one whose game is set up

    void Prepare_game(int board);

    int Tiles_on_board() const;
    bool Play_one_piece(int seat);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void full_paint_data();
    void full_paint();
    void frame_at_the_growth_bound_data();
    void frame_at_the_growth_bound();
};

int BenchPainting::Tiles_on_board() const
{
    // Omitted tiles are not painted.
    return int(std::count_if(area->tiles.cbegin(), area->tiles.cend(),
                             [](const Tile* tile) { return tile->state != TILE_OMITTED; }));
}

// Plays the seat's first tray piece that fits somewhere, at the lowest tile id and
// rotation where it fits, through the engine as a dropped piece would be.
bool BenchPainting::Play_one_piece(int seat)
{
    for (TilingSequence* piece : std::as_const(area->player_pieces[seat])) {
        if (piece->placed_on)
            continue;
        area->dragged_piece = piece;
        piece->anchor_index = 0;
        for (Tile* tile : std::as_const(area->tiles)) {
            if (tile->state != TILE_FREE)
                continue;
            area->hover_tile = tile;
            for (int rotation = 0; rotation < piece->sides; ++rotation) {
                piece->rotation = rotation;
                if (!area->Dragged_piece_can_be_played())
                    continue;
                area->dragged_piece = nullptr;
                area->hover_tile = nullptr;
                PlayerMove move{seat, piece->id, 0, rotation, tile->id, false, false, false};
                area->Game_make_next_move(&move, false, false);
                return true;
            }
        }
        piece->rotation = 0;
    }
    area->dragged_piece = nullptr;
    area->hover_tile = nullptr;
    return false;
}

void BenchPainting::initTestCase()
{
    Q_INIT_RESOURCE(quorbel);
    // The boards file is read from the working directory: the source tree's.
    QDir::setCurrent(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(".."));
    area = new RenderArea;
    game_fixture::Stay_offline(*area);
    area->resize(1920, 1080);
    QResizeEvent resize(QSize(1920, 1080), QSize());
    QCoreApplication::sendEvent(area, &resize);
    for (int i = 1; i < area->boards.size(); ++i)
        definitions.append(*area->boards[i]);
    QVERIFY2(!definitions.isEmpty(), "no boards file next to the sources");
}

void BenchPainting::cleanupTestCase()
{
    delete area;
    area = nullptr;
}

void BenchPainting::full_paint_data()
{
    QTest::addColumn<int>("board");

    // Every board is grown once; per shape the one with the most tiles on the board.
    int largest[7] = {-1, -1, -1, -1, -1, -1, -1};
    int largest_tiles[7] = {0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < definitions.size(); ++i) {
        *area->current_board = definitions[i];
        const int shape = definitions[i].shape;
        if (shape < 0 || shape > 6 || !area->Generate_tiling_and_player_pieces(false))
            continue;
        if (Tiles_on_board() > largest_tiles[shape]) {
            largest_tiles[shape] = Tiles_on_board();
            largest[shape] = i;
        }
    }
    for (int shape : {SHAPE_HEX, SHAPE_QUAD, SHAPE_TRI})
        if (largest[shape] >= 0)
            QTest::addRow("%s, %d tiles", qPrintable(definitions[largest[shape]].name.trimmed()),
                          largest_tiles[shape])
                << largest[shape];
}

void BenchPainting::Prepare_game(int board)
{
    *area->current_board = definitions[board];
    QVERIFY(area->Generate_tiling_and_player_pieces(false));
    const int per_seat = int(area->player_pieces[0].size());
    int played = 0;
    for (int round = 0; round < per_seat / 2; ++round)
        for (int seat = 0; seat < area->player_count; ++seat)
            if (Play_one_piece(seat))
                ++played;
    QCOMPARE(area->game_state, int(GAME_PLAYING));
    // The board zooms in when the game begins; a game in progress is shown full size.
    QTRY_VERIFY(!area->board_appearance_running);
    qInfo("%d of %d pieces played", played, per_seat * area->player_count);
    prepared_board = board;
}

void BenchPainting::full_paint()
{
    // With -median the function runs again for every sample: the game is set up once.
    QFETCH(int, board);
    if (board != prepared_board)
        Prepare_game(board);

    // The first frames after a new board touch fresh memory for the 8 MB image; a
    // running game repaints from warm memory.
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 3; ++i)
        area->render(&target);
    QBENCHMARK {
        area->render(&target);
    }
}

void BenchPainting::frame_at_the_growth_bound_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("whole_frame");
    for (const auto& board : {std::pair<int, const char*>{SHAPE_HEX, "hex"},
                              {SHAPE_QUAD, "quad"},
                              {SHAPE_TRI, "tri"}}) {
        QTest::addRow("%s 20000/200, board fill alone (floor)", board.second)
            << board.first << false;
        QTest::addRow("%s 20000/200, whole frame, full trays", board.second)
            << board.first << true;
    }
}

// A game just begun on a board of the growth bound: every piece in the trays.
void BenchPainting::frame_at_the_growth_bound()
{
    QFETCH(int, shape);
    QFETCH(bool, whole_frame);

    RenderArea board;
    game_fixture::Stay_offline(board);
    board.resize(1920, 1080);
    QResizeEvent resize(QSize(1920, 1080), QSize());
    QCoreApplication::sendEvent(&board, &resize);
    board.current_board->shape = shape;
    board.current_board->tiles_count = RenderArea::max_growth_tiles;
    board.current_board->tiling_size = 200;
    QVERIFY(board.Generate_tiling_and_player_pieces(false));
    QTRY_VERIFY(!board.board_appearance_running);
    qInfo("%d tiles, %d pieces a seat", int(board.tiles.size()),
          int(board.player_pieces[0].size()));

    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 3; ++i)
        board.render(&target);
    if (whole_frame) {
        QBENCHMARK {
            board.render(&target);
        }
        return;
    }
    // The board as paintEvent lays it: the same origin and antialiasing.
    QBENCHMARK {
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.translate(board.board_rect.width() / 2, board.board_rect.height() / 2);
        painter.setRenderHint(QPainter::Antialiasing, shape != SHAPE_QUAD);
        board.Paint_board_tiles(&painter);
    }
}

QTEST_MAIN(BenchPainting)
#include "bench_painting.moc"
