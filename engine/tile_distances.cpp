// Distance and greedy step count of a tile to the centre tile. The step count is
// the length of a descent that always takes the neighbour most nearly in line with
// the centre; it is capped because a walk over a cut board need not arrive.
//
// The move taken from a tile depends only on that tile and the centre, never on
// where the descent began, so for a whole board every tile's move is computed once
// and the counts follow as steps(T) = min(cap, 1 + steps(next(T))): the board
// costs one pass instead of one walk per tile, with the same counts.
#include "frontend/renderarea.h"

#include <QLineF>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

constexpr int max_steps_to_center = 100;

// Unsigned angle in degrees between the directions from -> to of two segments.
double Angle_between(const QPointF& from1, const QPointF& to1, const QPointF& from2,
                     const QPointF& to2)
{
    const double x1 = to1.x() - from1.x(), y1 = to1.y() - from1.y();
    const double x2 = to2.x() - from2.x(), y2 = to2.y() - from2.y();
    const double l1 = std::sqrt(x1 * x1 + y1 * y1), l2 = std::sqrt(x2 * x2 + y2 * y2);
    if (l1 == 0.0 || l2 == 0.0)
        return 0.0;
    double c = (x1 * x2 + y1 * y2) / (l1 * l2);
    c = std::max(-1.0, std::min(1.0, c));
    return std::acos(c) * 180.0 / M_PI;
}

// The neighbour of `current` whose direction to `current` is most nearly that of
// the centre to `current`; among equal angles the lowest slot. Null without
// neighbours. Every state counts, omitted tiles included.
const Tile* Next_toward_centre(const Tile* current, const Tile* centre)
{
    const Tile* best = nullptr;
    double best_angle = 360.0;
    for (const Tile* neighbor : current->neighbors) {
        if (!neighbor)
            continue;
        const double angle =
            Angle_between(centre->center, current->center, neighbor->center, current->center);
        if (angle < best_angle) {
            best_angle = angle;
            best = neighbor;
        }
    }
    return best;
}

float Radius_in_units(const Tile* tile, const Tile* centre, float unit)
{
    return float(QLineF(tile->center, centre->center).length() / unit);
}

}  // namespace

void Tile::Calculate_radii_and_steps_to_center_tile(const Tile* centre, float unit)
{
    steps_to_center = 0;
    radius = Radius_in_units(this, centre, unit);

    const Tile* current = this;
    while (current != centre && steps_to_center < max_steps_to_center) {
        const Tile* next = Next_toward_centre(current, centre);
        if (!next)
            break;
        ++steps_to_center;
        current = next;
    }
}

void RenderArea::Calculate_radii_and_steps_to_center_tile()
{
    Calculate_radii_and_steps_to_center_tile(board_tile_radius);
}

void RenderArea::Calculate_radii_and_steps_to_center_tile(float unit)
{
    if (!center_tile)
        return;
    const int count = int(tiles.size());

    // The shared pass indexes tiles by id; a list that breaks tiles[id] == tile
    // (never a grown board) takes the walk tile by tile.
    const auto index_of = [&](const Tile* tile) {
        return tile && tile->id >= 0 && tile->id < count && tiles[tile->id] == tile ? tile->id
                                                                                      : -1;
    };
    bool indexed = index_of(center_tile) >= 0;
    QVector<int> next(count, -1);  // -1: the descent ends here
    for (int i = 0; i < count && indexed; ++i) {
        if (tiles[i]->id != i) {
            indexed = false;
            break;
        }
        if (tiles[i] == center_tile)
            continue;
        const Tile* step = Next_toward_centre(tiles[i], center_tile);
        if (step && index_of(step) < 0)
            indexed = false;
        else if (step)
            next[i] = step->id;
    }
    if (!indexed) {
        for (Tile* tile : std::as_const(tiles))
            tile->Calculate_radii_and_steps_to_center_tile(center_tile, unit);
        return;
    }

    constexpr int unknown = -1;
    constexpr int on_path = -2;
    QVector<int> steps(count, unknown);
    QVector<int> path;
    for (int start = 0; start < count; ++start) {
        // Follow the moves until a tile whose count is known, one where the descent
        // ends, or one already on this path (a cycle, which never arrives).
        int k = start;
        int known = 0;
        while (steps[k] == unknown) {
            if (next[k] < 0) {
                steps[k] = 0;
                break;
            }
            steps[k] = on_path;
            path.append(k);
            k = next[k];
        }
        if (steps[k] == on_path)
            known = max_steps_to_center;
        else
            known = steps[k];
        while (!path.isEmpty()) {
            const int t = path.takeLast();
            known = known == max_steps_to_center ? known : known + 1;
            steps[t] = known;
        }
    }

    for (int i = 0; i < count; ++i) {
        tiles[i]->steps_to_center = steps[i];
        tiles[i]->radius = Radius_in_units(tiles[i], center_tile, unit);
    }
}
