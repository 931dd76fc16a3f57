// The engine's loop search and capture against the straightforward reference search
// on many seeded positions: the recorded loops in their order, the captured tiles and
// pieces and the protection marks must be identical, since every client of a game
// must reach the same position.
#include <QtTest>

#include <QRandomGenerator>

#include "engine/player_move.h"
#include "frontend/renderarea.h"
#include "tests/engine/boards_directory.h"
#include "tests/support/game_fixture.h"
#include "tests/engine/loop_search_oracle.h"
#include "tests/test_main.h"

namespace {

enum Position_kind {
    ALL_NEUTRAL,     // every tile neutral but the placed piece
    MOVER_CHAINS,    // mostly neutral, chains of the mover's tiles, a few free tiles
    MOVER_COVERS,    // the mover covers a given share, the rest neutral or free
    OPPONENTS,       // opponents' pieces inside, some of them protected
};

// What a capture leaves behind: the loop lines, every tile's state and piece, the
// captured and capturing pieces in their order, every piece's protection.
struct Outcome {
    QStringList lines;
    QList<int> position;
    QList<int> captured;
    QList<int> capturing;
    QList<int> protection;

    bool operator==(const Outcome& other) const
    {
        return lines == other.lines && position == other.position && captured == other.captured
               && capturing == other.capturing && protection == other.protection;
    }
};

QList<int> Ids(const QList<TilingSequence*>& pieces)
{
    QList<int> ids;
    for (const TilingSequence* piece : pieces)
        ids.append(piece->id);
    return ids;
}

Outcome Outcome_of(const RenderArea& area, const QStringList& lines,
                   const QList<TilingSequence*>& captured,
                   const QList<TilingSequence*>& capturing)
{
    Outcome outcome{lines, {}, Ids(captured), Ids(capturing), {}};
    for (const Tile* tile : area.tiles)
        outcome.position << tile->state << (tile->piece ? tile->piece->id : -1);
    for (const TilingSequence* piece : area.pieces)
        outcome.protection << (piece->recapture_protected ? 1 : 0);
    return outcome;
}

// Runs the move's capture twice from the same position, once with the reference and
// once with the engine, and compares. Leaves the engine's capture on the board.
bool Same_capture_as_reference(RenderArea& area, Tile* root, int* loops_recorded)
{
    QList<int> states;
    QList<TilingSequence*> covering;
    for (const Tile* tile : std::as_const(area.tiles)) {
        states.append(tile->state);
        covering.append(tile->piece);
    }
    QList<bool> protection;
    for (const TilingSequence* piece : std::as_const(area.pieces))
        protection.append(piece->recapture_protected);

    Outcome expected;
    {
        loop_search_oracle::Search reference(area);
        reference.Capture(root);
        expected = Outcome_of(area, reference.lines, reference.captured, reference.capturing);
    }

    for (qsizetype i = 0; i < area.tiles.size(); ++i) {
        area.tiles[i]->state = states[i];
        area.tiles[i]->piece = covering[i];
    }
    for (qsizetype i = 0; i < area.pieces.size(); ++i)
        area.pieces[i]->recapture_protected = protection[i];

    area.hover_tile = root;
    area.hover_tile_index = root->id;
    area.Capture_territory();
    const Outcome actual =
        Outcome_of(area, area.path_loop_lines, area.captured_pieces, area.capturing_pieces);
    *loops_recorded += int(area.path_loop_lines.size());
    if (!(actual == expected)) {
        qWarning("root %d: %lld loops expected, %lld recorded", root->id,
                 qlonglong(expected.lines.size()), qlonglong(actual.lines.size()));
        return false;
    }
    return true;
}

// Sets every tile by the kind, with seeded rolls; the mover is seat 0. Pieces are the
// seats' dealt pieces laid on a few tiles each, without their shapes: the search and
// the rules look at states and covering pieces only.
Tile* Build_position(RenderArea& area, int kind, int share, QRandomGenerator& random)
{
    area.Complete_capture_animation();
    for (TilingSequence* piece : std::as_const(area.pieces)) {
        piece->placed_on = nullptr;
        piece->recapture_protected = false;
    }
    int laid[3] = {0, 0, 0};
    const auto cover = [&](Tile* tile, int seat) {
        const QList<TilingSequence*>& seat_pieces = area.player_pieces[seat];
        TilingSequence* piece = seat_pieces[laid[seat]++ / 3 % seat_pieces.size()];
        tile->state = seat + 2;
        tile->piece = piece;
        piece->placed_on = tile;
        if (kind == OPPONENTS && seat > 0 && random.bounded(3) == 0)
            piece->recapture_protected = true;
    };

    for (Tile* tile : std::as_const(area.tiles)) {
        tile->piece = nullptr;
        tile->state = TILE_NEUTRAL;
        const int roll = int(random.bounded(100));
        switch (kind) {
        case ALL_NEUTRAL:
            break;
        case MOVER_CHAINS:
            if (roll < 25)
                cover(tile, 0);
            else if (roll < 35)
                tile->state = TILE_FREE;
            break;
        case MOVER_COVERS:
            if (roll < share)
                cover(tile, 0);
            else if (roll < share + (100 - share) / 2)
                tile->state = TILE_FREE;
            break;
        case OPPONENTS:
            if (roll < 45)
                cover(tile, 0);
            else if (roll < 60)
                tile->state = TILE_FREE;
            else if (roll < 80)
                cover(tile, 1 + int(random.bounded(quint32(area.player_count - 1))));
            break;
        }
    }
    // The placed piece: a random tile and up to two of its neighbours.
    Tile* root = area.tiles.at(int(random.bounded(quint32(area.tiles.size()))));
    cover(root, 0);
    for (int slot = 0; slot < 2; ++slot)
        if (Tile* next = root->neighbors[random.bounded(root->sides)])
            next->state == TILE_PLAYER_1 ? void() : cover(next, 0);
    area.Determine_if_tiling_perimeter_is_neutral();
    area.player_to_move = 0;
    return root;
}

}  // namespace

