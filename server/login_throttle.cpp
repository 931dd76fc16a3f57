// The throttle of failed logins: per key a count of recent failures and the time
// at which the next throttled attempt may be hashed.
#include "login_throttle.h"

#include <algorithm>

namespace {

// Records are swept for old ones once there are this many.
constexpr int sweep_size = 10000;

QString Account_key(const QString& email) { return QStringLiteral("account ") + email.toCaseFolded(); }
QString Address_key(const QHostAddress& address)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return QStringLiteral("address ") + (ipv4 ? QHostAddress(v4).toString() : address.toString());
}

}  // namespace

Login_throttle::Record* Login_throttle::Current(const QString& key, qint64 now_ms)
{
    const auto found = records_.find(key);
    if (found == records_.end())
        return nullptr;
    if (now_ms - found->last_failure_ms > failure_memory_ms && found->next_turn_ms <= now_ms) {
        records_.erase(found);
        return nullptr;
    }
    return &found.value();
}

qint64 Login_throttle::Admit(const QString& email, const QHostAddress& address, qint64 now_ms)
{
    struct Limit { Record* record; int free_failures; qint64 interval_ms; };
    const Limit limits[] = {
        {Current(Account_key(email), now_ms), free_failures_per_account, account_interval_ms},
        {Current(Address_key(address), now_ms), free_failures_per_address, address_interval_ms},
    };
    qint64 turn = now_ms;
    for (const Limit& limit : limits)
        if (limit.record && limit.record->failures >= limit.free_failures)
            turn = std::max(turn, limit.record->next_turn_ms);
    if (turn - now_ms > max_wait_ms)
        return -1;
    for (const Limit& limit : limits)
        if (limit.record && limit.record->failures >= limit.free_failures)
            limit.record->next_turn_ms = turn + limit.interval_ms;
    return turn - now_ms;
}

void Login_throttle::Failed(const QString& email, const QHostAddress& address, qint64 now_ms)
{
    if (records_.size() >= sweep_size)
        Forget_old(now_ms);
    for (const QString& key : {Account_key(email), Address_key(address)}) {
        Record& record = records_[key];
        if (now_ms - record.last_failure_ms > failure_memory_ms)
            record.failures = 0;
        ++record.failures;
        record.last_failure_ms = now_ms;
    }
}

void Login_throttle::Succeeded(const QString& email)
{
    records_.remove(Account_key(email));
}

void Login_throttle::Forget_old(qint64 now_ms)
{
    for (auto it = records_.begin(); it != records_.end();)
        if (now_ms - it->last_failure_ms > failure_memory_ms && it->next_turn_ms <= now_ms)
            it = records_.erase(it);
        else
            ++it;
}
