// The move string of the board widget: its moves as the protocol writes them
// (protocol/move_text.h), and a received move text read into a move of this
// document, whose numbers must all name something here.
//
// Assumption to keep in mind: the seat is the game's own seat number, the same on
// every client, and the piece and tile numbers are ids that every client's growth
// and dealing give the same objects.
#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"
#include "client/server_number.h"
#include "protocol/move_text.h"

QString RenderArea::Get_player_move_as_string(const PlayerMove* move) const
{
    return protocol::Move_message(game_id, {move->Kind(), move->seat, move->piece, move->tile,
                                            move->rotation, move->board_tile});
}

PlayerMove* RenderArea::Get_player_move_from_string(const QString& text) const
{
    return Player_move_of(Decode_received_move(text));
}

protocol::Decoded_move RenderArea::Decode_received_move(const QString& text)
{
    // A number too large for the client refuses the move; the range of each is
    // checked against the document by Player_move_of.
    return protocol::Decode_move(text, Server_number);
}

PlayerMove* RenderArea::Player_move_of(const protocol::Decoded_move& decoded) const
{
    // The game id before "=" is not compared: the move applies to the game shown.
    if (decoded.reading != protocol::Move_reading::Move)
        return nullptr;
    const protocol::Move& read = decoded.move;

    // Every number indexes an array of this client: a negative one names nothing
    // either.
    bool exists = read.seat >= 0 && read.seat < player_count && read.seat < 3;
    if (exists && read.kind == MOVE_PIECE) {
        const TilingSequence* piece = read.piece >= 0 && read.piece < pieces.size()
                                          ? pieces[read.piece]
                                          : nullptr;
        exists = piece && read.tile >= 0 && read.tile < piece->tiles.size()
                 && read.rotation >= 0 && read.rotation < piece->sides
                 && read.board_tile >= 0 && read.board_tile < tiles.size();
    }
    if (!exists)
        return nullptr;

    auto* move = new PlayerMove;
    move->seat = read.seat;
    move->piece = read.piece;
    move->tile = read.tile;
    move->rotation = read.rotation;
    move->board_tile = read.board_tile;
    move->pass = read.kind == MOVE_PASS;
    move->pass_all = read.kind == MOVE_PASS_ALL;
    move->resign = read.kind == MOVE_RESIGN;
    return move;
}
