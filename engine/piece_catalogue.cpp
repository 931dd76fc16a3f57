// The catalogue's walks. piece_tri_e covers seven distinct triangles but counts as
// five: the count drives the sort key and the share, and every client must deal the
// same pieces, so it is kept as it is.
#include "engine/piece_catalogue.h"

#include "frontend/renderarea.h"

// Adding a Piece_walk without growing piece_sequences to match stops the build here.
static_assert(PIECE_WALK_COUNT == sizeof(RenderArea::piece_sequences) / sizeof(QVector<int>),
              "every catalogue walk has its slot in piece_sequences");

namespace {

// Entries must follow the Piece_walk enum order, since the enum value is the index. Fields are
// name, shape, tile_count, step_count and steps, and unused step slots are zero. step_count can
// exceed tile_count - 1, as in piece_quad_x with 8 steps and a count of 5.
const CataloguePiece catalogue[PIECE_WALK_COUNT] = {
    {"piece_hex_x", SHAPE_HEX, 6, 7, {0, 5, 2, 1, 0, 3, 2}},
    {"piece_hex_v", SHAPE_HEX, 5, 4, {0, 0, 4, 4}},
    {"piece_hex_u", SHAPE_HEX, 4, 3, {0, 1, 2}},
    {"piece_hex_tri", SHAPE_HEX, 4, 4, {0, 5, 2, 1}},
    {"piece_hex_str8_str8", SHAPE_HEX, 4, 3, {0, 0, 0}},
    {"piece_hex_str8_RIGHT", SHAPE_HEX, 4, 3, {0, 0, 2}},
    {"piece_hex_right_str8", SHAPE_HEX, 4, 3, {0, 1, 0}},
    {"piece_hex_str8", SHAPE_HEX, 3, 2, {0, 0}},
    {"piece_hex_right", SHAPE_HEX, 3, 2, {0, 1}},
    {"", SHAPE_HEX, 3, 2, {0, 2}},
    {"", SHAPE_HEX, 4, 3, {0, 2, 0}},
    {"", SHAPE_HEX, 4, 3, {0, 0, 1}},
    {"piece_quad_u", SHAPE_QUAD, 5, 4, {0, 1, 1, 2}},
    {"piece_quad_diagonal", SHAPE_QUAD, 5, 4, {0, 1, 0, 1}},
    {"piece_quad_x", SHAPE_QUAD, 5, 8, {0, 2, 1, 3, 2, 0, 3, 1}},
    {"piece_quad_other", SHAPE_QUAD, 5, 5, {0, 1, 0, 2, 1}},
    {"piece_quad_square", SHAPE_QUAD, 4, 3, {0, 1, 2}},
    {"piece_quad_s", SHAPE_QUAD, 4, 3, {0, 3, 0}},
    {"piece_quad_t", SHAPE_QUAD, 4, 4, {0, 0, 2, 1}},
    {"piece_quad_str8_str8", SHAPE_QUAD, 4, 3, {0, 0, 0}},
    {"piece_quad_str8", SHAPE_QUAD, 3, 2, {0, 0}},
    {"piece_quad_right", SHAPE_QUAD, 3, 2, {0, 1}},
    {"piece_tri_f", SHAPE_TRI, 7, 10, {2, 0, 1, 1, 0, 1, 2, 2, 1, 2}},
    {"piece_tri_e", SHAPE_TRI, 5, 6, {0, 0, 0, 1, 1, 1}},
    {"piece_tri_d", SHAPE_TRI, 5, 4, {0, 0, 2, 0}},
    {"piece_tri_b", SHAPE_TRI, 4, 3, {0, 0, 0}},
    {"piece_tri_c", SHAPE_TRI, 4, 3, {0, 0, 2}},
    {"piece_tri_a", SHAPE_TRI, 3, 2, {0, 0}},
};

}  // namespace

// There is no bounds check, so `walk` must lie in 0 to PIECE_WALK_COUNT - 1.
const CataloguePiece& Catalogue_piece(int walk)
{
    return catalogue[walk];
}

void RenderArea::Fill_piece_sequences()
{
    for (int walk = 0; walk < PIECE_WALK_COUNT; ++walk) {
        const CataloguePiece& entry = catalogue[walk];
        // Only the first step_count steps are copied, so the trailing zeros never reach a walk.
        piece_sequences[walk] = QVector<int>(entry.steps, entry.steps + entry.step_count);
    }
}
