// The server's database: accounts, finished games with their seats (stored as they
// end, completed by their verdict), and client error reports, in SQLite (WAL mode)
// through QtSql.
// Assumption: every statement is prepared with bound values, and each Storage (one
// connection) is opened, used and closed on one thread only, as QtSql requires.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "password_hash.h"
#include "ratings.h"

// The form of a name under which no second account may register.
QString Name_key(const QString& name);

struct Account {
    int id = 0;
    QString name;
    QString email;
    Password_hash password;
    int rating = 0;
};

struct Finished_seat {
    int account_id = 0;
    QString name;
    int score = 0;
    int rating_before = 0;   // as the seat was taken
    int rating_change = 0;
    int rating_after = 0;    // the account's rating once the change is stored
    Outcome outcome = Outcome::Unrated;
};

struct Finished_game {
    int board_index = 0;
    int time_limit = 0;
    QString shape;
    QString result;
    QList<Finished_seat> seats;
};

struct Ended_seat {
    int account_id = 0;
    QString name;
    int rating_before = 0;  // as the seat was taken
    bool out_of_play = false;  // resigned, timed out into resignation, or left before the end
};

// A game that has ended, as it is stored until its verdict completes it.
struct Ended_game {
    qint64 record_id = 0;  // its row in the database; 0 when it could not be stored
    int game_id = 0;       // the id its players knew, for the log
    int board_index = 0;
    int time_limit = 0;
    QString shape;
    QList<Ended_seat> seats;
    // What the referee replays: the "game_begin_observe" message, then every move.
    // The moves are the game's own list, shared rather than copied.
    QString description;
    QStringList moves;
};

// What the referee replays, one message a line: the description, then every move.
QString Replay_text(const Ended_game& game);

struct Game_record {  // one player's view of a finished game
    Outcome outcome = Outcome::Unrated;
    int score = 0;
    QStringList opponents;
    int time_limit = 0;
    QString shape;
    int board_index = 0;
    QDateTime ended;
};

struct Player_totals {
    int games = 0, won = 0, lost = 0, tied = 0;
};

class Storage {
public:
    // `connection_name` tells apart the connections of one process (one per thread).
    explicit Storage(const QString& connection_name = QStringLiteral("quorbel-server"));
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // `busy_timeout_ms`: how long a write waits for another connection's write.
    bool Open(const QString& file_name, QString* error, int busy_timeout_ms = 5000);
    void Close();

    std::optional<Account> Account_by_email(const QString& email);
    std::optional<Account> Account_by_id(int id);
    // Also true for a name that differs from a registered one only in case.
    bool Name_taken(const QString& name);
    bool Email_taken(const QString& email);
    // The account's rating as stored now, 0 for no such account.
    int Rating(int account_id);
    // The most PBKDF2 iterations any stored password has, 0 without accounts.
    int Highest_iterations();
    // The new account's id; 0 when the name or e-mail was taken meanwhile, -1 when
    // the database refused the write (logged).
    int Create_account(const QString& name, const QString& email, const Password_hash& password, int rating);
    // Stores a game as it ends, pending its verdict, with its Replay_text, in one
    // transaction; returns its record id, 0 when the database refused it (logged as
    // an error).
    qint64 Record_ended_game(const Ended_game& game, const QString& replay_text);
    // Completes a pending game with its result, adds every seat's rating change to
    // its account and reads back the new rating into rating_after, in one
    // transaction. A refused write is logged as an error and changes nothing.
    bool Complete_game(qint64 record_id, Finished_game& game);
    // Every stored game that awaits its verdict, in the order they ended.
    QList<Ended_game> Pending_games();
    // The highest game id the players of any stored game knew (pending ones
    // included), 0 without any.
    int Highest_game_id();
    QList<Game_record> Recent_games(int account_id, int limit);
    Player_totals Totals(int account_id);
    void Record_client_error(int account_id, const QString& report);

private:
    bool Create_schema(QString* error);
    bool Fill_name_keys(QString* error);
    bool Check_writable(QString* error);
    QString connection_name_;
};