class TestLoopSearchOracle : public QObject {
    Q_OBJECT

private slots:
    void built_positions_data();
    void built_positions();
    void shipped_boards_mid_game_data();
    void shipped_boards_mid_game();
};

void TestLoopSearchOracle::built_positions_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiling_size");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("share");
    QTest::addColumn<int>("positions");

    const struct {
        const char* name;
        int shape;
        int tiling_size;
    } boards[] = {
        {"hex", SHAPE_HEX, 7},
        {"quad", SHAPE_QUAD, 7},
        {"tri", SHAPE_TRI, 4},
    };
    for (const auto& board : boards) {
        QTest::addRow("%s, all neutral", board.name)
            << board.shape << board.tiling_size << 2 << int(ALL_NEUTRAL) << 0 << 12;
        QTest::addRow("%s, neutral with mover chains", board.name)
            << board.shape << board.tiling_size << 2 << int(MOVER_CHAINS) << 0 << 12;
        for (int share : {40, 60, 75, 90})
            QTest::addRow("%s, mover covers %d %%", board.name, share)
                << board.shape << board.tiling_size << 2 << int(MOVER_COVERS) << share << 12;
        for (int players : {2, 3})
            QTest::addRow("%s, %d players, opponents and protected pieces", board.name, players)
                << board.shape << board.tiling_size << players << int(OPPONENTS) << 0 << 12;
    }
    // Boards large enough that the candidates are tested in several batches, while
    // earlier ones are recorded.
    QTest::addRow("hex 397 tiles, mover covers 90 %%, tested in batches")
        << int(SHAPE_HEX) << 11 << 2 << int(MOVER_COVERS) << 90 << 3;
}

void TestLoopSearchOracle::built_positions()
{
    QFETCH(int, shape);
    QFETCH(int, tiling_size);
    QFETCH(int, players);
    QFETCH(int, kind);
    QFETCH(int, share);
    QFETCH(int, positions);

    RenderArea area;
    game_fixture::Stay_offline(area);
    area.player_count = players;
    area.current_board->shape = shape;
    area.current_board->tiles_count = 1000;
    area.current_board->tiling_size = tiling_size;
    area.board_rect = QRect(0, 0, 800, 600);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    area.game_state = GAME_PLAYING;

    int loops = 0;
    for (quint32 seed = 1; seed <= quint32(positions); ++seed) {
        QRandomGenerator random(seed * 7919u + quint32(kind * 100 + share + players));
        Tile* root = Build_position(area, kind, share, random);
        QVERIFY2(Same_capture_as_reference(area, root, &loops), qPrintable(QString::number(seed)));
    }
    area.Complete_capture_animation();
    // The kinds that can capture must have done so, or the comparison proved little.
    if (kind != ALL_NEUTRAL)
        QVERIFY(loops > 0);
}

void TestLoopSearchOracle::shipped_boards_mid_game_data()
{
    QTest::addColumn<int>("board");
    BoardsDirectory directory(nullptr);
    directory.Write(BoardsDirectory::Shipped_boards());
    RenderArea area;
    game_fixture::Stay_offline(area);
    for (int i = 1; i < area.boards.size(); ++i)
        QTest::addRow("%s", qPrintable(area.boards.at(i)->name)) << i;
}

// Whole random games: every piece move is applied as a move is, with the capture
// compared with the reference's from the same position.
void TestLoopSearchOracle::shipped_boards_mid_game()
{
    QFETCH(int, board);

    BoardsDirectory directory(nullptr);
    directory.Write(BoardsDirectory::Shipped_boards());
    RenderArea area;
    game_fixture::Stay_offline(area);
    area.Set_board(board);
    QVERIFY(game_fixture::Start_game(area, board % 2 ? 2 : 3, area.current_board->shape,
                                     area.current_board->tiles_count,
                                     area.current_board->tiling_size));

    QRandomGenerator random(quint32(board) * 31u + 5u);
    int loops = 0;
    for (int i = 0; i < 400 && area.game_state == GAME_PLAYING; ++i) {
        PlayerMove* move = game_fixture::Random_move(area, random, 0);
        if (move->Kind() != MOVE_PIECE) {
            area.Game_make_next_move(move, true, false);
            continue;
        }
        // The steps of a piece move, with the capture compared.
        area.Complete_capture_animation();
        area.player_to_move = move->seat;
        area.dragged_piece = area.pieces[move->piece];
        area.dragged_piece->anchor_index = move->tile;
        area.dragged_piece->rotation = move->rotation;
        area.hover_tile_index = move->board_tile;
        area.hover_tile = area.tiles[move->board_tile];
        area.Attach_player_piece_to_board();
        area.dragged_piece = nullptr;
        QVERIFY2(Same_capture_as_reference(area, area.hover_tile, &loops),
                 qPrintable(QString::number(i)));
        area.moves.append(move);
        area.passed[move->seat] = false;
        area.Move_player_pieces();
        area.Set_next_player_to_move();
    }
    area.Complete_capture_animation();
}

QUORBEL_TEST_MAIN(TestLoopSearchOracle)
#include "tst_loop_search_oracle.moc"
