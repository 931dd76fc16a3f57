// The end of a game: it is stored at once, pending its verdict; the referee's
// replay of its moves gives the scores, then the Elo changes complete the stored
// record and "game_over" goes out; and the abort of a game on its first moves,
// which is dropped unrated.
#include "server.h"

#include <climits>
#include <utility>

#include "protocol/game_report.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "ratings.h"
#include "session.h"

namespace {

constexpr int max_score = 10000000;

QString Reported_scores(const Game& game)
{
    QStringList reported;
    for (int seat = 0; seat < game.seats.size(); ++seat)
        reported << (game.seats[seat].score_reported ? QString::number(game.seats[seat].score) : QStringLiteral("none"));
    return reported.join(QStringLiteral(", "));
}

}  // namespace

void Server::Handle_player_score(Session* session, const protocol::Message& message)
{
    const protocol::Decoded_report report = protocol::Decode_player_score(message.arguments, Any_int_field);
    const int score = report.score;
    Game* game = report.reading == protocol::Report_reading::Report ? Active_game_of(session, report.game_id) : nullptr;
    const int seat = game ? game->Seat_of_session(session->key()) : -1;
    if (seat < 0 || score < 0 || score > max_score) {
        Ignore(session, message.command, "not a score of this session's game");
        return;
    }
    // A client's word about itself decides nothing: it is only compared with the
    // referee's verdict in the log. The mover's client reports before the move that
    // ends the game, so a report may come in play.
    game->seats[seat].score = score;
    game->seats[seat].score_reported = true;
    if (game->phase == Game_phase::Playing)
        Check_reported_end(game, seat);
}

void Server::Game_has_ended(Game* game)
{
    game->watchdog.stop();
    qInfo("game %d: ended after %d moves", game->id, int(game->moves.size()));
    Ended_game ended;
    ended.game_id = game->id;
    ended.board_index = game->board_index;
    ended.time_limit = game->time_limit;
    ended.shape = game->shape;
    for (const Game_seat& seat : game->seats)
        ended.seats << Ended_seat{seat.account_id, seat.name, seat.rating, seat.resigned || seat.departed};
    // Exactly what an observer who watched from the start received, the server's
    // forced moves and the leavers' resignations included. The moves are shared with
    // the game, not copied: the store's thread makes the text and the referee's input.
    ended.description = protocol::Message_text(protocol::Word::game_begin_observe, game->Description());
    ended.moves = game->moves;
    // Kept before anyone is told, so that no end is lost whenever the server stops:
    // the verdict, and with it "game_over", comes after this write.
    const int id = game->id;
    game_store_.Record(ended, [this, ended, id](qint64 record_id, const QByteArray& input) mutable {
        ended.record_id = record_id;
        if (record_id == 0)
            qWarning("game %d: could not be stored as it ended; its verdict is awaited in memory only", id);
        else
            qInfo("game %d: stored as it ended; its verdict is awaited", id);
        // Once stored the moves are not needed here any more: the last of them is
        // let go on the store's thread, with the game's own list (Release_moves).
        if (record_id != 0)
            ended.moves = QStringList();
        Ask_referee(ended, id, input);
    });
}

void Server::Judge_pending_games()
{
    const QList<Ended_game> pending = storage_.Pending_games();
    if (!pending.isEmpty())
        qInfo("%d stored games await their verdict", int(pending.size()));
    for (const Ended_game& ended : pending)
        Ask_referee(ended, 0, Referee_runner::Replay_input(Replay_text(ended)));
}

void Server::Ask_referee(const Ended_game& ended, int live_game_id, const QByteArray& input)
{
    referee_.Submit(live_game_id ? live_game_id : ended.game_id, int(ended.seats.size()), input,
                    [this, ended, live_game_id](const Referee_verdict& verdict) {
                        Take_verdict(ended, live_game_id, verdict);
                    });
}

void Server::Take_verdict(const Ended_game& ended, int live_game_id, const Referee_verdict& verdict)
{
    // A game of this run is still kept for its players; one stored by an earlier
    // run has no one waiting.
    Game* game = live_game_id ? Find_game(live_game_id) : nullptr;
    const QString name = game ? QStringLiteral("game %1").arg(game->id)
                              : QStringLiteral("stored game %1").arg(ended.record_id);
    const bool rated = verdict.failure.isEmpty();
    if (!rated)
        qWarning("%s: no verdict (%s); stored unrated, without a winner; the clients reported the scores %s",
                 qPrintable(name), qPrintable(verdict.failure), game ? qPrintable(Reported_scores(*game)) : "none");
    else if (game)
        for (int seat = 0; seat < game->seats.size(); ++seat) {
            const Game_seat& s = game->seats[seat];
            if (s.score_reported && s.score != verdict.scores[seat])
                qWarning("game %d: seat %d reported the score %d; the replay gives %d", game->id, seat, s.score,
                         verdict.scores[seat]);
        }
    // A game the database refused as it ended is offered once more with its result.
    game_store_.Complete(ended, Result_of(ended, rated ? verdict.scores : QList<int>()),
                         [this, kept = ended, live_game_id](qint64 record_id, bool stored,
                                                            const Finished_game& record) mutable {
                             kept.record_id = record_id;
                             Game_written(kept, live_game_id, record, stored);
                         });
}

