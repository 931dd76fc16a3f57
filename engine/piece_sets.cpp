// Dealing: every seat gets the same set of catalogue pieces, sized to its share of
// the playable tiles. Piece ids are the dealing order, seat 0's set first, and moves
// name pieces by id, so every client must deal exactly this sequence.
#include "engine/piece_catalogue.h"
#include "frontend/renderarea.h"

#include <algorithm>
#include <vector>

namespace {

struct BatchEntry {
    int walk;
    int copies;
};

// One batch per shape, each dealt while the share is above the tiles counted so
// far; the counts are the batches' catalogue tile counts.
constexpr int hexagon_batch_tiles = 32;
const BatchEntry hexagon_batch[] = {
    {PIECE_HEX_U, 1},          {PIECE_HEX_TRI, 1},  {PIECE_HEX_STR8_STR8, 1},
    {PIECE_HEX_STR8_RIGHT, 1}, {PIECE_HEX_RIGHT_STR8, 1}, {PIECE_HEX_STR8, 2},
    {PIECE_HEX_RIGHT, 2}};

constexpr int square_batch_tiles = 33;
const BatchEntry square_batch[] = {
    {PIECE_QUAD_SQUARE, 1},    {PIECE_QUAD_S, 2}, {PIECE_QUAD_T, 1},
    {PIECE_QUAD_STR8_STR8, 2}, {PIECE_QUAD_STR8, 2},  {PIECE_QUAD_RIGHT, 1}};

constexpr int triangle_batch_tiles = 31;
const BatchEntry triangle_batch[] = {
    {PIECE_TRI_F, 1}, {PIECE_TRI_E, 1}, {PIECE_TRI_D, 1},
    {PIECE_TRI_B, 1}, {PIECE_TRI_C, 1}, {PIECE_TRI_A, 2}};

// How many distinct tiles of a board of `board_tiles` tiles the ids name.
int Distinct_board_tiles(const QList<int>& ids, int board_tiles)
{
    std::vector<bool> named(size_t(std::max(board_tiles, 0)), false);
    int count = 0;
    for (int id : ids) {
        if (id < 0 || id >= board_tiles || named[size_t(id)])
            continue;
        named[size_t(id)] = true;
        ++count;
    }
    return count;
}

}  // namespace

void RenderArea::Create_tiling_pieces(int copies, int owner, const QString& name, int sides,
                                      int first_tile_orientation, const QVector<int>& walk,
                                      int tile_count)
{
    const int seat = owner - 2;
    if (seat < 0 || seat > 2)
        return;

    auto* piece = new TilingSequence;
    piece->sides = sides;
    piece->first_tile_orientation = first_tile_orientation;
    piece->id = next_piece_id++;
    piece->sequences[0] = walk;
    piece->tile_count = tile_count;
    piece->owner = owner;
    piece->name = name;
    piece->anchor_index = 0;
    piece->rotation = 0;
    piece->placed_on = nullptr;
    piece->recapture_protected = false;

    const Tile shape_probe(sides, 0);
    for (int r = 1; r < sides && r < TilingSequence::max_rotations; ++r) {
        if (r == 1)
            piece->sort_key = QChar(91 - tile_count);
        for (int step : walk) {
            piece->sequences[r].append(shape_probe.Circular_modulus(step, r));
            if (r == 1)
                piece->sort_key += QChar(65 + step);
        }
    }

    player_pieces[seat].append(piece);
    pieces.append(piece);

    // The copies are made while the first piece has no tiles yet, so no tile object
    // is shared between them.
    for (int i = 1; i < copies; ++i) {
        auto* copy = new TilingSequence;
        *copy = *piece;
        copy->id = next_piece_id++;
        player_pieces[seat].append(copy);
        pieces.append(copy);
    }
}

void RenderArea::Deal_catalogue_piece(int copies, int owner, int walk)
{
    const CataloguePiece& entry = Catalogue_piece(walk);
    Create_tiling_pieces(copies, owner, QString::fromLatin1(entry.name), entry.shape, 0,
                         piece_sequences[walk], entry.tile_count);
}

