// A game's seats and moves under the shared turn rule, and the texts that describe
// a game to clients.
#include "game.h"

#include <climits>

#include "protocol/game_description.h"
#include "protocol/lobby_text.h"
#include "protocol/number.h"
#include "protocol/turn_rule.h"

int Game::Seated_count() const
{
    int count = 0;
    // A seat counts only while its seated flag is set, so Full() compares the seats taken, not the
    // length of the list, with players.
    for (const Game_seat& seat : seats)
        count += seat.seated ? 1 : 0;
    return count;
}

int Game::Seat_of_session(int session_key) const
{
    // A key of 0 never matches, so a seat whose player has left (its key set to 0) is never found;
    // -1 when no seated seat holds the key.
    for (int i = 0; i < seats.size(); ++i)
        if (seats[i].seated && seats[i].session_key == session_key && session_key != 0)
            return i;
    return -1;
}

void Game::Apply_move_to_seat(int seat, Move_kind kind)
{
    Game_seat& mover = seats[seat];
    // Every piece move as played: the server cannot see the board (game.h).
    protocol::Turn_seat moved{mover.passed, mover.passed_all, mover.resigned};
    // Only the three turn flags go through the shared rule and back; the seat's clock, score and
    // other fields are left as they were.
    protocol::Apply_move_to_seat(moved, kind);
    mover.passed = moved.passed;
    mover.passed_all = moved.passed_all;
    mover.resigned = moved.resigned;
}

bool Game::Apply_move(Move_kind kind)
{
    Apply_move_to_seat(to_move, kind);
    // Built in seat order, so each index is a seat index for Next_turn_after; when the game is
    // over, to_move stays at the seat that moved.
    QList<protocol::Turn_seat> flags;
    for (const Game_seat& seat : seats)
        flags.append({seat.passed, seat.passed_all, seat.resigned});
    const protocol::Next_turn next = protocol::Next_turn_after(flags, to_move);
    if (next.game_over) {
        phase = Game_phase::Ended;
        return true;
    }
    to_move = next.seat;
    return false;
}

QString Game::Lobby_text() const
{
    protocol::Lobby_game text{time_limit, shape, board_index, minimum_rank, players, creator_id, {}};
    // Seats not taken are left out here, while the description below lists every seat.
    for (const Game_seat& seat : seats)
        if (seat.seated)
            text.seated.append({seat.account_id, seat.name, seat.rating});
    return protocol::Encode_game_text(text);
}

QString Game::Description() const
{
    // Every game begins with seat 0 to move, as every client's document does.
    protocol::Game_description description{id, 0, time_limit, shape, board_index, minimum_rank, players, {}};
    for (const Game_seat& seat : seats)
        description.seats.append({seat.name, seat.rating});
    return protocol::Encode_description(description);
}

bool Clock_within_grace(qint64 used_ms, double limit_ms, double grace_ms)
{
    // With a 60000 ms limit and 2000 ms of grace, 58000 ms used is within (58000 >= 58000), and
    // 57999 ms is not.
    return double(used_ms) >= limit_ms - grace_ms;
}

bool Any_int_field(const QString& field, int* value)
{
    // No bound beyond the int range itself, so any narrower range is left to the caller to check.
    return protocol::Number_in_range(field, INT_MIN, INT_MAX, value);
}
