// Gathers the writes of one event-loop pass: a session that is sent something is
// listed, and written once when the pass's events have been handled, so that a
// socket gets one write per pass however many messages it was sent. What may wait
// (lobby pushes) waits up to the lobby wait, so that the pushes of games that start
// or end close together share one write per session.
// A push to every logged-in session is kept once, in the outbox's push log, and
// each session that follows the log writes what it has not yet written of it with
// its own frames, in the order both were sent; so a push costs the same whatever
// the number of sessions, and only the write is per session. The log's frames lie
// end to end in one buffer, so a run of pushes is one piece of a session's write:
// the kernel's cost of a write grows with its pieces far more than with its bytes.
// It also counts what all sessions together hold for their peers (queued, and in
// their sockets' own buffers): past its bound, the sessions that read least are
// closed first, so clients that stop reading cannot make the server's memory grow
// with their number.
// Assumption: lives on the thread of the sessions it writes for; a session deleted
// while it is listed is skipped.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

class Session;

// Bytes of one piece of a write, owned by a queue or by the push log.
struct Byte_span {
    const char* data;
    qint64 size;
};

class Outbox : public QObject {
    Q_OBJECT
public:
    // How long a lobby push may wait for others to share its write: far below what
    // a player notices in a table, and enough for a burst of game starts or ends.
    static constexpr int lobby_wait_ms = 45;

    // Bytes all sessions together may hold for their peers before the ones that read
    // least are closed: room for 64 send queues full to their limit, and for a
    // slow reader's backlog in each of thousands of sessions.
    static constexpr qint64 default_output_bound = 256 * 1024 * 1024;

    explicit Outbox(int wait_ms = lobby_wait_ms, qint64 output_bound = default_output_bound,
                    QObject* parent = nullptr);

    // What all sessions together hold for their peers now.
    qint64 Buffered_total() const { return buffered_total_; }

    // Written once the events of this pass have been handled.
    void Write_this_pass(Session* session);
    // Written within the lobby wait, or with this pass if anything it must not wait
    // for comes meanwhile.
    void Write_soon(Session* session);

    // A frame for every session that follows the log but the one keyed `except_key`
    // (0: none); written within the lobby wait.
    void Push(const QByteArray& frame, int except_key = 0);
    // The sequence number the next push will have.
    qint64 Pushes_end() const { return first_push_ + qint64(pushes_.size()); }
    // From now on `session` is written every push (it has logged in), or no longer
    // (it has logged out: what it was pushed before stays queued for it).
    void Follow(Session* session);
    void Unfollow(Session* session);

private:
    friend class Session;
    struct Logged_push {
        qint64 offset;  // where its frame begins in log_
        int except_key;
    };
    const Logged_push& Logged(qint64 sequence) const { return pushes_[size_t(sequence - first_push_)]; }
    // The bytes of the pushes numbered from `first` up to (not including) `end`.
    Byte_span Log_bytes(qint64 first, qint64 end) const;

    void Drop_follower(size_t slot);
    // A session's output went from `before` to `after` bytes.
    void Output_changed(Session* session, qint64 before, qint64 after);
    void Drop_holder(size_t slot);
    // Closes the sessions that read least (the longest since their peers took any
    // of what they hold; among equals, the one holding most) until the total is
    // within the bound again. A reader that takes its output slowly but steadily
    // stays; one that has stopped goes first.
    void Enforce_output_bound();
    void Write_pass();
    void Write_waiting();
    void Write(QList<QPointer<Session>>& listed, bool Session::*listed_flag);

    QList<QPointer<Session>> this_pass_;
    QList<QPointer<Session>> waiting_;
    bool pass_posted_ = false;
    const int wait_ms_;
    QTimer wait_timer_;

    // Pushes since the last wait ended, when every follower wrote them all, and
    // their frames one after another.
    std::vector<Logged_push> pushes_;
    QByteArray log_;
    qint64 first_push_ = 0;  // the sequence number of pushes_[0]
    std::vector<QPointer<Session>> followers_;
    // The pieces of one write, in order; kept to spare an allocation per write.
    std::vector<Byte_span> gathered_;

    // The sessions that hold output, and what they hold together.
    std::vector<QPointer<Session>> holders_;
    qint64 buffered_total_ = 0;
    const qint64 output_bound_;
    bool bound_check_posted_ = false;
};
