// Cost of the capture after one move (loop search, capture rules, interior floods)
// on the largest boards, in positions built to make the path search work hardest:
// paths run over neutral tiles and the mover's covered tiles, so those are what the
// positions are made of. The capture runs inside the handling of one move in the
// GUI thread.
#include <QtTest>

#include "frontend/renderarea.h"
#include "tests/support/game_fixture.h"

namespace {

enum Position_kind {
    ALL_NEUTRAL,        // every tile neutral but the placed piece
    NEUTRAL_HOLES,      // neutral with scattered free holes, mover chains through it
    MOVER_HOLES,        // every tile the mover's covered tile but scattered free holes
    MIDGAME,            // a neutral rim, two fifths mover, one fifth opponent, rest free
    MOVER_90,           // the mover covers nine tenths at random, the rest free
};

// Grows a board of the given limits for the benchmark.
bool Grow(RenderArea& area, int shape, int tiles_count, int tiling_size, float max_distance)
{
    game_fixture::Stay_offline(area);
    area.current_board->shape = shape;
    area.current_board->tiles_count = tiles_count;
    area.current_board->tiling_size = tiling_size;
    area.current_board->tiles_omit_max_distance = max_distance;
    area.board_rect = QRect(0, 0, 800, 600);
    return area.Generate_tiling_and_player_pieces(false);
}

}  // namespace

struct Board_size {
    const char* name;
    int shape;
    int tiles_count;
    int tiling_size;
    float max_distance;
};

// The largest shipped boards, boards of about 1,000 tiles, and hexagon boards up to
// the growth bound.
QList<Board_size> Boards()
{
    QList<Board_size> boards{
        {"Hex Large (397 tiles)", 6, 1000, 11, 0.0f},
        {"Quad Large (529 tiles)", 4, 1000, 11, 0.0f},
        {"Tri Huge", 3, 1000, 5, 0.0f},
        {"hex 1000/20 (1001 tiles)", 6, 1000, 20, 0.0f},
        {"quad 1000/15 (961 tiles)", 4, 1000, 15, 0.0f},
        {"tri 1000/8 (1002 tiles)", 3, 1000, 8, 0.0f},
    };
    // Larger boards only on request: each takes long at the bound.
    const int largest = qEnvironmentVariableIntValue("QUORBEL_BENCH_LARGEST_TILES");
    static const Board_size large[] = {
        {"hex 2000", 6, 2000, 200, 0.0f},     {"hex 5000", 6, 5000, 200, 0.0f},
        {"quad 5000", 4, 5000, 200, 0.0f},    {"tri 5000", 3, 5000, 200, 0.0f},
        {"hex 10000", 6, 10000, 200, 0.0f},   {"hex 20000", 6, 20000, 200, 0.0f},
    };
    for (const Board_size& board : large)
        if (board.tiles_count <= largest)
            boards.append(board);
    return boards;
}

class BenchCaptureTerritory : public QObject {
    Q_OBJECT

private slots:
    void capture_territory_data();
    void capture_territory();
    // The floor to hold the capture against: one breadth-first pass over the board.
    void breadth_first_floor_data();
    void breadth_first_floor();

private:
    static void Build_position(RenderArea& area, int kind);
};

void BenchCaptureTerritory::capture_territory_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<float>("max_distance");
    QTest::addColumn<int>("kind");

    static const struct {
        const char* name;
        int kind;
    } kinds[] = {
        {"all neutral", ALL_NEUTRAL},
        {"neutral, free holes, mover chains", NEUTRAL_HOLES},
        {"mover everywhere, free holes", MOVER_HOLES},
        {"mid-game, neutral rim", MIDGAME},
        {"mover covers 90 %", MOVER_90},
    };

    for (const auto& board : Boards())
        for (const auto& kind : kinds)
            QTest::addRow("%s, %s", board.name, kind.name)
                << board.shape << board.tiles_count << board.tiling_size << board.max_distance
                << kind.kind;
    // The shipped board with the longest loops, the mover nearly everywhere.
    QTest::addRow("Hex Round, mover covers 90 %%") << 6 << 1000 << 14 << 21.0f << int(MOVER_90);
}

void BenchCaptureTerritory::breadth_first_floor_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiles_count");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<float>("max_distance");
    for (const auto& board : Boards())
        QTest::addRow("%s", board.name)
            << board.shape << board.tiles_count << board.tiling_size << board.max_distance;
    QTest::addRow("Hex Round") << 6 << 1000 << 14 << 21.0f;
}

