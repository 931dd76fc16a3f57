// PBKDF2 through Qt's password digestor; salts from the system's random source;
// the bounded queue that runs the hashes in the thread pool.
#include "password_hash.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtConcurrent>

QByteArray New_salt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

QByteArray Hash_password(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, 32);
}

bool Equal_in_constant_time(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

namespace {

// Addresses whose last turn is remembered; past this many the memory starts again.
constexpr int max_remembered_turns = 4096;

QByteArray Hash_at_cost(const QString& password, const QByteArray& salt, int iterations, int cost)
{
    const QByteArray derived = Hash_password(password, salt, iterations);
    if (cost > iterations)
        Hash_password(password, salt, cost - iterations);  // spent only for the time it takes
    return derived;
}

}  // namespace

Hash_queue::Hash_queue(int capacity, std::function<bool(int)> session_open)
    : capacity_(capacity), session_open_(std::move(session_open)),
      max_running_(qMax(1, QThreadPool::globalInstance()->maxThreadCount() - 1))
{
}

bool Hash_queue::Drop_if_closed(const Request& request)
{
    if (session_open_(request.session_key))
        return false;
    ++dropped_;
    // A flood of hang-ups must not flood the log: the first few, then one in a thousand.
    if (dropped_ <= 10 || dropped_ % 1000 == 0)
        qInfo("session %d: hash request dropped before hashing: its connection closed (%lld dropped in all)",
              request.session_key, dropped_);
    return true;
}

void Hash_queue::Submit(Request request)
{
    // Only a connection that asks a second time, which the server never lets one
    // do, could bring the queue to its bound.
    if (int(logins_.size() + registrations_.size()) >= capacity_) {
        qWarning("session %d: hash request refused: %d requests wait already", request.session_key, capacity_);
        request.refused();
        return;
    }
    (request.lane == Lane::login ? logins_ : registrations_).push_back(std::move(request));
    Start_next();
}

void Hash_queue::Start_next()
{
    while (running_ < max_running_ && !(logins_.empty() && registrations_.empty())) {
        std::deque<Request>& lane = logins_.empty() ? registrations_ : logins_;
        // The address whose turn came longest ago (or never) goes next; among its
        // requests, the oldest.
        auto next = lane.begin();
        for (auto it = lane.begin(); it != lane.end(); ++it)
            if (last_turn_.value(it->address, -1) < last_turn_.value(next->address, -1))
                next = it;
        Request request = std::move(*next);
        lane.erase(next);
        if (Drop_if_closed(request))
            continue;
        if (last_turn_.size() > max_remembered_turns)
            last_turn_.clear();  // only the order among recent addresses matters
        last_turn_.insert(request.address, ++started_);
        ++running_;
        auto* watcher = new QFutureWatcher<QByteArray>(&context_);
        QObject::connect(watcher, &QFutureWatcher<QByteArray>::finished, &context_,
                         [this, watcher, done = std::move(request.done)] {
            const QByteArray derived = watcher->result();
            watcher->deleteLater();
            --running_;
            done(derived);
            Start_next();
        });
        watcher->setFuture(QtConcurrent::run(&Hash_at_cost, request.password, request.salt, request.iterations,
                                             qMax(request.cost, request.iterations)));
    }
}
