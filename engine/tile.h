// Tile: one cell of the board or of a piece, a regular triangle, square or hexagon
// that knows its neighbours by neighbour index, one slot per side.
//
// Neighbour slots: slot 0 points to the upper right for hexagons (-60 deg) and up
// triangles (-30 deg), straight up for squares and down triangles; a growing index
// turns clockwise on the screen (y grows downward). Links are symmetric: when slot i
// of a holds b, slot a->Get_symmetric_neighbor_index(i) of b holds a. A tile owns
// neither its neighbours nor its piece: destroying it frees nothing else.
#pragma once

#include <QPointF>

class TilingSequence;
class BoardPiecesSpec;
template <typename T> class QList;
template <typename T> class QQueue;
class QColor;
class QPainter;
class QPolygonF;
class RenderArea;

class Tile {
public:
    static constexpr int max_sides = 6;

    Tile(int sides, int orientation);
    ~Tile();

    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;

    // Wraps once: callers keep index + delta within -sides .. 2 * sides - 1.
    static int Wrap_slot(int index, int delta, int sides)
    {
        const int s = index + delta;
        return s < 0 ? s + sides : (s >= sides ? s - sides : s);
    }
    int Circular_modulus(int index, int delta) const { return Wrap_slot(index, delta, sides); }
    int Get_symmetric_neighbor_index(int index) const;
    float Get_distance_between_adjacent_tiles(float size, float gap) const;
    float Get_angle_from_neighbor_index(int index) const;
    // The first slot holding the tile; 0 when it is no neighbour.
    int Get_index_of_neighbor(const Tile* tile) const
    {
        for (int i = 0; i < max_sides; ++i)
            if (neighbors[i] == tile)
                return i;
        return 0;
    }
    bool Tile_is_border() const;

    // Growth (engine/tiling_growth.cpp).
    bool Create_and_queue_tile_neighbors(BoardPiecesSpec* definition, int* next_id,
                                         QQueue<Tile*>* queue, QList<Tile*>* tiles);

    // Distances (engine/tile_distances.cpp).
    void Calculate_radii_and_steps_to_center_tile(const Tile* centre, float unit);

    // Coordinate layout (engine/tile_coordinates.cpp).
    void Assign_tiling_tile_coordinates(Tile* centre_tile, Tile* parent, int index,
                                        float size, float gap);

    // Loop interior flood from this tile (engine/territory_capture.cpp).
    void Fill_interior_of_path_loop(bool capture, int owner, RenderArea* area);

    // Painting (frontend/tile_painting.cpp).
    void Paint_tile(const RenderArea* area, QPainter* painter, bool piece_tile) const;
    void Draw_tile_border(const QPolygonF& outline, int pen_width, const RenderArea* area,
                          QPainter* painter) const;
    QColor Get_color_for_owner(const RenderArea* area) const;
    void Paint_path_loops(const BoardPiecesSpec* definition, const RenderArea* area,
                          QPainter* painter) const;

    int sides;
    int orientation;
    int generation = 0;
    int steps_to_center = 0;
    float radius = 20.0f;
    int id = 0;
    int state = 1;  // TILE_FREE
    int scaffold_id = 0;
    QPointF center;
    Tile* neighbors[max_sides] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    Tile* scaffold_tile = nullptr;
    TilingSequence* piece = nullptr;
    int coordinates_assigned = 0;
    int visited = 0;
    int destroying = 0;
    int neighbors_created = 0;
    // Single-precision pi: every client must compute the same directions bit for bit.
    float pi = 3.14159274f;
};