void BenchCaptureTerritory::breadth_first_floor()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(float, max_distance);

    RenderArea area;
    QVERIFY(Grow(area, shape, tiles_count, tiling_size, max_distance));
    QVector<int> distance(area.tiles.size());
    QVector<const Tile*> queue;
    queue.reserve(area.tiles.size());
    qsizetype reached = 0;
    QBENCHMARK {
        distance.fill(-1);
        queue.resize(0);
        queue.append(area.tiles.at(0));
        distance[0] = 0;
        for (qsizetype i = 0; i < queue.size(); ++i)
            for (const Tile* next : queue[i]->neighbors)
                if (next && distance[next->id] < 0) {
                    distance[next->id] = distance[queue[i]->id] + 1;
                    queue.append(next);
                }
        reached = queue.size();
    }
    QCOMPARE(reached, area.tiles.size());
}


void BenchCaptureTerritory::Build_position(RenderArea& area, int kind)
{
    const QList<TilingSequence*>& mover_pieces = area.player_pieces[0];
    int next_piece = 0;
    const auto cover = [&](Tile* tile) {
        tile->state = TILE_PLAYER_1;
        tile->piece = mover_pieces[next_piece / 3 % mover_pieces.size()];
        tile->piece->placed_on = tile;
        ++next_piece;
    };

    for (Tile* tile : std::as_const(area.tiles)) {
        tile->piece = nullptr;
        tile->state = TILE_NEUTRAL;
    }
    if (kind == MOVER_90) {
        quint32 seed = 4242;
        for (Tile* tile : std::as_const(area.tiles)) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 100 < 90)
                cover(tile);
            else
                tile->state = TILE_FREE;
        }
    } else if (kind == MIDGAME) {
        // A fixed pseudo-random position: the same on every run.
        quint32 seed = 12345;
        const auto next_random = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % 100;
        };
        const QList<TilingSequence*>& opponent_pieces = area.player_pieces[1];
        int next_opponent = 0;
        for (Tile* tile : std::as_const(area.tiles)) {
            const quint32 roll = next_random();
            if (tile->Tile_is_border()) {
                tile->state = TILE_NEUTRAL;
            } else if (roll < 40) {
                cover(tile);
            } else if (roll < 60) {
                tile->state = TILE_PLAYER_2;
                tile->piece = opponent_pieces[next_opponent / 3 % opponent_pieces.size()];
                tile->piece->placed_on = tile;
                ++next_opponent;
            } else {
                tile->state = TILE_FREE;
            }
        }
    } else if (kind != ALL_NEUTRAL) {
        // Free holes, no two adjacent and off the rim, so every hole is a small
        // interior of its own; the rest carries the walls.
        for (Tile* tile : std::as_const(area.tiles)) {
            if (tile->id % 3 != 1 || tile->Tile_is_border())
                continue;
            bool lonely = true;
            for (const Tile* next : tile->neighbors)
                if (next && next->state == TILE_FREE)
                    lonely = false;
            if (lonely)
                tile->state = TILE_FREE;
        }
        for (Tile* tile : std::as_const(area.tiles))
            if (tile->state == TILE_NEUTRAL
                && (kind == MOVER_HOLES || (tile->id % 2 == 0 && !tile->Tile_is_border())))
                cover(tile);
    }
    // The placed piece: the centre tile and two of its neighbours.
    Tile* centre = area.tiles.at(0);
    for (Tile* tile : {centre, centre->neighbors[0], centre->neighbors[1]})
        if (tile)
            cover(tile);
    area.Determine_if_tiling_perimeter_is_neutral();
    area.player_to_move = 0;
    area.hover_tile = centre;
    area.hover_tile_index = centre->id;
}

void BenchCaptureTerritory::capture_territory()
{
    QFETCH(int, shape);
    QFETCH(int, tiles_count);
    QFETCH(int, tiling_size);
    QFETCH(float, max_distance);
    QFETCH(int, kind);

    RenderArea area;
    QVERIFY(Grow(area, shape, tiles_count, tiling_size, max_distance));
    area.game_state = GAME_PLAYING;

    Build_position(area, kind);
    QVector<int> states;
    QVector<TilingSequence*> covering;
    for (const Tile* tile : std::as_const(area.tiles)) {
        states.append(tile->state);
        covering.append(tile->piece);
    }

    qsizetype loops = 0;
    // Each run starts from the same position; restoring it is a pass over the
    // tiles, small beside the search.
    const auto Capture_from_the_position = [&] {
        for (qsizetype i = 0; i < area.tiles.size(); ++i) {
            area.tiles[i]->state = states[i];
            area.tiles[i]->piece = covering[i];
        }
        for (TilingSequence* piece : std::as_const(area.player_pieces[0]))
            piece->recapture_protected = false;
        area.Capture_territory();
        loops = area.path_loops.size();
    };
    // The widget keeps the search's working memory from one move to the next: every
    // move of a game but its first finds it grown.
    Capture_from_the_position();
    QBENCHMARK {
        Capture_from_the_position();
    }
    qInfo("%lld tiles, %lld loops recorded", qlonglong(area.tiles.size()), qlonglong(loops));
}

QTEST_MAIN(BenchCaptureTerritory)
#include "bench_capture_territory.moc"
