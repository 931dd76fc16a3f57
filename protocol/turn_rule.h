// The turn rule both sides of the wire follow after every move: whether the game is
// over, and otherwise which seat moves next. The client's engine and the server each
// keep their own seats and call this one rule, so their turn orders cannot drift.
// Assumption: the flags given already include the move just made; the rule looks at
// no pieces or tiles, only at who has passed, passed for the rest of the game or resigned.
#pragma once

#include <QList>

#include "protocol/codes.h"

namespace protocol {

struct Turn_seat {
    bool passed = false;      // passed this round; a piece move clears it
    bool passed_all = false;  // passed for the rest of the game
    bool resigned = false;
};

struct Next_turn {
    bool game_over = false;  // every seat has passed or resigned, or all but one resigned
    int seat = 0;            // the seat to move; the mover's own seat when the game is over
    // The seats stepped over to reach it, in order (none when the game is over). A
    // client charges each its few milliseconds since the mover's charge.
    QList<int> passed_over;
};

// What a move of `kind` does to its seat's flags. A piece move the board takes clears
// the seat's pass. One that no client can play (a piece or tile that is not there,
// a covered tile) still ends the seat's turn, and counts as a pass: otherwise a
// player could answer every pass of the leader with such a move and the game would
// never end. The server cannot tell the two apart and applies every piece move as
// played; the players' score reports tell it of an end it missed.
void Apply_move_to_seat(Turn_seat& seat, Move_kind kind, bool piece_played = true);

// The move forced on a seat whose clock ran out, in a game of `players` seats: with
// three the game can go on without the seat, which passes for the rest of it; with
// two it cannot, and the seat resigns.
Move_kind Clock_expired_move(int players);

// After the move of seat `mover` (one of `seats`): the end test, then the next seat in
// order that has neither passed for the rest of the game nor resigned.
Next_turn Next_turn_after(const QList<Turn_seat>& seats, int mover);

}  // namespace protocol
