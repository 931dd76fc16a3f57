// TilingSequence: one piece, a walk of neighbour indices from its first tile, with
// the walk precomputed in every rotation, and the piece's own tile objects.
//
// Assumption to keep in mind: a piece owns the Tile objects in `tiles`, but neither
// its destructor nor copy assignment touches them. Whoever deletes a piece deletes
// its tiles first, and copies are only made of a freshly dealt piece whose `tiles`
// is still empty, so that no tile object is ever shared by two pieces.
#pragma once

#include <QRect>
#include <QString>
#include <QVector>

class Tile;

class TilingSequence {
public:
    static constexpr int max_rotations = 6;

    int id = 0;              // index of the piece in RenderArea::pieces
    int sides = 0;           // Tile_shape of the piece's tiles
    // Element r is the catalogue walk with r added to every step modulo `sides`;
    // the slots from `sides` on stay empty.
    QVector<int> sequences[max_rotations];
    int first_tile_orientation = 0;  // Triangle_orientation of the first tile
    int tile_count = 0;      // the catalogue's count, used for the key and the share
    int owner = 0;           // owner code: seat + 2
    QString name;
    QVector<Tile*> tiles;    // one per walk position (walk length + 1), owned
    QRect bounding_box;      // where the piece is currently drawn
    QString sort_key;
    int anchor_index = 0;    // index in `tiles` of the tile the piece is held by
    int rotation = 0;        // selects the element of `sequences` in use
    Tile* placed_on = nullptr;  // board tile under the anchor once played
    bool recapture_protected = false;
};

// Tray order: unplaced pieces first, larger pieces first, pieces of one catalogue
// name together, and for triangles orientation 0 before 1 within one name.
bool TilingSequenceSort(const TilingSequence* a, const TilingSequence* b);
