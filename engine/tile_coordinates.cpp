// Tile centres derived from the neighbour graph: a depth-first walk from the centre
// tile in which every tile is placed from the first neighbour that reaches it. The
// walk uses an explicit stack that visits tiles in exactly the order of the
// recursive form, since its depth would otherwise grow with the number of tiles.
#include "frontend/renderarea.h"

#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

void Place_tile(Tile* tile, const Tile* parent, int index, float size, float gap)
{
    if (!parent) {
        tile->center = QPointF(0.0, 0.0);
    } else {
        const int slot_of_parent = tile->Get_symmetric_neighbor_index(index);
        const float angle = parent->Get_angle_from_neighbor_index(slot_of_parent);
        const float distance = tile->Get_distance_between_adjacent_tiles(size, gap);
        const float dx = std::cos(angle) * distance;
        const float dy = std::sin(angle) * distance;
        tile->center = QPointF(parent->center.x() + dx, parent->center.y() + dy);
    }
    tile->coordinates_assigned = 1;
}

}  // namespace

void Tile::Assign_tiling_tile_coordinates(Tile* /*centre_tile*/, Tile* parent, int index,
                                          float size, float gap)
{
    struct Frame {
        Tile* tile;
        int next_slot;
    };
    Place_tile(this, parent, index, size, gap);
    QVector<Frame> stack;
    stack.append({this, 0});
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        Tile* tile = frame.tile;
        Tile* next = nullptr;
        int next_index = 0;
        while (frame.next_slot < max_sides) {
            const int k = frame.next_slot++;
            Tile* neighbor = tile->neighbors[k];
            if (neighbor && !neighbor->coordinates_assigned) {
                next = neighbor;
                next_index = tile->Get_symmetric_neighbor_index(k);
                break;
            }
        }
        if (!next) {
            stack.removeLast();
            continue;
        }
        Place_tile(next, tile, next_index, size, gap);
        stack.append({next, 0});  // invalidates frame; it is not used again
    }
}

float RenderArea::Assign_tiling_tile_coordinates()
{
    if (!center_tile)
        return 0.0f;
    for (Tile* tile : std::as_const(tiles))
        tile->coordinates_assigned = 0;
    center_tile->Assign_tiling_tile_coordinates(center_tile, nullptr, 0, board_tile_radius,
                                                float(tile_gap));

    const float r = board_tile_radius;
    float min_x = 12357.0f, min_y = 12357.0f, max_x = -12357.0f, max_y = -12357.0f;
    for (const Tile* tile : std::as_const(tiles)) {
        const float x = float(tile->center.x());
        const float y = float(tile->center.y());
        min_x = std::min(min_x, x - r);
        min_y = std::min(min_y, y - r);
        max_x = std::max(max_x, x + r);
        max_y = std::max(max_y, y + r);
    }
    return std::max(max_x - min_x, max_y - min_y);
}
