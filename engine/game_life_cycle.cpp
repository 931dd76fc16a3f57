// The game document's life cycle: the reset that precedes every new board.
#include "frontend/renderarea.h"

#include <QTimer>

void RenderArea::Delete_document()
{
    Stop_tiling_thread();

    qDeleteAll(tiles);
    tiles.clear();
    center_tile = nullptr;
    next_tile_id = 0;
    expanding_tile = nullptr;
    hover_tile = nullptr;
    hover_tile_index = -1;
    drop_allowed = false;

    if (partition_tree) {
        Delete_tiling_partition_tree(partition_tree);
        delete partition_tree;
        partition_tree = nullptr;
    }

    perimeter_tiles.clear();

    for (QTimer** timer : {&game_timer, &construction_timer, &capture_timer, &game_over_timer,
                           &scroll_timer}) {
        if (*timer) {
            (*timer)->stop();
            delete *timer;
            *timer = nullptr;
        }
    }

    dragged_piece = nullptr;
    dragging = false;
    drag_origin = QPointF(0, 0);
    animating_construction = false;
    construction_step_done = false;
    capture_delay_running = false;
    capture_slide_running = false;
    game_over_highlight = false;
    game_over_first_phase = false;
    tray_scrolling = false;
    tray_arrow_scrolling = false;
    scroll_seat = 0;
    game_state = GAME_NONE;
    player_to_move = 0;
    for (int seat = 0; seat < 3; ++seat) {
        passed[seat] = false;
        passed_all[seat] = false;
        resigned[seat] = false;
    }
}
