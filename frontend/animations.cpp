// The board widget's three animations, each driven by a timer of its own: the
// board's zoom-in when a game begins, the capture (a gray delay, then the captured
// pieces sliding off to the right and into their trays), and the game-over display.
//
// Assumption to keep in mind: the game never depends on animation timing. A move,
// a new capture or a reset first completes a running capture animation at once,
// and a new game-over display ends the previous one, so no piece can be left
// between board and tray and no timer is left running behind a newer one.
#include "frontend/renderarea.h"

#include <QSoundEffect>
#include <QTimer>

int RenderArea::Display_interval() const
{
    // Live games show the delay and each game-over phase for a moment only; a
    // capture or scoring in any other state is shown for a second.
    const bool live = game_state == GAME_PLAYING || game_state == GAME_REVIEWING
                      || game_state == GAME_OBSERVING;
    return live ? 1 : 1000;
}

void RenderArea::Start_board_appearance()
{
    board_appearance_running = true;
    target_board_tile_radius = board_tile_radius;
    board_tile_radius = 1.0f;
    Delete_animating_board_timer();
    board_appearance_timer = new QTimer(this);
    connect(board_appearance_timer, &QTimer::timeout, this,
            &RenderArea::Timer_animating_board_appearance);
    board_appearance_timer->start(10);
}

void RenderArea::Timer_animating_board_appearance()
{
    // Multiplied in double precision and kept as a float, the same on every client.
    board_tile_radius = float(double(board_tile_radius) * 1.333);
    if (board_tile_radius > target_board_tile_radius) {
        Delete_animating_board_timer();
        board_appearance_running = false;
        board_tile_radius = target_board_tile_radius;
        Start_player_clocks();
    }
    // Only the outlines grow; the centres keep their fitted places.
    Define_board_tile_polygons();
    update();
}

void RenderArea::Start_capture_animation()
{
    // The capturing loops' pieces paint gray until the delay ends; the capture has
    // already completed any earlier animation, so no other capture timer runs.
    capture_delay_running = true;
    capture_timer = new QTimer(this);
    connect(capture_timer, &QTimer::timeout, this, &RenderArea::Timer_territory_capture_loop);
    capture_timer->start(Display_interval());
}

void RenderArea::Timer_territory_capture_loop()
{
    Delete_capture_timer();
    capture_delay_running = false;

    if (!captured_pieces.isEmpty()) {
        capture_slide_running = true;
        for (int i = 0; i < captured_pieces.size(); ++i)
            if (capture_sound)
                capture_sound->play();
        capture_timer = new QTimer(this);
        connect(capture_timer, &QTimer::timeout, this,
                &RenderArea::Timer_territory_capture_pieces);
        capture_timer->start(1);
    } else {
        captured_pieces.clear();
        capturing_pieces.clear();
    }
    update();
}

void RenderArea::Return_captured_piece_to_tray(TilingSequence* piece)
{
    Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), piece_tile_radius);
    piece->placed_on = nullptr;
}

void RenderArea::Timer_territory_capture_pieces()
{
    // In board coordinates, whose origin is the centre of the board area: a piece is
    // home when it reaches the right edge of the widget.
    const int home_edge = piece_area_rect.right() - board_rect.width() / 2;
    bool moved = false;
    bool arrived = false;
    for (TilingSequence* piece : std::as_const(captured_pieces)) {
        if (!piece->placed_on)
            continue;
        if (piece->bounding_box.right() >= home_edge) {
            Return_captured_piece_to_tray(piece);
            arrived = true;
        } else {
            piece->bounding_box.translate(20, 0);
            for (Tile* tile : std::as_const(piece->tiles))
                tile->center += QPointF(20, 0);
            moved = true;
        }
    }

    if (!moved) {
        Delete_capture_timer();
        capture_slide_running = false;
        captured_pieces.clear();
        capturing_pieces.clear();
    }
    if (arrived)
        Move_player_pieces();
    update();
}

void RenderArea::Complete_capture_animation()
{
    Delete_capture_timer();
    capture_delay_running = false;
    capture_slide_running = false;

    bool arrived = false;
    for (TilingSequence* piece : std::as_const(captured_pieces)) {
        if (piece->placed_on) {
            Return_captured_piece_to_tray(piece);
            arrived = true;
        }
    }
    captured_pieces.clear();
    capturing_pieces.clear();
    if (arrived) {
        Move_player_pieces();
        update();
    }
}

void RenderArea::Start_game_over_display()
{
    // A new display ends the previous one: one timer at a time.
    Delete_game_over_timer();
    game_over_highlight = true;
    game_over_first_phase = true;
    update();
    game_over_timer = new QTimer(this);
    connect(game_over_timer, &QTimer::timeout, this, &RenderArea::Timer_game_over);
    game_over_timer->start(Display_interval());
}

void RenderArea::Timer_game_over()
{
    if (game_over_first_phase) {
        // The winners' covered tiles stop flashing and their empty territory starts.
        game_over_first_phase = false;
    } else {
        game_over_highlight = false;
        Delete_game_over_timer();
    }
    update();
}