void RenderArea::Create_piece_set(int copies, int owner)
{
    if (!current_board || player_count < 1)
        return;
    const BoardPiecesSpec* board = current_board;

    // From the lists, not the tiles' states: every client computes the same share
    // from the same definition. Each list counts the distinct tiles of this board it
    // names, so that no list, however long, deals more than the board holds.
    const int board_tiles = int(tiles.size());
    const int playable = board_tiles - Distinct_board_tiles(board->neutral_tile_ids, board_tiles)
                         - Distinct_board_tiles(board->omitted_tile_ids, board_tiles)
                         - Distinct_board_tiles(board->removed_tile_ids, board_tiles)
                         + Distinct_board_tiles(board->restored_tile_ids, board_tiles);
    const int share = playable / player_count;

    // The counted tiles follow `copies` even below 1, while at least one piece of
    // each large kind is dealt.
    int counted = 0;
    auto deal_batches = [&](const BatchEntry* batch, int entries, int batch_tiles) {
        while (share > counted) {
            for (int i = 0; i < entries; ++i)
                Deal_catalogue_piece(batch[i].copies, owner, batch[i].walk);
            counted += batch_tiles;
        }
    };

    switch (board->shape) {
    case SHAPE_HEX:
        if (share > 30) {
            Deal_catalogue_piece(copies, owner, PIECE_HEX_X);
            counted = 6 * copies;
        }
        Deal_catalogue_piece(copies, owner, PIECE_HEX_V);
        counted += 5 * copies;
        deal_batches(hexagon_batch, int(std::size(hexagon_batch)), hexagon_batch_tiles);
        break;
    case SHAPE_QUAD:
        Deal_catalogue_piece(copies, owner, PIECE_QUAD_U);
        counted = 5 * copies;
        if (share > 24) {
            Deal_catalogue_piece(copies, owner, PIECE_QUAD_DIAGONAL);
            Deal_catalogue_piece(copies, owner, PIECE_QUAD_X);
            Deal_catalogue_piece(copies, owner, PIECE_QUAD_OTHER);
            counted = 20 * copies;
        }
        deal_batches(square_batch, int(std::size(square_batch)), square_batch_tiles);
        break;
    case SHAPE_TRI:
        deal_batches(triangle_batch, int(std::size(triangle_batch)), triangle_batch_tiles);
        break;
    default:
        break;
    }
}

void RenderArea::Create_players_pieces(int copies)
{
    Delete_player_piece_sets();
    next_piece_id = 0;
    if (!current_board)
        return;

    if (!Board_holds_piece_walks()) {
        qWarning("Board \"%s\" is too small to hold every piece around its centre tile; "
                 "no pieces are dealt.",
                 qPrintable(current_board->name));
        return;
    }
    // The copies come from a definition, which is outside input.
    const int bounded = std::clamp(copies, -max_large_piece_copies, max_large_piece_copies);
    if (bounded != copies)
        qWarning("Board \"%s\" asks for %d copies of the large pieces; %d are dealt.",
                 qPrintable(current_board->name), copies, bounded);

    const char* list = nullptr;
    int id = 0;
    if (current_board->Find_id_off_the_board(int(tiles.size()), &list, &id))
        qWarning("Board \"%s\" lists tile %d in its %s list, but it has tiles 0 to %d; "
                 "no such id counts towards the pieces dealt.",
                 qPrintable(current_board->name), id, list, int(tiles.size()) - 1);

    for (int seat = 0; seat < player_count && seat < 3; ++seat)
        Create_piece_set(bounded, Owner_code_of_seat(seat));
}

void RenderArea::Delete_player_piece_sets()
{
    // `pieces` only indexes them; the seats' lists own them.
    pieces.clear();
    for (int seat = 0; seat < 3; ++seat) {
        for (TilingSequence* piece : std::as_const(player_pieces[seat])) {
            Delete_piece_tiles(piece);
            delete piece;
        }
        player_pieces[seat].clear();
        tray_scroll_offset[seat] = 0;
    }
}
