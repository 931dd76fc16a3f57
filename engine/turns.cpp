// Turns and moves: every change of the position goes through Game_make_next_move,
// whether the move comes from the mouse, a seat button, the clock, a review step or
// the server, and the turn rule that follows it ends the game or hands the turn on.
//
// Assumption to keep in mind: a move is applied completely, capture and turn rule
// included, before the next event is handled, and the order of the steps is what
// the server sees (a game-ending move is sent after the score report it causes).
#include "engine/player_move.h"
#include "frontend/renderarea.h"
#include "protocol/turn_rule.h"

#include <QPushButton>
#include <QSoundEffect>

void RenderArea::Game_make_next_move(PlayerMove* move, bool record, bool send)
{
    // A capture animation still running has pieces on their way home; they must be
    // back in their trays before the position changes, or the next move could play
    // or capture one of them a second time.
    Complete_capture_animation();

    const int seat = move->seat;
    player_to_move = seat;
    if (record)
        moves.append(move);

    if (move->Kind() == MOVE_PIECE) {
        dragging = true;
        dragged_piece = pieces[move->piece];
        dragged_piece->anchor_index = move->tile;
        dragged_piece->rotation = move->rotation;
        hover_tile_index = move->board_tile;
        hover_tile = tiles[hover_tile_index];
        if (piece_sound)
            piece_sound->play();
        Attach_player_piece_to_board();
        dragged_piece = nullptr;
        dragging = false;
        Capture_territory();
        Move_player_pieces();
        update();
    }
    Apply_move_to_seat_flags(seat, move->Kind(), true);

    Set_next_player_to_move();

    // Tested after the turn rule, so a move that ended the game is still sent, after
    // the score report that the scoring sent.
    if (logged_in && send && game_state != GAME_REVIEWING && game_state != GAME_OBSERVING)
        Write_to_server(Get_player_move_as_string(move));
}

void RenderArea::Apply_move_to_seat_flags(int seat, Move_kind kind, bool piece_played)
{
    protocol::Turn_seat flags{passed[seat], passed_all[seat], resigned[seat]};
    protocol::Apply_move_to_seat(flags, kind, piece_played);
    passed[seat] = flags.passed;
    passed_all[seat] = flags.passed_all;
    resigned[seat] = flags.resigned;
}

void RenderArea::Set_next_player_to_move()
{
    QList<protocol::Turn_seat> seats;
    for (int seat = 0; seat < player_count; ++seat)
        seats.append({passed[seat], passed_all[seat], resigned[seat]});
    const protocol::Next_turn next = protocol::Next_turn_after(seats, player_to_move);
    if (next.game_over) {
        // The seat of the last move stays the seat to move.
        Handle_game_over();
        return;
    }

    // The mover's clock is charged its turn, and each seat passed over the few
    // milliseconds since the last charge.
    const bool timed = game_state == GAME_PLAYING || game_state == GAME_OBSERVING;
    if (timed)
        Update_player_clock();
    for (const int seat : next.passed_over) {
        player_to_move = seat;
        if (timed)
            Update_player_clock();
    }
    player_to_move = next.seat;

    Set_enabled_game_play_buttons();
    update();
}

void RenderArea::Set_enabled_game_play_buttons()
{
    const bool live = game_state == GAME_PLAYING || game_state == GAME_REVIEWING
                      || game_state == GAME_OBSERVING;
    // Online, only the client whose seat is to move may press its buttons.
    for (int seat = 0; seat < player_count && seat < 3; ++seat) {
        const bool enabled = live && seat == player_to_move && Seat_may_act(seat);
        for (QPushButton* button : {pass_buttons[seat], pass_all_buttons[seat],
                                    resign_buttons[seat], abort_buttons[seat]})
            if (button)
                button->setEnabled(enabled);
    }
}

void RenderArea::Player_pass()
{
    Game_make_next_move(New_move_without_piece(player_to_move, MOVE_PASS), true, true);
}

void RenderArea::Player_pass_all()
{
    Game_make_next_move(New_move_without_piece(player_to_move, MOVE_PASS_ALL), true, true);
}

void RenderArea::Player_resign()
{
    Game_make_next_move(New_move_without_piece(player_to_move, MOVE_RESIGN), true, true);
}

// Each seat's buttons act only in that seat's turn; pressed out of turn they do
// nothing.

void RenderArea::Player_1_pass()
{
    if (player_to_move == 0)
        Player_pass();
}

void RenderArea::Player_2_pass()
{
    if (player_to_move == 1)
        Player_pass();
}

void RenderArea::Player_3_pass()
{
    if (player_to_move == 2)
        Player_pass();
}

void RenderArea::Player_1_pass_all()
{
    if (player_to_move == 0)
        Player_pass_all();
}

void RenderArea::Player_2_pass_all()
{
    if (player_to_move == 1)
        Player_pass_all();
}

void RenderArea::Player_3_pass_all()
{
    if (player_to_move == 2)
        Player_pass_all();
}

void RenderArea::Player_1_resign()
{
    if (player_to_move == 0)
        Player_resign();
}

void RenderArea::Player_2_resign()
{
    if (player_to_move == 1)
        Player_resign();
}

void RenderArea::Player_3_resign()
{
    if (player_to_move == 2)
        Player_resign();
}