void Server::Game_written(const Ended_game& ended, int live_game_id, const Finished_game& record, bool stored)
{
    Game* game = live_game_id ? Find_game(live_game_id) : nullptr;
    const QString name = game ? QStringLiteral("game %1").arg(game->id)
                              : QStringLiteral("stored game %1").arg(ended.record_id);
    const bool rated = record.seats.isEmpty() || record.seats[0].outcome != Outcome::Unrated;
    if (stored) {
        qInfo("%s: finished%s", qPrintable(name), rated ? "" : " unrated");
    } else {
        // Kept whole, so that a later try stores it as it would have been stored now.
        unstored_games_.push_back(Unstored_game{next_unstored_key_++, ended, record});
        qWarning("%s: the database refused its result; kept in memory and tried again every %g s (%d games wait)",
                 qPrintable(name), options_.store_retry_seconds, int(unstored_games_.size()));
        if (!store_retry_timer_.isActive())
            store_retry_timer_.start();
    }
    if (game)
        Tell_players(game, ended, record, stored);
}

Finished_game Server::Result_of(const Ended_game& ended, const QList<int>& scores) const
{
    Finished_game record;
    record.board_index = ended.board_index;
    record.time_limit = ended.time_limit;
    record.shape = ended.shape;
    // Without a verdict no one's word about itself makes a winner: every seat is
    // unrated, without a score or a rating change.
    const bool judged = !scores.isEmpty();
    QList<Seat_standing> standings;
    QStringList names;
    for (int i = 0; i < ended.seats.size(); ++i) {
        standings << Seat_standing{ended.seats[i].rating_before, judged ? scores[i] : 0, ended.seats[i].out_of_play};
        names << ended.seats[i].name;
    }
    const QList<Outcome> outcomes =
        judged ? Seat_outcomes(standings) : QList<Outcome>(standings.size(), Outcome::Unrated);
    const QList<int> changes = judged ? Rating_changes(standings) : QList<int>(standings.size(), 0);
    record.result = Result_text(outcomes, names);
    for (int i = 0; i < ended.seats.size(); ++i) {
        const Ended_seat& seat = ended.seats[i];
        record.seats << Finished_seat{seat.account_id, seat.name, standings[i].score, seat.rating_before, changes[i],
                                      seat.rating_before + changes[i], outcomes[i]};
    }
    return record;
}

void Server::Tell_players(Game* game, const Ended_game& ended, const Finished_game& record, bool stored)
{
    const bool rated = record.seats.isEmpty() || record.seats[0].outcome != Outcome::Unrated;
    int best = 0;
    for (int i = 0; i < record.seats.size(); ++i)
        if (!ended.seats[i].out_of_play)
            best = qMax(best, record.seats[i].score);
    QList<Session*> players, departed_players;
    for (int i = 0; i < game->seats.size(); ++i) {
        const Game_seat& seat = game->seats[i];
        const int new_rating = stored ? record.seats[i].rating_after : seat.rating;
        // A player who left gets no "game_over"; if its account is logged in again,
        // the row shows the rating stored (a re-added row only replaces the old one).
        if (seat.departed) {
            if (Session* again = sessions_by_account_.value(seat.account_id); again && stored) {
                again->rating = new_rating;
                departed_players << again;
            }
            continue;
        }
        Session* s = Session_by_key(seat.session_key);
        if (!s)
            continue;
        s->rating = new_rating;
        players << s;
        // A result not stored yet changes no rating: the player is told why, and
        // learns its new rating when a later try stores it.
        if (!stored)
            s->Send(protocol::Message_text(
                protocol::Word::message,
                QStringLiteral("The result of game %1 could not be stored yet. The server keeps it and "
                               "stores it as soon as the database takes it; your rating changes then.")
                    .arg(game->id)));
        // Without a verdict there is no score to give: the clients show their own.
        const QString scores = rated ? QStringLiteral("%1,%2").arg(record.seats[i].score).arg(best) : QStringLiteral(",");
        s->Send(protocol::Message_text(protocol::Word::game_over, QStringLiteral("%1,%2,%3,%4").arg(game->id).arg(scores).arg(seat.rating).arg(new_rating)));
    }
    Drop_game(game->id);
    // The players' rows show their new ratings and that they are available.
    for (Session* s : players + departed_players)
        Push_player_update(s);
}

