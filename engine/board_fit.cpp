// Fitting the board into the board area: a board that fits at the default radius
// is shown at it and never enlarged; a larger one shrinks until its bounding box
// fills the smaller side less the margin, but never below the minimum radius.
#include "frontend/renderarea.h"

#include <algorithm>

void RenderArea::Resize_board()
{
    const int h = board_rect.bottom() - board_rect.top() + 1;
    const int w = board_rect.right() - board_rect.left() + 1;

    board_tile_radius = default_board_tile_radius;
    tiling_extent = Assign_tiling_tile_coordinates();

    const float available = float(std::min(w, h) - board_fit_margin);
    if (tiling_extent > available) {
        board_tile_radius = available / tiling_extent * board_tile_radius;
        if (board_tile_radius < min_board_tile_radius)
            board_tile_radius = min_board_tile_radius;
        tiling_extent = Assign_tiling_tile_coordinates();
    }

    Define_board_tile_polygons();
    Build_entire_tiling_partition_tree();
    pan_offset = QSize(0, 0);
    pan_drag = QSize(0, 0);
}
