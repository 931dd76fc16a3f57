// The end of a game: scores from the players' clients, the Elo changes, the stored
// record and "game_over" once every remaining player has reported; and the abort
// of a game on its first moves, which is dropped unrated.
#include "server.h"

#include "protocol/message.h"
#include "ratings.h"
#include "session.h"

namespace {

constexpr int max_score = 10000000;
// How long the server waits for the remaining players' scores after the end; a
// client that never reports does not keep the game open for ever.
constexpr double min_score_wait_seconds = 5;

}  // namespace

void Server::Handle_player_score(Session* session, const protocol::Message& message)
{
    const QStringList fields = protocol::Fields(message.arguments, 3);
    int id = 0, score = 0;
    Game* game = fields.size() >= 2 && Parse_number(fields[0], &id) ? Active_game_of(session, id) : nullptr;
    const int seat = game ? game->Seat_of_session(session->key()) : -1;
    if (seat < 0 || !Parse_number(fields[1], &score) || score < 0 || score > max_score) {
        Ignore(session, message.command, "not a score of this session's game");
        return;
    }
    // The mover's client reports its score before the move that ends the game, so a
    // score is taken while the game still runs and counts once the game has ended.
    game->seats[seat].score = score;
    game->seats[seat].score_reported = true;
    Try_finish_game(game);
}

void Server::Game_has_ended(Game* game)
{
    game->watchdog.stop();
    qInfo("game %d: ended after %d moves", game->id, int(game->moves.size()));
    game->score_deadline.setSingleShot(true);
    // Queued: finishing deletes the game and its timers.
    connect(&game->score_deadline, &QTimer::timeout, this, [this, id = game->id] { Finish_game(id); },
            Qt::QueuedConnection);
    game->score_deadline.start(int(qMax(options_.clock_grace_seconds, min_score_wait_seconds) * 1000));
    Try_finish_game(game);
}

void Server::Try_finish_game(Game* game)
{
    if (!game->ended)
        return;
    for (const Game_seat& seat : game->seats)
        if (!seat.departed && !seat.score_reported && Session_by_key(seat.session_key))
            return;
    Finish_game(game->id);
}

void Server::Finish_game(int game_id)
{
    Game* game = Find_game(game_id);
    if (!game)
        return;
    QList<Seat_standing> standings;
    for (const Game_seat& seat : game->seats)
        standings << Seat_standing{seat.rating, seat.score, seat.resigned || seat.departed};
    const QList<int> changes = Rating_changes(standings);

    int top = -1, best = 0;
    for (int i = 0; i < standings.size(); ++i) {
        if (standings[i].resigned)
            continue;
        if (top < 0 || Compare_standing(standings[i], standings[top]) > 0)
            top = i;
        best = qMax(best, standings[i].score);
    }
    QStringList winners;
    for (int i = 0; i < standings.size(); ++i)
        if (top >= 0 && !standings[i].resigned && Compare_standing(standings[i], standings[top]) == 0)
            winners << game->seats[i].name;

    Finished_game record;
    record.board_index = game->board_index;
    record.time_limit = game->time_limit;
    record.shape = game->shape;
    record.result = winners.isEmpty() ? QStringLiteral("no winner")
                  : winners.size() == 1 ? QStringLiteral("won by ") + winners[0]
                  : QStringLiteral("tied between ") + winners.join(QStringLiteral(" and "));
    for (int i = 0; i < game->seats.size(); ++i) {
        const Game_seat& seat = game->seats[i];
        const bool winner = winners.contains(seat.name) && !standings[i].resigned;
        record.seats << Finished_seat{seat.account_id, seat.name, seat.score, seat.rating,
                                      seat.rating + changes[i],
                                      !winner ? QStringLiteral("lost")
                                      : winners.size() > 1 ? QStringLiteral("tied") : QStringLiteral("won")};
    }
    const bool stored = storage_.Record_game(record);
    if (!stored)
        qWarning("game %d: the result could not be stored; ratings stay as they were", game->id);
    qInfo("game %d: finished", game->id);

    QList<Session*> players;
    for (int i = 0; i < game->seats.size(); ++i) {
        const Game_seat& seat = game->seats[i];
        const int new_rating = stored ? record.seats[i].rating_after : seat.rating;
        if (Session* s = sessions_by_account_.value(seat.account_id)) {
            s->rating = new_rating;
            if (s->game_id == game->id)
                s->game_id = 0;
            players << s;
        }
        if (Session* s = seat.departed ? nullptr : Session_by_key(seat.session_key))
            s->Send(QStringLiteral("game_over::%1,%2,%3,%4,%5").arg(game->id).arg(seat.score).arg(best)
                        .arg(seat.rating).arg(new_rating));
    }
    Drop_game(game_id);
    // The players' rows show their new ratings; no client plays this game any more.
    for (Session* s : players)
        Push_player_update(s);
}

void Server::Drop_game(int game_id)
{
    Game* game = Find_game(game_id);
    if (!game)
        return;
    for (const Game_seat& seat : game->seats)
        if (Session* s = Session_by_key(seat.session_key); s && s->game_id == game_id)
            s->game_id = 0;
    for (const int key : game->observers)
        if (Session* s = Session_by_key(key); s && s->observed_game_id == game_id)
            s->observed_game_id = 0;
    games_.erase(game_id);
    Send_to_logged_in(QStringLiteral("active_game_remove::%1").arg(game_id));
}

void Server::Handle_game_aborted(Session* session, const protocol::Message& message)
{
    int id = 0;
    Game* game = Parse_number(protocol::First_field(message.arguments), &id) ? Active_game_of(session, id) : nullptr;
    if (!game || game->ended || game->moves.size() > game->players) {
        Ignore(session, message.command, "no abort of a game in play on its first moves");
        return;
    }
    qInfo("game %d: aborted", game->id);
    const QList<Session*> players = Audience(*game, true, false);
    Relay(game, QStringLiteral("game_aborted::%1").arg(game->id), session->key());
    Drop_game(id);
    for (Session* s : players)
        Push_player_update(s);
}
