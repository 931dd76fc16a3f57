// PlayerMove: one move of a game, as it is played, recorded, saved, replayed and
// sent. A plain record without constructor: every creator sets all eight fields.
// A move that places no piece carries -1 in its four numbers and exactly one flag;
// readers take the first flag set in the order pass, pass_all, resign.
#pragma once

#include "engine/game_types.h"

#include <QtGlobal>

class PlayerMove {
public:
    qint32 seat;        // 0..2, the seat of the player who moves
    qint32 piece;       // piece id (index into pieces), -1 without a piece
    qint32 tile;        // index of the anchor tile within the piece, -1 without a piece
    qint32 rotation;    // rotation steps, 0 .. sides - 1, -1 without a piece
    qint32 board_tile;  // id of the board tile under the anchor tile, -1 without a piece
    bool pass;
    bool pass_all;
    bool resign;

    Move_kind Kind() const
    {
        if (pass)
            return MOVE_PASS;
        if (pass_all)
            return MOVE_PASS_ALL;
        if (resign)
            return MOVE_RESIGN;
        return MOVE_PIECE;
    }
};

// A new move of the given kind that places no piece (a pass, a pass for the rest of
// the game or a resignation), owned by the caller until a recording takes it over.
inline PlayerMove* New_move_without_piece(int seat, Move_kind kind)
{
    auto* move = new PlayerMove;
    move->seat = seat;
    move->piece = -1;
    move->tile = -1;
    move->rotation = -1;
    move->board_tile = -1;
    move->pass = kind == MOVE_PASS;
    move->pass_all = kind == MOVE_PASS_ALL;
    move->resign = kind == MOVE_RESIGN;
    return move;
}
