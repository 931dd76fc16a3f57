// A move received from the server: checked against the position as it stands, then
// applied exactly as a local move is, or ignored with a diagnostic.
//
// Assumption to keep in mind: every honest client holds the same position and runs
// the same checks, so they all apply or all refuse the same move and stay in step;
// the drop test is the one the mouse uses, not a copy of it. The server cannot see
// the board: it relays a piece move of the seat to move and hands the turn on
// whether or not the move can be played, so a refused piece move of that seat must
// end its turn here too, or the server's turn order would run ahead of ours; it
// counts as a pass (protocol/turn_rule.h), so such moves cannot keep a game going.
#include "frontend/renderarea.h"

#include "engine/player_move.h"
#include "engine/tile.h"
#include "engine/tiling_sequence.h"
#include "frontend/server_text.h"
#include "protocol/move_text.h"

QString RenderArea::Received_move_refusal(const PlayerMove& move)
{
    if (game_state != GAME_PLAYING && game_state != GAME_OBSERVING)
        return QStringLiteral("no game is being played or observed");
    // A resignation out of turn comes only from the server, for a player who left a
    // two-player game; it ends the game alike on every client that receives it.
    const bool leaver_resigns = move.Kind() == MOVE_RESIGN && player_count == 2;
    if (move.seat != player_to_move && !leaver_resigns)
        return QStringLiteral("seat %1 is not the seat to move (%2)")
            .arg(move.seat)
            .arg(player_to_move);
    if (move.Kind() != MOVE_PIECE)
        return QString();

    // The decoder has checked that every number names something of this document.
    TilingSequence* piece = pieces[move.piece];
    if (piece->owner != Owner_code_of_seat(move.seat))
        return QStringLiteral("piece %1 is not a piece of seat %2").arg(move.piece).arg(move.seat);
    // A piece still sliding home from a capture is back in its tray already.
    if (piece->placed_on && !captured_pieces.contains(piece))
        return QStringLiteral("piece %1 is not in its tray").arg(move.piece);
    Tile* anchor_tile = tiles[move.board_tile];
    if (anchor_tile->state != TILE_FREE)
        return QStringLiteral("board tile %1 is not free").arg(move.board_tile);

    // The mouse's drop test reads the dragged piece as it is held and turned; the
    // local drag state comes back as it was.
    TilingSequence* const held_piece = dragged_piece;
    Tile* const held_hover_tile = hover_tile;
    const int held_anchor = piece->anchor_index;
    const int held_rotation = piece->rotation;
    dragged_piece = piece;
    hover_tile = anchor_tile;
    piece->anchor_index = move.tile;
    piece->rotation = move.rotation;
    const bool legal = Dragged_piece_can_be_played();
    piece->anchor_index = held_anchor;
    piece->rotation = held_rotation;
    dragged_piece = held_piece;
    hover_tile = held_hover_tile;
    if (!legal)
        return QStringLiteral("piece %1 may not be dropped on board tile %2")
            .arg(move.piece)
            .arg(move.board_tile);
    return QString();
}

void RenderArea::Report_unplayable_move(const QString& refusal)
{
    // The player sees the turn go by without a piece; the refusal quotes only numbers
    // this client read, the name is the server's text.
    Append_console_message(QStringLiteral("game_info_message"),
                           Shown_server_text(player_names[player_to_move])
                               + QStringLiteral("'s move cannot be played (") + refusal
                               + QStringLiteral(")."));
}

void RenderArea::Take_turn_without_move()
{
    Complete_capture_animation();
    Apply_move_to_seat_flags(player_to_move, MOVE_PIECE, false);
    Set_next_player_to_move();
}

void RenderArea::Handle_received_move(const QString& text)
{
    // Taken apart once, before the document's checks, to know whose turn the text
    // names whatever its numbers name.
    const protocol::Decoded_move decoded = Decode_received_move(text);
    // A move of another game (one observed before this one was begun, say) is no
    // move of ours, and takes no turn here.
    if (!Names_current_game(decoded.game_id)) {
        qWarning("Ignored a move of another game; the game shown is %d: %s", game_id,
                 qPrintable(text));
        return;
    }
    const bool in_game = game_state == GAME_PLAYING || game_state == GAME_OBSERVING;
    // A piece move of the seat to move ends that seat's turn even when it cannot be
    // played here: a number past the seat that no int holds names nothing here either.
    const bool seat_read = decoded.reading == protocol::Move_reading::Move
                           || (decoded.reading == protocol::Move_reading::Refused_number
                               && decoded.refused_number > 0);
    const bool turn_of_mover = in_game && seat_read && decoded.move.kind == MOVE_PIECE
                               && decoded.move.seat == player_to_move;
    PlayerMove* move = Player_move_of(decoded);
    const QString refusal = !move ? QStringLiteral("it names no move of this game")
                                  : Received_move_refusal(*move);
    if (!refusal.isEmpty()) {
        delete move;
        if (turn_of_mover) {
            qWarning("A move from the server cannot be played (%s); seat %d's turn ends: %s",
                     qPrintable(refusal), player_to_move, qPrintable(text));
            Report_unplayable_move(refusal);
            Take_turn_without_move();
            return;
        }
        qWarning("Ignored a move from the server (%s): %s", qPrintable(refusal), qPrintable(text));
        return;
    }

    // Recorded whatever its seat: a move that passed the checks was not played
    // here. A move of the local seat played here has handed the turn on, so its
    // echo would have been refused above; one that arrives in the local seat's turn
    // was made by the server (its clock watchdog), and a saved game without it
    // would replay to another position.
    Game_make_next_move(move, true, false);
    Set_enabled_game_play_buttons();
}
