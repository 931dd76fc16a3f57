// Password hashing: PBKDF2-HMAC-SHA256 with a random 16-byte salt per account,
// and the queue through which every hash is run.
// Assumption: Hash_password is slow on purpose and runs in the thread pool, never
// on the event loop; it touches no shared state.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

struct Password_hash {
    QByteArray hash;
    QByteArray salt;
    int iterations = 0;
};

QByteArray New_salt();
QByteArray Hash_password(const QString& password, const QByteArray& salt, int iterations);
// Compares without an early exit, so the time taken does not tell how much matched.
bool Equal_in_constant_time(const QByteArray& a, const QByteArray& b);

// Hash requests wait here and run a few at a time in the thread pool (one per
// core but one, which the event loop keeps). Each connection has at most one
// request, so the queue is bounded by the connection cap, and a request that fits
// is never refused. Logins go before registrations (a flood of new accounts does
// not keep a player out of its own); within each, the client addresses take turns,
// so a flood from a few addresses cannot keep a login from another waiting long. A
// request whose connection has closed is dropped before it is hashed.
class Hash_queue {
public:
    enum class Lane { login, registration };

    struct Request {
        int session_key = 0;
        Lane lane = Lane::login;
        QString address;  // the client's, for the turns
        QString password;
        QByteArray salt;
        int iterations = 0;
        // Iterations to spend in all, at least `iterations`: every login costs the
        // same whatever account it names, so the answer's timing tells nothing.
        int cost = 0;
        std::function<void(const QByteArray& derived)> done;  // on the event loop
        std::function<void()> refused;  // the queue had no room for it
    };

    // `capacity`: the connection cap, past which a request cannot come from a
    // connection of its own. `session_open` tells whether a request's connection is
    // still open.
    Hash_queue(int capacity, std::function<bool(int session_key)> session_open);
    Hash_queue(const Hash_queue&) = delete;
    Hash_queue& operator=(const Hash_queue&) = delete;

    // Takes the request, or calls its `refused` at once when the queue is full.
    void Submit(Request request);

private:
    void Start_next();
    bool Drop_if_closed(const Request& request);

    const int capacity_;
    std::function<bool(int)> session_open_;
    std::deque<Request> logins_, registrations_;
    int running_ = 0;
    const int max_running_;
    qint64 dropped_ = 0;
    qint64 started_ = 0;
    QHash<QString, qint64> last_turn_;  // by address: the number of its last started hash
    QObject context_;  // owns the watchers of running hashes
};
