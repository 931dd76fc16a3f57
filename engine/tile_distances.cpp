// Distance and greedy step count of a tile to the centre tile. The step count is
// the length of a descent that always takes the neighbour most nearly in line with
// the centre; it is capped because a walk over a cut board need not arrive.
#include "frontend/renderarea.h"

#include <QLineF>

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

}  // namespace

void Tile::Calculate_radii_and_steps_to_center_tile(const Tile* centre, float unit)
{
    steps_to_center = 0;
    radius = float(QLineF(center, centre->center).length() / unit);

    const Tile* current = this;
    while (current != centre && steps_to_center < max_steps_to_center) {
        const Tile* best = nullptr;
        double best_angle = 360.0;
        for (Tile* neighbor : current->neighbors) {
            if (!neighbor)
                continue;
            const double angle =
                Angle_between(centre->center, current->center, neighbor->center, current->center);
            if (angle < best_angle) {
                best_angle = angle;
                best = neighbor;
            }
        }
        if (!best)
            break;
        ++steps_to_center;
        current = best;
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
    for (Tile* tile : std::as_const(tiles))
        tile->Calculate_radii_and_steps_to_center_tile(center_tile, unit);
}
