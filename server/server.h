// The game server: one event loop serving every session, the lobby, the games and
// their clocks; its member functions live in one file per concern (accounts.cpp,
// lobby.cpp, seeking.cpp, play.cpp, clock_watchdog.cpp, game_end.cpp,
// statistics.cpp, keep_alive.cpp); who sits in or watches which game is edited in
// one place (seating.h), and every lobby push goes out from lobby.cpp.
// Assumption: every request is checked against the sender's own session before it
// changes anything; whatever fails a check is ignored, logged and counted.
//
// One loop, on an epoll event dispatcher (event_dispatcher.h), rather than sessions
// spread over worker loops: the lobby, the seeking and every push cross all
// sessions and games, and on one thread they need no locks and keep their order.
// What made events cost more with more people connected was not a full core but
// each wake-up looking at every socket, and each push encoded and written once per
// session; epoll's wake-up costs only its ready sockets, a push is encoded and
// kept once (the outbox's push log, outbox.h), and the outbox writes each socket
// once per pass.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "boards_file.h"
#include "game.h"
#include "game_store.h"
#include "login_throttle.h"
#include "outbox.h"
#include "password_hash.h"
#include "referee_runner.h"
#include "seating.h"
#include "send_budget.h"
#include "server_options.h"
#include "storage.h"

#include "protocol/message_words.h"

namespace protocol { struct Message; }
class Session;

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(const Server_options& options, QObject* parent = nullptr);
    ~Server() override;

    bool Start(QString* error);
    // Takes no new connections and starts no further verdict; `done` is called
    // once the verdicts being worked out have come in, at most the referee's time
    // limit later. Games still waiting are judged when the server starts again.
    void Shut_down(std::function<void()> done);
    quint16 Port() const { return listener_.serverPort(); }
    QHostAddress Address() const { return listener_.serverAddress(); }

