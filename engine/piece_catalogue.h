// The piece catalogue: the fixed piece shapes of each tile shape, each a walk of
// neighbour indices from the piece's first tile, laid with first-tile orientation 0.
//
// Assumption to keep in mind: an entry's position is its index in
// RenderArea::piece_sequences, which the constructor fills from this table; the
// dealing order in Create_piece_set, not this numbering, fixes the piece ids.
#pragma once

enum Piece_walk {
    PIECE_HEX_X,
    PIECE_HEX_V,
    PIECE_HEX_U,
    PIECE_HEX_TRI,
    PIECE_HEX_STR8_STR8,
    PIECE_HEX_STR8_RIGHT,
    PIECE_HEX_RIGHT_STR8,
    PIECE_HEX_STR8,
    PIECE_HEX_RIGHT,
    // Three hexagon walks that have no name and that no dealing uses.
    PIECE_HEX_UNNAMED_1,
    PIECE_HEX_UNNAMED_2,
    PIECE_HEX_UNNAMED_3,
    PIECE_QUAD_U,
    PIECE_QUAD_DIAGONAL,
    PIECE_QUAD_X,
    PIECE_QUAD_OTHER,
    PIECE_QUAD_SQUARE,
    PIECE_QUAD_S,
    PIECE_QUAD_T,
    PIECE_QUAD_STR8_STR8,
    PIECE_QUAD_STR8,
    PIECE_QUAD_RIGHT,
    PIECE_TRI_F,
    PIECE_TRI_E,
    PIECE_TRI_D,
    PIECE_TRI_B,
    PIECE_TRI_C,
    PIECE_TRI_A,
    PIECE_WALK_COUNT
};

struct CataloguePiece {
    static constexpr int max_steps = 10;

    const char* name;  // empty for the unnamed walks
    int shape;         // Tile_shape
    int tile_count;    // counted towards the share; not always the tiles covered
    int step_count;
    int steps[max_steps];
};

// The entry of a walk, PIECE_HEX_X .. PIECE_TRI_A.
const CataloguePiece& Catalogue_piece(int walk);
