// Failed logins counted per account (its e-mail address, known or not), per client
// address and per pair of the two, across connections: past a few failures, the
// attempts on that account or from that address are hashed one at a time, a set
// interval apart, whatever the number of connections they come on. No attempt is
// refused for the failures of others: it waits for its turn, and a turn is taken
// only when an attempt goes to be hashed, so an attempt whose connection closes
// while it waits takes none. Among the attempts waiting for a turn, those whose
// own pair of account and address, and then whose own connection, failed least go
// first: the owner of an account under attack, on an address or a connection of
// its own, goes ahead of the guesses.
// Assumption: a login's e-mail and address are given as the client sent them;
// keys are compared without regard to case. Used on the event loop only; the time
// is always passed in, so the rule is tested on a clock the test sets.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <map>

class Login_throttle {
public:
    static constexpr int free_failures_per_account = 5;
    static constexpr qint64 account_interval_ms = 2000;
    // Several honest players may share an address; more failures go free there.
    static constexpr int free_failures_per_address = 20;
    static constexpr qint64 address_interval_ms = 1000;
    // Failures are forgotten after this long without another.
    static constexpr qint64 failure_memory_ms = 15 * 60 * 1000;

    // An attempt of the connection `ticket` (one at a time per connection), which
    // has failed `connection_failures` times itself, waits for its turn; Take_due
    // gives it when that comes (at once when nothing throttles it).
    void Wait(int ticket, const QString& email, const QHostAddress& address, int connection_failures);
    // The waiting attempt's connection closed: it leaves, and no turn is spent on it.
    void Withdraw(int ticket);
    // The waiting attempts whose turn has come, in the order they go; each takes its
    // turn.
    QList<int> Take_due(qint64 now_ms);
    // When the next waiting attempt may go (at least now_ms); -1: none waits.
    qint64 Next_due_ms(qint64 now_ms);
    int Waiting() const { return int(waiting_.size()); }

    void Failed(const QString& email, const QHostAddress& address, qint64 now_ms);
    // Only the account and its pair with the address are cleared: an attacker could
    // log into an account of its own to clear its address.
    void Succeeded(const QString& email, const QHostAddress& address);

private:
    struct Record {
        int failures = 0;
        qint64 last_failure_ms = 0;
        qint64 next_turn_ms = 0;  // when the next throttled attempt may go
    };
    struct Attempt {
        QString account_key, address_key, pair_key;
        int connection_failures = 0;
        qint64 order = 0;  // arrival
    };
    Record* Current(const QString& key, qint64 now_ms);
    // The attempt's records that hold it back (past their free failures), with
    // their intervals.
    struct Limit { Record* record; qint64 interval_ms; };
    QList<Limit> Limits_of(const Attempt& attempt, qint64 now_ms);
    int Failures(const QString& key, qint64 now_ms);
    void Forget_old(qint64 now_ms);

    QHash<QString, Record> records_;
    std::map<int, Attempt> waiting_;  // by ticket
    qint64 arrivals_ = 0;
};
