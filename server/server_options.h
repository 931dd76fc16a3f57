// The server's command line: where it listens, its files, and the timings that
// tests shorten. Durations are in seconds and may be fractional.
// Assumption: parse_server_options() has checked every value, so the rest of the
// server trusts these fields.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include "send_budget.h"

// How long one replay of a finished game may run. A replay of the largest shipped
// board takes milliseconds and the referee's start a fraction of a second; the rest
// is room for a loaded machine and a sanitizer build.
constexpr double referee_time_limit_default_seconds = 10;

// Most moves a game can record; far above any real game, it bounds the memory a
// pair of clients can make the server hold.
constexpr int max_moves_default = 20000;
// A database that refused a finished game (a full disk, a lock held elsewhere) is
// asked again this often until it takes it.
constexpr double store_retry_default_seconds = 30;

struct Server_options {
    QHostAddress listen_address = QHostAddress::LocalHost;
    quint16 port = 1127;
    QString database_file = QStringLiteral("quorbel-server.db");
    QString boards_file;  // empty: the boards.txt next to the executable
    QString referee_program;  // empty: the quorbel-referee next to the executable
    double referee_time_limit_seconds = referee_time_limit_default_seconds;  // only tests shorten it
    double probe_interval_seconds = 60;
    double inactivity_limit_seconds = 600;
    double clock_grace_seconds = 10;
    int hash_iterations = 100000;
    // Connections held at once, logged in or not.
    int max_connections = 4000;
    // Tunnels (stunnel, HAProxy) whose connections open with a PROXY protocol
    // header naming the client; caps and throttles count that client's address.
    QList<QHostAddress> proxy_from;
    // Megabytes all sessions together may hold for clients that read slowly or not
    // at all, before those that read least are closed; 0: the outbox's default.
    int max_buffered_output_megabytes = 0;
    // Seconds a frame may take from its first byte to its last (slow senders);
    // only tests shorten it.
    double frame_time_limit_seconds = 30;
    // Milliseconds the game clocks count as one second of a time limit; only tests
    // change it, so that a 60-second limit can run out quickly.
    double clock_second_ms = 1000;
    // Seconds a lobby push may wait to share its write with others; only tests
    // change it (a wait no test outlasts shows what is written without waiting).
    double lobby_wait_seconds = 0.045;
    // Moves after which a game ends, judged as it stands; only tests lower it.
    int max_moves = max_moves_default;
    // Seconds between tries to store a finished game the database refused; only
    // tests shorten it.
    double store_retry_seconds = store_retry_default_seconds;
    // Moves a session may send each second after its burst; only benchmarks raise
    // it, to fill long games quickly.
    double move_rate = move_budget_rate.per_second;
};

// Fills `options` from the arguments; on a bad argument returns false and sets
// `error` to a line for the user (an empty error with false means --help was shown).
bool Parse_server_options(const QStringList& arguments, Server_options* options, QString* error);
