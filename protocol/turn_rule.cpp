// The end test and the step to the next seat, in seat order.
#include "protocol/turn_rule.h"

namespace protocol {

void Apply_move_to_seat(Turn_seat& seat, Move_kind kind, bool piece_played)
{
    switch (kind) {
    case MOVE_PASS: seat.passed = true; break;
    case MOVE_PASS_ALL: seat.passed_all = true; break;
    case MOVE_RESIGN: seat.resigned = true; break;
    case MOVE_PIECE: seat.passed = !piece_played; break;
    }
}

Move_kind Clock_expired_move(int players)
{
    return players == 3 ? MOVE_PASS_ALL : MOVE_RESIGN;
}

Next_turn Next_turn_after(const QList<Turn_seat>& seats, int mover)
{
    const int players = int(seats.size());
    int flagged = 0;
    int resigned = 0;
    for (const Turn_seat& seat : seats) {
        if (seat.passed || seat.passed_all || seat.resigned)
            ++flagged;
        if (seat.resigned)
            ++resigned;
    }
    Next_turn next;
    next.seat = mover;
    if (flagged == players || resigned == players - 1) {
        next.game_over = true;
        return next;
    }
    // The end test leaves a seat that has neither passed for the rest of the game nor
    // resigned, so this finds one within a round.
    for (int step = 1; step <= players; ++step) {
        next.seat = (mover + step) % players;
        if (!seats[next.seat].passed_all && !seats[next.seat].resigned)
            break;
        if (step < players)
            next.passed_over.append(next.seat);
    }
    return next;
}

}  // namespace protocol
