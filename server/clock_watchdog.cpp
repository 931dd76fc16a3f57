// The server's clocks: each seat is charged the time from the arrival of the move
// before its turn to the arrival of its own move. A seat whose clock passes its
// limit plus the grace is ended by the server, so a silent client cannot stall a game.
// Arrival is when the move's bytes reached the machine, not when the server read
// them: a server that was busy or stopped for a while (SIGSTOP, a paused virtual
// machine) reads the input waiting for the seat to move before it checks that
// seat's clock, and charges such a move only up to its arrival.
#include "server.h"

#include <QDeadlineTimer>

#include <climits>

#include "protocol/game_report.h"
#include "protocol/message.h"
#include "protocol/move_text.h"
#include "protocol/turn_rule.h"
#include "session.h"

namespace {

// A move that waited unread this long is worth a line in the log.
constexpr qint64 long_unread_wait_ms = 1000;

// The time the seat to move has used: its earlier turns and this one so far.
qint64 Clock_used_ms(const Game& game)
{
    return game.seats[game.to_move].used_ms + game.turn_clock.elapsed();
}

}  // namespace

void Server::Charge_clock(Game* game, qint64 arrived_ms_ago)
{
    // A move held by its sender's move budget is charged only until it came too: the
    // server's holding costs no one time, and the next seat's clock starts when the
    // move reaches it.
    if (!game->turn_clock.isValid())
        return;
    const qint64 turn_ms = game->turn_clock.restart();
    if (arrived_ms_ago >= long_unread_wait_ms)
        qInfo("game %d: the move of seat %d waited %lld ms unread; its clock is charged up to its arrival", game->id,
              game->to_move, arrived_ms_ago);
    game->seats[game->to_move].used_ms += qMax<qint64>(0, turn_ms - arrived_ms_ago);
}

void Server::Start_turn(Game* game)
{
    // A player who left a three-player game passes for the rest of it on its turn.
    if (game->seats[game->to_move].departed) {
        const protocol::Move pass_all{protocol::MOVE_PASS_ALL, game->to_move};
        Make_move(game, pass_all.kind, protocol::Move_message(game->id, pass_all), 0);
        return;
    }
    game->turn_clock.start();
    game->clock_notice_sent = false;
    Arm_watchdog(game);
}

void Server::Arm_watchdog(Game* game)
{
    if (!game->watchdog.isSingleShot()) {
        game->watchdog.setSingleShot(true);
        // Queued: the forced move may end the game and delete this timer.
        connect(&game->watchdog, &QTimer::timeout, this, [this, id = game->id] { Watchdog_fired(id); },
                Qt::QueuedConnection);
    }
    const double allowed_ms = game->time_limit * options_.clock_second_ms + options_.clock_grace_seconds * 1000;
    const qint64 used_ms = Clock_used_ms(*game);
    game->watchdog.start(int(qBound<double>(0, allowed_ms - used_ms + 1, 24 * 3600 * 1000.0)));
}

void Server::Watchdog_fired(int game_id)
{
    Game* game = Find_game(game_id);
    if (!game || game->phase != Game_phase::Playing)
        return;
    // The move that would stop this clock may be waiting unread: it is read first.
    if (Session* mover = Session_by_key(game->seats[game->to_move].session_key)) {
        const qsizetype moves = game->moves.size();
        mover->Read_waiting_input();
        game = Find_game(game_id);
        // A move ends the turn and arms the watchdog for the next; a departure or a
        // report may have ended the game.
        if (!game || game->phase != Game_phase::Playing || game->moves.size() != moves)
            return;
    }
    const double allowed_ms = game->time_limit * options_.clock_second_ms + options_.clock_grace_seconds * 1000;
    const qint64 used_ms = Clock_used_ms(*game);
    if (used_ms <= allowed_ms) {
        Arm_watchdog(game);  // a timer that came a little early
        return;
    }
    const int seat = game->to_move;
    // A move of the seat's that came in time and is held by its move budget is
    // waited for; once it is let go, the turn goes on or ends as usual.
    Session* mover = Session_by_key(game->seats[seat].session_key);
    if (mover && mover->budgets.moves.Holding()) {
        const qint64 now_ms = QDeadlineTimer::current().deadline();
        const qint64 held_ms = now_ms - mover->budgets.moves.First_held().arrived_ms;
        if (used_ms - held_ms <= allowed_ms) {
            game->watchdog.start(int(mover->budgets.moves.Wait_ms(now_ms)) + 1);
            return;
        }
    }
    qInfo("game %d: the clock of seat %d expired", game->id, seat);
    // The same two messages the expiring client would have sent, to every player
    // (that client included) and observer; the notice only if the client's own has
    // not gone out already.
    if (!game->clock_notice_sent)
        Relay(game, protocol::Clock_expired_notice(game->seats[seat].name), 0);
    game->clock_notice_sent = true;
    const Move_kind forced = protocol::Clock_expired_move(game->players);
    Make_move(game, forced, protocol::Move_message(game->id, {forced, seat}), 0);
}

void Server::Handle_clock_expired(Session* session, const protocol::Message& message)
{
    // The server names the seat itself, so a report without the name is taken too.
    const protocol::Decoded_report report = protocol::Decode_clock_expired(message.arguments, Any_int_field);
    Game* game = report.reading != protocol::Report_reading::Refused_game_id ? Active_game_of(session, report.game_id)
                                                                             : nullptr;
    if (!game || game->phase != Game_phase::Playing || game->Seat_of_session(session->key()) != game->to_move) {
        Ignore(session, message.command, "not the seat to move of a game in play");
        return;
    }
    if (game->clock_notice_sent) {
        Ignore(session, message.command, "this turn's clock notice has gone out already");
        return;
    }
    const double limit_ms = game->time_limit * options_.clock_second_ms;
    if (!Clock_within_grace(Clock_used_ms(*game), limit_ms, options_.clock_grace_seconds * 1000)) {
        Ignore(session, message.command, "the server's clock of the seat is not within the grace of running out");
        return;
    }
    game->clock_notice_sent = true;
    // The client's forced move follows and is relayed as any move; the notice goes
    // on with the server's own name for the seat.
    Relay(game, protocol::Clock_expired_notice(game->seats[game->to_move].name), session->key());
}
