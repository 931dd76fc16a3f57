#include "tile.h"

Tile::Tile(int sides_, int orientation_) : sides(sides_), orientation(orientation_) {}

Tile::~Tile()
{
    destroying = 1;
}

int Tile::Get_symmetric_neighbor_index(int index) const
{
    switch (sides) {
    case 6:
        return Circular_modulus(index, 3);
    case 4:
        return Circular_modulus(index, 2);
    case 3: {
        // An up triangle's neighbours are down triangles and conversely, so the
        // two tables are each other's inverses.
        static const int up[3] = {2, 0, 1};
        static const int down[3] = {1, 2, 0};
        if (index < 0 || index > 2)
            return 0;
        return orientation == 0 ? up[index] : down[index];
    }
    default:
        return 0;
    }
}

float Tile::Get_distance_between_adjacent_tiles(float size, float gap) const
{
    double k;
    switch (sides) {
    case 3: k = 0.5; break;
    case 4: k = 0.70711; break;
    case 6: k = 0.86603; break;
    default: return gap;
    }
    return float(2.0 * size * k) + gap;
}

float Tile::Get_angle_from_neighbor_index(int index) const
{
    float f;
    switch (sides) {
    case 6: f = float(index) * 0.16666667f + 0.083333336f; break;
    case 4: f = float(index) * 0.25f; break;
    case 3:
        f = orientation == 0 ? float(index) * 0.33333334f + 0.16666667f
                             : float(index) * 0.33333334f;
        break;
    default: f = -0.0f; break;
    }
    // The fraction is single precision; the shift and the product are double, then
    // one conversion: the same bits on every client.
    return float(2.0 * double(pi) * (double(f) - 0.25));
}

bool Tile::Tile_is_border() const
{
    for (int i = 0; i < sides && i < max_sides; ++i)
        if (neighbors[i] == nullptr)
            return true;
    return false;
}
