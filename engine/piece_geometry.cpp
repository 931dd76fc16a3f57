// A piece's own tiles at a chosen radius, built on the board tiling as a scaffold:
// the walk is laid on the board tiles around the centre tile, so that the piece
// tiles can be linked to each other exactly as the board tiles beneath them are.
//
// The arithmetic is single precision where it feeds the tray and drag geometry,
// with whole-pixel moves, so that every client draws and hit-tests the same pixels.
#include "engine/piece_catalogue.h"
#include "frontend/renderarea.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks a board tile as lying under a piece tile during one build.
constexpr int scaffold_mark = 1127;

void Mark_scaffold(Tile* board_tile, Tile* piece_tile, QList<int>* marked_ids)
{
    if (!board_tile)
        return;
    board_tile->scaffold_id = scaffold_mark;
    board_tile->scaffold_tile = piece_tile;
    marked_ids->append(board_tile->id);
}

Tile* New_piece_tile(TilingSequence* piece, int orientation, QPointF center)
{
    auto* tile = new Tile(piece->sides, orientation);
    tile->center = center;
    tile->piece = piece;
    tile->state = piece->owner;
    return tile;
}

}  // namespace

Tile* RenderArea::Piece_scaffold_start_tile(const TilingSequence* piece) const
{
    // A triangle piece that starts on a down triangle starts on the centre tile's
    // slot-0 neighbour, the nearest tile of that orientation.
    if (center_tile && piece->sides == SHAPE_TRI && piece->first_tile_orientation == 1)
        return center_tile->neighbors[0];
    return center_tile;
}

void RenderArea::Assign_player_piece_tile_centers_and_box(TilingSequence* piece, QPointF origin,
                                                          float radius)
{
    Delete_piece_tiles(piece);
    Clear_scaffold_ids();

    // The board tile under the current piece tile. Dealing refuses boards that
    // cannot hold a walk around the centre; should one get here all the same, the
    // piece still gets its tiles, only without the links the scaffold would give.
    Tile* board = Piece_scaffold_start_tile(piece);
    Tile* current = New_piece_tile(piece, piece->first_tile_orientation, origin);
    Mark_scaffold(board, current, &scaffold_marked_ids);
    piece->tiles.append(current);

    float min_x = float(origin.x()) - radius;
    float max_x = float(origin.x()) + radius;
    float min_y = float(origin.y()) - radius;
    float max_y = float(origin.y()) + radius;

    const float gap = float(tile_gap);
    for (int step : std::as_const(piece->sequences[0])) {
        board = board ? board->neighbors[step] : nullptr;
        const float distance = current->Get_distance_between_adjacent_tiles(radius, gap);
        const float angle = current->Get_angle_from_neighbor_index(step);
        const float dx = std::cos(angle) * distance;
        const float dy = std::sin(angle) * distance;
        // Orientation alternates along the walk for every shape; only triangles read it.
        Tile* next = New_piece_tile(piece, (current->orientation + 1) % 2,
                                    current->center + QPointF(dx, dy));
        // A position reached twice keeps the later tile.
        Mark_scaffold(board, next, &scaffold_marked_ids);
        piece->tiles.append(next);
        current = next;

        const float x = float(next->center.x());
        const float y = float(next->center.y());
        min_x = std::min(min_x, x - radius);
        max_x = std::max(max_x, x + radius);
        min_y = std::min(min_y, y - radius);
        max_y = std::max(max_y, y + radius);
    }

    piece->bounding_box = QRect(QPoint(int(min_x), int(min_y)), QPoint(int(max_x), int(max_y)));

    // Link each piece tile as the board tile under it is linked; of two tiles on one
    // position the earlier gets its own links, but nothing links back to it.
    board = Piece_scaffold_start_tile(piece);
    for (int j = 0; j < piece->tiles.size() && board; ++j) {
        if (j > 0) {
            board = board->neighbors[piece->sequences[0][j - 1]];
            if (!board)
                break;
        }
        for (int slot = 0; slot < Tile::max_sides; ++slot) {
            const Tile* neighbor = board->neighbors[slot];
            if (neighbor && neighbor->scaffold_id == scaffold_mark && neighbor->scaffold_tile)
                piece->tiles[j]->neighbors[slot] = neighbor->scaffold_tile;
        }
    }
}

void RenderArea::Assign_coordinates_to_player_pieces()
{
    for (int seat = 0; seat < player_count && seat < 3; ++seat) {
        for (TilingSequence* piece : std::as_const(player_pieces[seat]))
            if (!piece->placed_on)
                Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), piece_tile_radius);
        // Placed pieces keep their tiles and go to the end of the list.
        std::sort(player_pieces[seat].begin(), player_pieces[seat].end(), TilingSequenceSort);
    }
}

void RenderArea::Rotate_piece(TilingSequence* piece, bool reverse) const
{
    const Tile shape_probe(piece->sides, 0);
    piece->rotation = shape_probe.Circular_modulus(piece->rotation, reverse ? -1 : 1);
}

void RenderArea::Move_piece_tile_center_to(TilingSequence* piece, QPointF point) const
{
    if (piece->anchor_index < 0 || piece->anchor_index >= piece->tiles.size())
        return;
    const QPointF anchor = piece->tiles[piece->anchor_index]->center;
    // Whole pixels keep each centre's fraction, so the anchor lands within a pixel.
    const int dx = int(point.x() - anchor.x());
    const int dy = int(point.y() - anchor.y());
    piece->bounding_box.translate(dx, dy);
    for (Tile* tile : std::as_const(piece->tiles))
        tile->center += QPointF(dx, dy);
}

void RenderArea::Move_piece_bounding_box_to(TilingSequence* piece, QPoint top_left) const
{
    const int dx = top_left.x() - piece->bounding_box.left();
    const int dy = top_left.y() - piece->bounding_box.top();
    piece->bounding_box.translate(dx, dy);
    for (Tile* tile : std::as_const(piece->tiles))
        tile->center += QPointF(dx, dy);
}

void RenderArea::Clear_scaffold_ids()
{
    // Only a build marks tiles, so only the last build's tiles carry marks: clearing
    // those leaves every board tile clear, as a sweep of the board would, at the cost
    // of one piece instead of the board once per piece. Ids, not pointers, since the
    // board may have been grown anew since; an id of the new board names a tile that
    // no build marked, and clearing it changes nothing.
    for (int id : std::as_const(scaffold_marked_ids)) {
        if (id < 0 || id >= tiles.size())
            continue;
        tiles[id]->scaffold_id = 0;
        tiles[id]->scaffold_tile = nullptr;
    }
    scaffold_marked_ids.clear();
}

void RenderArea::Delete_piece_tiles(TilingSequence* piece) const
{
    qDeleteAll(piece->tiles);
    piece->tiles.clear();
}

bool RenderArea::Board_holds_piece_walks() const
{
    if (!center_tile || !current_board)
        return false;
    // Pieces are built in rotation 0 from the centre tile, every one dealt with
    // first-tile orientation 0; each tile that a walk reaches must exist.
    for (int walk = 0; walk < PIECE_WALK_COUNT; ++walk) {
        if (Catalogue_piece(walk).shape != current_board->shape)
            continue;
        const Tile* tile = center_tile;
        for (int step : piece_sequences[walk]) {
            tile = tile->neighbors[step];
            if (!tile)
                return false;
        }
    }
    return true;
}