private:
    using Handler = void (Server::*)(Session*, const protocol::Message&);

    // sessions and framing (server.cpp)
    void Accept_connections();
    // Why a new connection from `address` is refused, or nullptr; a tunnel's
    // connections are capped per address for the clients its header names.
    const char* Connection_refusal(const QHostAddress& address, bool tunnel) const;
    // Tells the newcomer the server is full, then closes its connection.
    void Refuse_connection(QTcpSocket* socket, const char* refusal);
    // A tunnel's header named the connection's client (null: it did not know it).
    void Take_client_address(Session* session, const QHostAddress& client);
    void Pause_accepting();
    void Check_slow_senders();
    void Handle_message(Session* session, const QString& text);
    void Close_session(Session* session, bool flush);
    void Ignore(Session* session, const QString& command, const char* reason);
    Session* Session_by_key(int key) const;

    // per-session budgets of the requests that send to others (send_budget.cpp)
    // True when `budget` holds `cost` now, which is then spent; otherwise the request
    // is ignored and logged, and the sender gets "message::" with `refusal` (once
    // for each run of refusals).
    bool Within_budget(Session* session, Send_budget& budget, const protocol::Message& message,
                       const char* refusal, double cost = 1);

    // accounts (accounts.cpp)
    void Handle_login(Session* session, const protocol::Message& message);
    void Handle_register(Session* session, const protocol::Message& message);
    void Handle_logout(Session* session, const protocol::Message& message);
    // Hashes the logins whose turn has come, and sets the timer for the next turn.
    void Start_due_logins();
    void Withdraw_login(Session* session);
    void Hash_login(Session* session, const QString& email, const QString& password);
    void Answer_login(Session* session, const QString& email, const QByteArray& derived);
    std::function<void()> Busy_answer(int session_key, protocol::Word answer);
    void Refuse_later(Session* session, const QString& reason, protocol::Word answer);
    void Complete_login(Session* session, const Account& account, protocol::Word answer);
    // A login waits for the verdict of a game its account's earlier session forfeited;
    // the logins that wait are answered, in order, once that game has gone.
    void Await_verdict(Session* session, int account_id, int game_id, protocol::Word answer);
    void Resume_logins_after(int game_id);
    void Log_out(Session* session);

    // lobby (lobby.cpp): the lists, and every push that keeps the logged-in
    // clients' tables up to date
    QString Player_text(const Session* session) const;
    void Handle_players(Session* session, const protocol::Message& message);
    void Handle_sought_games(Session* session, const protocol::Message& message);
    void Handle_active_games(Session* session, const protocol::Message& message);
    // A list request within the sender's budget, a list of `entries` costing more
    // than a short one (send_budget.h).
    bool Within_list_budget(Session* session, const protocol::Message& message, int entries);
    void Send_games_list(Session* session, const protocol::Message& message, bool sought);
    // Every lobby push goes through here, to every logged-in session but `except`.
    void Send_to_logged_in(const QString& message, const Session* except = nullptr);
    // A player's row, to every other session, as it logs in (it asks for the whole
    // list itself) and as it logs out.
    void Announce_player(Session* session);
    void Withdraw_player(Session* session);
    // The row again, for every session, with what changed (its availability or
    // rating): a re-added key replaces its row.
    void Push_player_update(Session* session);
    void Announce_sought_game(const Game& game);
    void Withdraw_sought_game(int game_id);
    void Announce_active_game(const Game& game);
    void Withdraw_active_game(int game_id);

    // seeking and joining (seeking.cpp)
    void Handle_seek_game(Session* session, const protocol::Message& message);
    void Handle_accept_game(Session* session, const protocol::Message& message);
    // Seats the session (seating.h) unless it joins and its rating, read from the
    // database, is below the game's minimum rank; a sought game it sits in is left
    // first. Its row is pushed again with its availability.
    bool Take_seat(Game& game, int seat, Session* session);
    // A player leaves a sought game: the creator's is withdrawn and its joiners
    // unseated, a joiner's seat is freed; each told by the usual pushes.
    void Leave_sought_game(Session* session, Game* game, int seat);
    void Begin_game(Game* game);

    // play: moves, observers, chat, leaving (play.cpp)
    void Handle_player_move(Session* session, const protocol::Message& message);
    // A move as it goes, now or once its hold is over (`held_ms` after it came).
    void Play_move(Session* session, const QString& arguments, qint64 held_ms);
    // A move over the session's budget waits, and so does everything after it.
    void Hold_moves(Session* session);
    void Release_held_moves(Session* session);
    void Handle_observe(Session* session, const protocol::Message& message);
    void Handle_chat(Session* session, const protocol::Message& message);
    // The sessions of a game's players (in seat order) and of its observers.
    QList<Session*> Audience(const Game& game, bool players, bool observers) const;
    void Relay(Game* game, const QString& message, int except_key);
    // `arrived_ms_ago`: how long ago the move reached this machine (held by its
    // sender's move budget, or waiting unread); no clock is charged that time.
    void Make_move(Game* game, Move_kind kind, const QString& message, int except_key, qint64 arrived_ms_ago = 0);
    // The move kept and relayed, without starting the next turn; true when it
    // ended the game.
    bool Record_move(Game* game, Move_kind kind, const QString& message, int except_key, qint64 arrived_ms_ago);
    // A game at the most moves a game may have ends there, as it stands.
    void End_at_move_cap(Game* game);
    void Pass_departed_seats(Game* game);
    void Leave_games(Session* session);

    // clocks and watchdog (clock_watchdog.cpp)
    void Start_turn(Game* game);
    void Arm_watchdog(Game* game);
    void Watchdog_fired(int game_id);
    void Handle_clock_expired(Session* session, const protocol::Message& message);
    void Charge_clock(Game* game, qint64 arrived_ms_ago = 0);

    // scores, abort and the end (game_end.cpp)
    void Handle_player_score(Session* session, const protocol::Message& message);
    void Handle_game_aborted(Session* session, const protocol::Message& message);
    // Stores the ended game, pending its verdict, and asks the referee for it.
    void Game_has_ended(Game* game);
    // The games an earlier run stored as they ended and could not judge.
    void Judge_pending_games();
    // The referee's replay of an ended game (`live_game_id` 0: one stored by an
    // earlier run), and its verdict: the scores that count, or, when the replay
    // failed, a game without a winner and without rating changes.
    void Ask_referee(const Ended_game& ended, int live_game_id, const QByteArray& input);
    void Take_verdict(const Ended_game& ended, int live_game_id, const Referee_verdict& verdict);
    // The record of a game, from the referee's scores; without scores, unrated.
    Finished_game Result_of(const Ended_game& ended, const QList<int>& scores) const;
    // The verdict's write is over: the players learn the result, and a game the
    // database refused is kept until a later try stores it.
    void Game_written(const Ended_game& ended, int live_game_id, const Finished_game& record, bool stored);
    void Tell_players(Game* game, const Ended_game& ended, const Finished_game& record, bool stored);
    // Every store retry interval, each unstored game is offered again.
    void Retry_unstored_games();
    void Stored_at_last(const Ended_game& ended, const Finished_game& record);
    // One more try for every game still unstored, then each that still fails is
    // logged with all it would have stored; then `done`.
    void Store_before_exit(std::function<void()> done);
    void Release_moves(int game_id);
    void Drop_game(int game_id);

    // an end the players' clients reached first, by moves no client can play
    // (reported_end.cpp): a score reported in play has the moves so far replayed,
    // and the game ends where that replay ends it
    void Check_reported_end(Game* game, int seat);
    // After a move of `mover` that left the game in play.
    void Check_after_reported_move(Game* game, int mover);
    // After `wait_ms`, unless the moves so far have been replayed meanwhile.
    void Replay_moves_so_far(Game* game, int seat, int wait_ms);
    void Take_reported_end(int game_id, int seat, const Referee_verdict& verdict);

    // statistics and client error reports (statistics.cpp)
    void Handle_player_stats(Session* session, const protocol::Message& message);
    void Handle_client_error(Session* session, const protocol::Message& message);

    // keep-alive and inactivity (keep_alive.cpp)
    void Handle_verify_alive(Session* session, const protocol::Message& message);
    void Probe_sessions();
    void Check_inactivity();

    Game* Find_game(int id) const;
    Game* Active_game_of(const Session* session, int game_id) const;

    Server_options options_;
    Outbox outbox_;  // before the sessions, which queue their writes with it
    Storage storage_;
    Game_store game_store_;  // the ended games' writes, on a thread of their own
    // Finished games the database refused, kept until a try stores them.
    struct Unstored_game {
        int key = 0;  // its own, as games of an earlier run may share a game id
        Ended_game ended;
        Finished_game record;
        bool trying = false;  // a try is under way
    };
    std::vector<Unstored_game> unstored_games_;
    int next_unstored_key_ = 1;
    QTimer store_retry_timer_;
    QList<Board_summary> boards_;
    QTcpServer listener_;
    QHash<QString, Handler> handlers_;
    QHash<QString, Handler> handlers_before_login_;
    std::map<int, Session*> sessions_;  // by key, in connection order
    QHash<int, Session*> sessions_by_account_;
    std::map<int, std::unique_ptr<Game>> games_;  // by id, so lists come in id order
    Seating seating_{sessions_, games_};
    Session* requester_ = nullptr;  // whose request is being handled; only compared
    int next_session_key_ = 1;
    int next_game_id_ = 1;
    qint64 ignored_total_ = 0;
    QTimer probe_timer_;
    QTimer inactivity_timer_;
    Referee_runner referee_;

    // accounts (accounts.cpp)
    Hash_queue hash_queue_{options_.max_connections, [this](int key) { return Session_by_key(key) != nullptr; }};
    Login_throttle login_throttle_;
    struct Waiting_login { QString email, password; };
    QHash<int, Waiting_login> waiting_logins_;  // by session key, while the throttle holds them
    QTimer login_turn_timer_;
    struct Login_awaiting_verdict { int session_key; int account_id; protocol::Word answer; };
    QMultiHash<int, Login_awaiting_verdict> logins_awaiting_verdict_;  // by game id
    QHash<int, int> verdict_awaited_for_account_;  // the game id, by account id
    qint64 logins_held_ = 0;
    int login_cost_ = 0;  // PBKDF2 iterations every login spends; 0 until the first

    // connection limits (server.cpp)
    QHash<QHostAddress, int> connections_by_address_;
    qint64 refused_connections_ = 0;
    int closing_refusals_ = 0;  // refused connections letting their message go
    QTimer slow_sender_timer_;
};
