// The end of a game: the referee's replay of its moves gives the scores, then the
// Elo changes, the stored record and "game_over"; and the abort of a game on its
// first moves, which is dropped unrated.
#include "server.h"

#include "protocol/message.h"
#include "ratings.h"
#include "session.h"

namespace {

constexpr int max_score = 10000000;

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
    // A client's word about itself decides nothing: it is compared with the
    // referee's verdict, and stands only when the replay fails. The mover's client
    // reports before the move that ends the game, so a report may come in play.
    game->seats[seat].score = score;
    game->seats[seat].score_reported = true;
}

void Server::Game_has_ended(Game* game)
{
    game->watchdog.stop();
    qInfo("game %d: ended after %d moves", game->id, int(game->moves.size()));
    Ask_referee(game);
}

void Server::Ask_referee(Game* game)
{
    // Exactly what an observer who watched from the start received, the server's
    // forced moves and the leavers' resignations included.
    QStringList lines{QStringLiteral("game_begin_observe::") + game->Description()};
    lines << game->moves;
    referee_.Submit(game->id, game->players, lines,
                    [this, id = game->id](const Referee_verdict& verdict) { Take_verdict(id, verdict); });
}

void Server::Take_verdict(int game_id, const Referee_verdict& verdict)
{
    Game* game = Find_game(game_id);
    if (!game)
        return;
    if (!verdict.failure.isEmpty()) {
        qWarning("game %d: no verdict (%s); stored unrated with the scores the clients reported",
                 game_id, qPrintable(verdict.failure));
        Finish_game(game_id, false);
        return;
    }
    for (int seat = 0; seat < game->seats.size(); ++seat) {
        Game_seat& s = game->seats[seat];
        if (s.score_reported && s.score != verdict.scores[seat])
            qWarning("game %d: seat %d reported the score %d; the replay gives %d", game_id, seat, s.score,
                     verdict.scores[seat]);
        s.score = verdict.scores[seat];
    }
    Finish_game(game_id, true);
}

void Server::Finish_game(int game_id, bool rated)
{
    Game* game = Find_game(game_id);
    if (!game)
        return;
    QList<Seat_standing> standings;
    for (const Game_seat& seat : game->seats)
        standings << Seat_standing{seat.rating, seat.score, seat.resigned || seat.departed};
    QList<int> changes = Rating_changes(standings);
    if (!rated)
        changes.fill(0);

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
    // The outcome of an unrated game rests on the clients' own reports.
    if (!rated)
        record.result = QStringLiteral("unrated, as reported: ") + record.result;
    for (int i = 0; i < game->seats.size(); ++i) {
        const Game_seat& seat = game->seats[i];
        const bool winner = winners.contains(seat.name) && !standings[i].resigned;
        record.seats << Finished_seat{seat.account_id, seat.name, seat.score, seat.rating, changes[i],
                                      seat.rating + changes[i],
                                      !winner ? QStringLiteral("lost")
                                      : winners.size() > 1 ? QStringLiteral("tied") : QStringLiteral("won")};
    }
    const bool stored = storage_.Record_game(record);
    if (!stored)
        qWarning("game %d: the result could not be stored; ratings stay as they were", game->id);
    qInfo("game %d: finished%s", game->id, rated ? "" : " unrated");

    QList<Session*> players;
    for (int i = 0; i < game->seats.size(); ++i) {
        const Game_seat& seat = game->seats[i];
        const int new_rating = stored ? record.seats[i].rating_after : seat.rating;
        // A player who left is not listed again: it may be logging out, or be
        // playing on elsewhere, where a row that goes and comes would end its game.
        Session* s = seat.departed ? nullptr : Session_by_key(seat.session_key);
        if (!s)
            continue;
        s->rating = new_rating;
        players << s;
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
