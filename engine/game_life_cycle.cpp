// The game document's life cycle: the reset that precedes every new board, the
// start of a game and of a review, the review's two buttons, and the deletion of
// the recorded moves and of the widget's timers.
//
// Assumption to keep in mind: every game begins with seat 0 to move, because the
// reset clears the turn and the flags after anything set before the growth; the
// recorded moves survive the reset, since a review regrows the board under them.
#include "engine/player_move.h"
#include "frontend/renderarea.h"

#include <QPushButton>
#include <QSoundEffect>
#include <QTimer>

void RenderArea::Delete_document()
{
    Stop_tiling_thread();

    // Pieces on their way home are put back first, so that nothing of the
    // animation outlives the document.
    Complete_capture_animation();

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

    Delete_player_piece_sets();
    captured_pieces.clear();
    capturing_pieces.clear();

    Delete_path_loops();

    // The zoom-in runs on into the next board, and the inactivity timer belongs to
    // the connection, so neither is touched here.
    Delete_game_timer();
    Delete_tiling_contruction_timer();
    Delete_capture_timer();
    Delete_game_over_timer();
    Delete_scrolling_timer();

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
    online_game = false;
    game_scored = false;
    player_to_move = 0;
    for (int seat = 0; seat < 3; ++seat) {
        passed[seat] = false;
        passed_all[seat] = false;
        resigned[seat] = false;
    }
}

void RenderArea::Begin_game()
{
    game_state = GAME_PLAYING;
    Move_player_buttons();
    Set_visible_game_review_buttons(false);
    Set_visible_game_play_buttons(true);
    Set_enabled_game_play_buttons();
    for (int seat = 0; seat < player_count && seat < 3; ++seat)
        clock_texts[seat].clear();

    // A game that begins while the previous board still zooms in gets neither the
    // sound nor a zoom-in of its own: the running one goes on to its target.
    if (!board_appearance_running) {
        if (begin_sound)
            begin_sound->play();
        Start_board_appearance();
    }
    update();
}

void RenderArea::Begin_game_review()
{
    game_state = GAME_REVIEWING;
    if (begin_sound)
        begin_sound->play();
    Move_game_review_buttons();
    Set_visible_game_play_buttons(false);
    Set_visible_game_review_buttons(true);
    update();
}

void RenderArea::Game_review_next_move()
{
    // Past the last move the button stays and does nothing.
    if (review_move_index >= moves.size())
        return;

    Game_make_next_move(moves[review_move_index], false, false);
    Move_player_pieces();
    update();
    ++review_move_index;

    // A game that ended by the turn rule is already scored; one that ended any other
    // way (an abort, a departure) is scored here, so every review ends scored once.
    if (review_move_index == moves.size() && game_state != GAME_FINISHED)
        Handle_game_over();
}

void RenderArea::Game_review_start_over()
{
    review_move_index = 0;
    if (!Generate_tiling_and_player_pieces(false))
        return;
    Begin_game_review();
    update();
}

void RenderArea::Define_document()
{
    Delete_player_moves();
    Generate_tiling_and_player_pieces(false);
}

void RenderArea::Delete_player_moves()
{
    qDeleteAll(moves);
    moves.clear();
    review_move_index = 0;
}

void RenderArea::Delete_timer(QTimer** timer)
{
    if (!*timer)
        return;
    (*timer)->stop();
    delete *timer;
    *timer = nullptr;
}

void RenderArea::Delete_scrolling_timer()
{
    Delete_timer(&scroll_timer);
}

void RenderArea::Delete_game_over_timer()
{
    Delete_timer(&game_over_timer);
}

void RenderArea::Delete_capture_timer()
{
    Delete_timer(&capture_timer);
}

void RenderArea::Delete_animating_board_timer()
{
    Delete_timer(&board_appearance_timer);
}

void RenderArea::Delete_tiling_contruction_timer()
{
    Delete_timer(&construction_timer);
}

void RenderArea::Delete_disconnect_timer()
{
    Delete_timer(&disconnect_timer);
}

void RenderArea::Delete_game_timer()
{
    Delete_timer(&game_timer);
}
