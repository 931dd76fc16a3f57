// Failed logins counted per account (its e-mail address, known or not) and per
// client address, across connections: past a few failures, the attempts on that
// account or from that address are let through one at a time, a set interval
// apart, whatever the number of connections they come on.
// Assumption: a login's e-mail and address are given as the client sent them;
// keys are compared without regard to case. Used on the event loop only.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

class Login_throttle {
public:
    static constexpr int free_failures_per_account = 5;
    static constexpr qint64 account_interval_ms = 2000;
    // Several honest players may share an address; more failures go free there.
    static constexpr int free_failures_per_address = 20;
    static constexpr qint64 address_interval_ms = 1000;
    // Failures are forgotten after this long without another.
    static constexpr qint64 failure_memory_ms = 15 * 60 * 1000;
    // An attempt that would wait longer is refused at once, unhashed.
    static constexpr qint64 max_wait_ms = 30000;

    // The wait before this attempt may be hashed (0: at once), its turn reserved;
    // -1: refused, it would wait longer than max_wait_ms.
    qint64 Admit(const QString& email, const QHostAddress& address, qint64 now_ms);
    void Failed(const QString& email, const QHostAddress& address, qint64 now_ms);
    // Only the account is cleared: an attacker could log into an account of its own
    // to clear its address.
    void Succeeded(const QString& email);

private:
    struct Record {
        int failures = 0;
        qint64 last_failure_ms = 0;
        qint64 next_turn_ms = 0;  // when the next throttled attempt may go
    };
    Record* Current(const QString& key, qint64 now_ms);
    void Forget_old(qint64 now_ms);

    QHash<QString, Record> records_;
};
