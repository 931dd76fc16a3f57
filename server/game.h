// A game the server keeps: sought (waiting for players) or active (being played),
// its seats, the moves so far, the turn order and the per-seat clocks.
// Assumption: the turn rule is the engine's own (protocol/turn_rule.h), on move kinds
// only; the server never looks at pieces or tiles, it only keeps the order and the end.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "protocol/codes.h"

using Move_kind = protocol::Move_kind;

// Where a game is in its life. Sought: waiting for players. Playing: from its start
// until the turn rule or a departure ends it. Ended: its verdict is on the way; it is
// still listed among the active games, and watched, until the verdict comes.
enum class Game_phase { Sought, Playing, Ended };

struct Game_seat {
    // Taken and left only through Seating (seating.h), with the session's side.
    bool seated = false;
    int session_key = 0;  // 0 once the player has left
    int account_id = 0;
    QString name;
    int rating = 0;
    bool passed = false, passed_all = false, resigned = false, departed = false;
    bool score_reported = false;
    int score = 0;
    // The moves the game had when this seat's report, in play, last had them
    // replayed: one such check per seat and turn (reported_end.cpp).
    int end_checked_at = -1;
    // The seat reported in its own turn: its client reports before the move that
    // ends the game, so the moves are replayed once more after its next move.
    bool check_after_move = false;
    qint64 used_ms = 0;  // clock time charged to this seat
};

class Game {
public:
    int id = 0;
    int time_limit = 0;  // seconds per player
    QString shape;
    int board_index = 0;
    int minimum_rank = 0;
    int players = 2;
    int creator_id = 0;
    Game_phase phase = Game_phase::Sought;
    QList<Game_seat> seats;
    int to_move = 0;
    QStringList moves;    // relayed move messages, for observers who join later
    QSet<int> observers;  // session keys (edited only by Seating, seating.h)
    QElapsedTimer turn_clock;
    bool clock_notice_sent = false;  // this turn's "clock_expired" has gone out
    int end_replayed_at = -1;  // the moves last replayed for a score reported in play (reported_end.cpp)
    QTimer watchdog;

    // Listed among the active games: playing, or ended and awaiting its verdict.
    bool Active() const { return phase != Game_phase::Sought; }
    int Seated_count() const;
    bool Full() const { return Seated_count() == players; }
    int Seat_of_session(int session_key) const;
    // What a move of `seat` does to its flags, by the shared turn rule.
    void Apply_move_to_seat(int seat, Move_kind kind);
    // Applies a move of the seat to move: its flags, then the end test, then the
    // next seat (skipping seats that passed for the rest of the game or resigned).
    // Returns true when the move ended the game.
    bool Apply_move(Move_kind kind);
    // The game text of the lobby lists.
    QString Lobby_text() const;
    // The description sent with "game_begin" and "game_begin_observe".
    QString Description() const;
};

// Whether a seat that has used `used_ms` of a `limit_ms` clock is within `grace_ms`
// of running out (or past it), so that its client may rightly report the expiry:
// the server's clock charges a seat at least what the seat's own client counts.
bool Clock_within_grace(qint64 used_ms, double limit_ms, double grace_ms);

// The numbers of a client's reports on its game (protocol/game_report.h): any int.
// Which game and score are the sender's to report is checked on the number read.
bool Any_int_field(const QString& field, int* value);
