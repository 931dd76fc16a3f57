// Where a piece may go and putting it there. Both walk the board from the board
// tile under the piece's anchor tile along the piece's walk in its current
// rotation: forward to the walk's end, and backward, through the slot that leads
// back, to the walk's start.
//
// The legality test runs on every mouse move of a drag, so the walk allocates
// nothing and stops at the first tile that refuses.
#include "frontend/renderarea.h"

namespace {

// Calls visit on every board tile the piece covers apart from anchor_tile itself;
// false as soon as the walk leaves the board or visit answers false.
template <typename Visit>
bool Walk_piece_from_anchor(const TilingSequence* piece, int anchor_index, int rotation,
                            Tile* anchor_tile, Visit visit)
{
    const QVector<int>& walk = piece->sequences[rotation];
    const int last = int(walk.size());  // index of the piece's last tile

    Tile* tile = anchor_tile;
    for (int k = anchor_index; k < last; ++k) {
        tile = tile->neighbors[walk[k]];
        if (!tile || !visit(tile))
            return false;
    }

    // On triangles the slot back depends on the orientation of piece tile j, which
    // alternates from the first tile's along the walk.
    const Tile shape_probes[2] = {Tile(piece->sides, 0), Tile(piece->sides, 1)};
    tile = anchor_tile;
    for (int j = anchor_index - 1; j >= 0; --j) {
        const Tile& probe = shape_probes[(piece->first_tile_orientation + j) % 2];
        tile = tile->neighbors[probe.Get_symmetric_neighbor_index(walk[j])];
        if (!tile || !visit(tile))
            return false;
    }
    return true;
}

bool Walk_arguments_in_range(const TilingSequence* piece, int anchor_index, int rotation)
{
    return piece->sides >= 3 && piece->sides <= TilingSequence::max_rotations && rotation >= 0
           && rotation < piece->sides && anchor_index >= 0
           && anchor_index <= piece->sequences[rotation].size();
}

}  // namespace

bool RenderArea::Dragged_piece_can_be_played() const
{
    const TilingSequence* piece = dragged_piece;
    if (!piece || !hover_tile || !Walk_arguments_in_range(piece, piece->anchor_index, piece->rotation))
        return false;
    const int anchor = piece->anchor_index;

    // A triangle's anchor tile only fits over a board triangle of its own orientation.
    if (piece->sides == SHAPE_TRI
        && hover_tile->orientation != ((anchor % 2) + piece->first_tile_orientation) % 2)
        return false;

    // The hovered tile itself is the caller's to examine.
    return Walk_piece_from_anchor(piece, anchor, piece->rotation, hover_tile,
                                  [](const Tile* tile) { return tile->state == TILE_FREE; });
}

bool RenderArea::Piece_walk_is_on_board(const TilingSequence* piece, int anchor_index,
                                        int rotation, Tile* board_tile) const
{
    if (!piece || !board_tile || !Walk_arguments_in_range(piece, anchor_index, rotation))
        return false;
    return Walk_piece_from_anchor(piece, anchor_index, rotation, board_tile,
                                  [](const Tile*) { return true; });
}

const Tile* RenderArea::First_taken_tile_under_piece(const TilingSequence* piece,
                                                     int anchor_index, int rotation,
                                                     Tile* board_tile) const
{
    if (!piece || !board_tile || !Walk_arguments_in_range(piece, anchor_index, rotation))
        return nullptr;
    if (board_tile->state != TILE_FREE)
        return board_tile;
    const Tile* taken = nullptr;
    Walk_piece_from_anchor(piece, anchor_index, rotation, board_tile, [&taken](const Tile* tile) {
        if (tile->state != TILE_FREE)
            taken = tile;
        return !taken;
    });
    return taken;
}

void RenderArea::Attach_player_piece_to_board()
{
    TilingSequence* piece = dragged_piece;
    Tile* anchor_tile = hover_tile;
    // Attaching tests no rule, but it never walks through a missing tile: a move
    // whose walk leaves the board changes nothing.
    if (!Piece_walk_is_on_board(piece, piece ? piece->anchor_index : 0,
                                piece ? piece->rotation : 0, anchor_tile)) {
        qWarning("A piece move whose tiles are not all on the board was not attached.");
        return;
    }

    Move_piece_tile_center_to(piece, anchor_tile->center);
    piece->placed_on = anchor_tile;
    auto claim = [piece](Tile* tile) {
        tile->piece = piece;
        tile->state = piece->owner;
        return true;
    };
    claim(anchor_tile);
    Walk_piece_from_anchor(piece, piece->anchor_index, piece->rotation, anchor_tile, claim);
}