void Server::Retry_unstored_games()
{
    if (unstored_games_.empty()) {
        store_retry_timer_.stop();
        return;
    }
    for (Unstored_game& unstored : unstored_games_) {
        if (unstored.trying)
            continue;
        unstored.trying = true;
        game_store_.Complete(unstored.ended, unstored.record,
                             [this, key = unstored.key](qint64 record_id, bool stored, const Finished_game& record) {
                                 for (auto it = unstored_games_.begin(); it != unstored_games_.end(); ++it) {
                                     if (it->key != key)
                                         continue;
                                     it->trying = false;
                                     it->ended.record_id = record_id;
                                     if (stored) {
                                         const Ended_game ended = it->ended;
                                         unstored_games_.erase(it);
                                         Stored_at_last(ended, record);
                                     }
                                     return;
                                 }
                             });
    }
}

void Server::Stored_at_last(const Ended_game& ended, const Finished_game& record)
{
    qInfo("game %d: its result is stored at last (%d games still wait)", ended.game_id, int(unstored_games_.size()));
    for (const Finished_seat& seat : record.seats) {
        Session* s = sessions_by_account_.value(seat.account_id);
        if (!s)
            continue;  // it reads its rating at its next login
        s->rating = seat.rating_after;
        s->Send(protocol::Message_text(protocol::Word::message,
                                       QStringLiteral("The result of game %1 is stored now; your rating is %2.")
                                           .arg(ended.game_id)
                                           .arg(seat.rating_after)));
        // A player in a game keeps its row until that game's own change: a row that
        // goes and comes would end the game in its client.
        if (s->game_id() == 0)
            Push_player_update(s);
    }
}

void Server::Store_before_exit(std::function<void()> done)
{
    // The writes asked so far come back first; then every game still refused is
    // tried once more, and what fails even then is written to the log whole.
    game_store_.After_writes([this, done = std::move(done)]() mutable {
        store_retry_timer_.stop();
        for (Unstored_game& unstored : unstored_games_)
            unstored.trying = false;
        Retry_unstored_games();
        game_store_.After_writes([this, done = std::move(done)] {
            for (const Unstored_game& unstored : unstored_games_) {
                QStringList seats;
                for (const Finished_seat& seat : unstored.record.seats)
                    seats << QStringLiteral("account %1 (").arg(seat.account_id) + seat.name
                                 + QStringLiteral(") score %1, rating %2 change %3")
                                       .arg(seat.score).arg(seat.rating_before).arg(seat.rating_change);
                qCritical("game %d could not be stored and is lost: board %d, %d s, %s, result \"%s\"; %s",
                          unstored.ended.game_id, unstored.record.board_index, unstored.record.time_limit,
                          qPrintable(unstored.record.shape), qPrintable(unstored.record.result),
                          qPrintable(seats.join(QStringLiteral("; "))));
            }
            done();
        });
    });
}

void Server::Release_moves(int game_id)
{
    // The moves of a long game are many small strings: they are let go on the
    // store's thread, not on the event loop.
    if (Game* game = Find_game(game_id))
        game_store_.Release(std::exchange(game->moves, QStringList()));
}

void Server::Drop_game(int game_id)
{
    if (!Find_game(game_id))
        return;
    Release_moves(game_id);
    seating_.Drop(game_id);
    Withdraw_active_game(game_id);
    // Off this call, which may come in the middle of telling the game's players.
    if (logins_awaiting_verdict_.contains(game_id))
        QTimer::singleShot(0, this, [this, game_id] { Resume_logins_after(game_id); });
}

void Server::Handle_game_aborted(Session* session, const protocol::Message& message)
{
    const protocol::Decoded_report report = protocol::Decode_game_aborted(message.arguments, Any_int_field);
    const int id = report.game_id;
    Game* game = report.reading == protocol::Report_reading::Report ? Active_game_of(session, id) : nullptr;
    if (!game || game->phase != Game_phase::Playing || game->moves.size() > game->players) {
        Ignore(session, message.command, "no abort of a game in play on its first moves");
        return;
    }
    qInfo("game %d: aborted", game->id);
    const QList<Session*> players = Audience(*game, true, false);
    // The one who aborted too: its client ends the game when this arrives.
    Relay(game, protocol::Game_aborted_message(game->id), 0);
    Drop_game(id);
    for (Session* s : players)
        Push_player_update(s);
}
