// An end the server missed: a piece move that no client can play counts as a pass
// on every client, but the server cannot see the board and applies it as played,
// so the clients may end a game on passes while the server still holds it in play.
// It learns of that end from the scores the players' clients send as their game
// ends, and has the referee replay the moves so far to know whether, and after
// which move, the game really ended.
// Assumption: the mover's client reports just before the move that ends the game,
// so a report in the reporter's own turn is checked after its next move, which
// usually ends the game and needs no check; only when no move follows are the
// moves so far replayed.
#include "server.h"
#include "protocol/message_words.h"

namespace {

// How long a report in the reporter's own turn waits for the move that its client
// sends right after it, before the moves so far are replayed without it.
constexpr int own_turn_report_wait_ms = 1000;

}  // namespace

void Server::Check_reported_end(Game* game, int seat)
{
    const bool own_turn = seat == game->to_move;
    if (own_turn)
        game->seats[seat].check_after_move = true;
    Replay_moves_so_far(game, seat, own_turn ? own_turn_report_wait_ms : 0);
}

void Server::Check_after_reported_move(Game* game, int mover)
{
    Game_seat& seat = game->seats[mover];
    if (!seat.check_after_move)
        return;
    seat.check_after_move = false;
    Replay_moves_so_far(game, mover, 0);
}

void Server::Replay_moves_so_far(Game* game, int seat, int wait_ms)
{
    Game_seat& reporter = game->seats[seat];
    const int moves = int(game->moves.size());
    // A client may report as often as it likes; a replay is not free.
    if (reporter.end_checked_at == moves) {
        qInfo("game %d: seat %d reports a score again in the same turn; the moves are replayed once a turn for "
              "each seat, and the report is ignored",
              game->id, seat);
        return;
    }
    reporter.end_checked_at = moves;
    // Even without a wait, after the rest of this pass's input: a move read with
    // the report comes first.
    QTimer::singleShot(wait_ms, this, [this, id = game->id, seat, wait_ms] {
        Game* game = Find_game(id);
        // Another report may have asked for the same moves already.
        if (!game || game->phase != Game_phase::Playing || game->end_replayed_at == int(game->moves.size()))
            return;
        if (wait_ms > 0) {
            if (!game->seats[seat].check_after_move)
                return;  // its move came, and was checked after it
            qInfo("game %d: seat %d reported a score in its own turn and made no move within %d ms", id, seat,
                  wait_ms);
        }
        game->end_replayed_at = int(game->moves.size());
        qInfo("game %d: seat %d reports a score while the game is in play; the referee replays the %d moves so far",
              id, seat, int(game->moves.size()));
        QStringList lines{protocol::Message_text(protocol::Word::game_begin_observe, game->Description())};
        lines << game->moves;
        referee_.Submit_moves_so_far(id, lines, [this, id, seat](const Referee_verdict& verdict) {
            Take_reported_end(id, seat, verdict);
        });
    });
}

void Server::Take_reported_end(int game_id, int seat, const Referee_verdict& verdict)
{
    Game* game = Find_game(game_id);
    if (!game || game->phase != Game_phase::Playing)
        return;  // it has ended otherwise meanwhile
    if (!verdict.failure.isEmpty()) {
        qWarning("game %d: the replay of the moves so far failed (%s); the report of seat %d is ignored", game_id,
                 qPrintable(verdict.failure), seat);
        return;
    }
    const int moves = int(game->moves.size());
    if (verdict.ended_after == 0 || verdict.ended_after > moves) {
        qInfo("game %d: the replay goes on after the moves so far; the report of seat %d is ignored", game_id, seat);
        return;
    }
    // Moves relayed after the end were ignored by every client; the game is judged
    // and stored as it stood at its end.
    qInfo("game %d: the replay ends the game after move %d of %d, as its players' clients did; it ends there",
          game_id, verdict.ended_after, moves);
    game->moves.erase(game->moves.begin() + verdict.ended_after, game->moves.end());
    game->phase = Game_phase::Ended;
    Game_has_ended(game);
}
