// A game's seats and moves under the shared turn rule, and the texts that describe
// a game to clients.
#include "game.h"

#include "protocol/turn_rule.h"

int Game::Seated_count() const
{
    int count = 0;
    for (const Game_seat& seat : seats)
        count += seat.seated ? 1 : 0;
    return count;
}

int Game::Seat_of_session(int session_key) const
{
    for (int i = 0; i < seats.size(); ++i)
        if (seats[i].seated && seats[i].session_key == session_key && session_key != 0)
            return i;
    return -1;
}

bool Game::Apply_move(Move_kind kind)
{
    Game_seat& mover = seats[to_move];
    switch (kind) {
    case Move_kind::Pass: mover.passed = true; break;
    case Move_kind::Pass_all: mover.passed_all = true; break;
    case Move_kind::Resign: mover.resigned = true; break;
    case Move_kind::Piece: mover.passed = false; break;
    }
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
    QStringList fields{QString::number(time_limit), shape, QString::number(board_index),
                       QString::number(minimum_rank), QString::number(players),
                       QString::number(creator_id)};
    for (const Game_seat& seat : seats) {
        if (!seat.seated)
            continue;
        fields << QString::number(seat.account_id) << seat.name << QString::number(seat.rating);
    }
    return fields.join(QLatin1Char(','));
}

QString Game::Description() const
{
    // Every game begins with seat 0 to move, as every client's document does.
    QStringList fields{QString::number(id), QStringLiteral("0"), QString::number(time_limit), shape,
                       QString::number(board_index), QString::number(minimum_rank),
                       QString::number(players)};
    for (const Game_seat& seat : seats)
        fields << seat.name << QString::number(seat.rating);
    return fields.join(QLatin1Char(','));
}

QString Move_message(int game_id, Move_kind kind, int seat)
{
    const char* word = kind == Move_kind::Pass ? "pass"
                     : kind == Move_kind::Pass_all ? "pass_all"
                     : "resign";
    return QStringLiteral("player_move::%1=%2,%3,").arg(game_id).arg(QLatin1String(word)).arg(seat);
}

bool Clock_within_grace(qint64 used_ms, double limit_ms, double grace_ms)
{
    return double(used_ms) >= limit_ms - grace_ms;
}
