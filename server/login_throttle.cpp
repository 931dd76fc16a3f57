// The throttle of failed logins: per key a count of recent failures and the time
// at which the next throttled attempt may be hashed, and the attempts waiting for
// their turn.
#include "login_throttle.h"

#include <algorithm>
#include <tuple>

namespace {

// Records are swept for old ones once there are this many.
constexpr int sweep_size = 10000;

QString Address_text(const QHostAddress& address)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}
QString Account_key(const QString& email) { return QStringLiteral("account ") + email.toCaseFolded(); }
QString Address_key(const QHostAddress& address) { return QStringLiteral("address ") + Address_text(address); }
// An address text holds no blank, so the first blank after it ends it.
QString Pair_key(const QString& email, const QHostAddress& address)
{
    return QStringLiteral("pair ") + Address_text(address) + QLatin1Char(' ') + email.toCaseFolded();
}

}  // namespace

Login_throttle::Record* Login_throttle::Current(const QString& key, qint64 now_ms)
{
    // Old records are only skipped here, never erased: erasing may move the others,
    // whose addresses a caller may hold. Forget_old erases them.
    const auto found = records_.find(key);
    if (found == records_.end()
        || (now_ms - found->last_failure_ms > failure_memory_ms && found->next_turn_ms <= now_ms))
        return nullptr;
    return &found.value();
}

int Login_throttle::Failures(const QString& key, qint64 now_ms)
{
    const Record* record = Current(key, now_ms);
    return record ? record->failures : 0;
}

QList<Login_throttle::Limit> Login_throttle::Limits_of(const Attempt& attempt, qint64 now_ms)
{
    QList<Limit> limits;
    Record* account = Current(attempt.account_key, now_ms);
    if (account && account->failures >= free_failures_per_account)
        limits << Limit{account, account_interval_ms};
    Record* address = Current(attempt.address_key, now_ms);
    if (address && address->failures >= free_failures_per_address)
        limits << Limit{address, address_interval_ms};
    return limits;
}

void Login_throttle::Wait(int ticket, const QString& email, const QHostAddress& address, int connection_failures)
{
    waiting_[ticket] = Attempt{Account_key(email), Address_key(address), Pair_key(email, address),
                               connection_failures, ++arrivals_};
}

void Login_throttle::Withdraw(int ticket)
{
    waiting_.erase(ticket);
}

QList<int> Login_throttle::Take_due(qint64 now_ms)
{
    QList<int> due;
    for (;;) {
        // Of the attempts whose turn has come, the one whose pair and then whose
        // connection failed least, and then the one that came first.
        auto best = waiting_.end();
        std::tuple<int, int, qint64> best_rank;
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            bool held = false;
            for (const Limit& limit : Limits_of(it->second, now_ms))
                held = held || limit.record->next_turn_ms > now_ms;
            if (held)
                continue;
            const std::tuple<int, int, qint64> rank{Failures(it->second.pair_key, now_ms),
                                                    it->second.connection_failures, it->second.order};
            if (best == waiting_.end() || rank < best_rank) {
                best = it;
                best_rank = rank;
            }
        }
        if (best == waiting_.end())
            return due;
        for (const Limit& limit : Limits_of(best->second, now_ms))
            limit.record->next_turn_ms = now_ms + limit.interval_ms;
        due << best->first;
        waiting_.erase(best);
    }
}

qint64 Login_throttle::Next_due_ms(qint64 now_ms)
{
    qint64 next = -1;
    for (const auto& entry : waiting_) {
        qint64 turn = now_ms;
        for (const Limit& limit : Limits_of(entry.second, now_ms))
            turn = std::max(turn, limit.record->next_turn_ms);
        next = next < 0 ? turn : std::min(next, turn);
    }
    return next;
}

void Login_throttle::Failed(const QString& email, const QHostAddress& address, qint64 now_ms)
{
    if (records_.size() >= sweep_size)
        Forget_old(now_ms);
    for (const QString& key : {Account_key(email), Address_key(address), Pair_key(email, address)}) {
        Record& record = records_[key];
        if (now_ms - record.last_failure_ms > failure_memory_ms)
            record.failures = 0;
        ++record.failures;
        record.last_failure_ms = now_ms;
    }
}

void Login_throttle::Succeeded(const QString& email, const QHostAddress& address)
{
    records_.remove(Account_key(email));
    records_.remove(Pair_key(email, address));
}

void Login_throttle::Forget_old(qint64 now_ms)
{
    for (auto it = records_.begin(); it != records_.end();)
        if (now_ms - it->last_failure_ms > failure_memory_ms && it->next_turn_ms <= now_ms)
            it = records_.erase(it);
        else
            ++it;
}
