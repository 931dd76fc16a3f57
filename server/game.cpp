// The turn rule, and the texts that describe a game to clients.
#include "game.h"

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
    int finished = 0, resigned = 0;
    for (const Game_seat& seat : seats) {
        finished += (seat.passed || seat.passed_all || seat.resigned) ? 1 : 0;
        resigned += seat.resigned ? 1 : 0;
    }
    if (finished == players || resigned == players - 1) {
        ended = true;
        return true;
    }
    // The end test above guarantees a seat that is neither out nor resigned.
    do {
        to_move = (to_move + 1) % players;
    } while (seats[to_move].passed_all || seats[to_move].resigned);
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
