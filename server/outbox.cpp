// The writes of a pass: one posted call writes every session listed in it; the
// lobby's wait writes the push log to every follower, and then starts it afresh.
#include "outbox.h"

#include <QDeadlineTimer>

#include <algorithm>

#include "session.h"

Outbox::Outbox(int wait_ms, qint64 output_bound, QObject* parent)
    : QObject(parent), wait_ms_(wait_ms), output_bound_(output_bound)
{
    wait_timer_.setSingleShot(true);
    wait_timer_.setTimerType(Qt::PreciseTimer);
    connect(&wait_timer_, &QTimer::timeout, this, &Outbox::Write_waiting);
}

void Outbox::Write_this_pass(Session* session)
{
    this_pass_ << session;
    if (pass_posted_)
        return;
    pass_posted_ = true;
    // A posted call runs when the loop next looks at its queue, after the events
    // of this pass: what they send is written together.
    QMetaObject::invokeMethod(this, &Outbox::Write_pass, Qt::QueuedConnection);
}

void Outbox::Write_soon(Session* session)
{
    waiting_ << session;
    if (!wait_timer_.isActive())
        wait_timer_.start(wait_ms_);
}

void Outbox::Push(const QByteArray& frame, int except_key)
{
    if (followers_.empty())
        return;
    pushes_.push_back({log_.size(), except_key});
    log_.append(frame);
    if (!wait_timer_.isActive())
        wait_timer_.start(wait_ms_);
}

void Outbox::Follow(Session* session)
{
    if (session->follower_slot_ >= 0)
        return;
    session->follower_slot_ = int(followers_.size());
    session->pushes_read_ = Pushes_end();
    followers_.emplace_back(session);
}

void Outbox::Unfollow(Session* session)
{
    const int slot = session->follower_slot_;
    if (slot < 0)
        return;
    session->Take_pushes();
    session->follower_slot_ = -1;
    Drop_follower(size_t(slot));
}

namespace {

// Takes the session at `slot` out of `sessions` by moving the last one there, which
// learns its new place.
void Drop_slot(std::vector<QPointer<Session>>& sessions, size_t slot, int Session::*place)
{
    sessions[slot] = sessions.back();
    sessions.pop_back();
    if (slot < sessions.size() && sessions[slot])
        sessions[slot].data()->*place = int(slot);
}

}  // namespace

void Outbox::Drop_follower(size_t slot)
{
    Drop_slot(followers_, slot, &Session::follower_slot_);
}

void Outbox::Write_pass()
{
    pass_posted_ = false;
    Write(this_pass_, &Session::write_this_pass_);
}

void Outbox::Write_waiting()
{
    Write(waiting_, &Session::write_soon_);
    if (pushes_.empty())
        return;
    // Every follower writes what it has not of the log; then no one needs it.
    for (size_t i = 0; i < followers_.size();) {
        if (Session* session = followers_[i]) {
            session->Write_queued();
            // Pushes that wait behind its replay become its own before the log goes.
            session->Take_pushes();
            ++i;
        } else {
            // Deleted without logging out (the server going down).
            Drop_follower(i);
        }
    }
    first_push_ = Pushes_end();
    pushes_.clear();
    log_.clear();
}

Byte_span Outbox::Log_bytes(qint64 first, qint64 end) const
{
    const qint64 begin = Logged(first).offset;
    const qint64 stop = end == Pushes_end() ? log_.size() : Logged(end).offset;
    return {log_.constData() + begin, stop - begin};
}

void Outbox::Write(QList<QPointer<Session>>& listed, bool Session::*listed_flag)
{
    QList<QPointer<Session>> sessions;
    sessions.swap(listed);
    for (Session* session : std::as_const(sessions))
        if (session) {
            session->*listed_flag = false;
            session->Write_queued();
        }
}

void Outbox::Output_changed(Session* session, qint64 before, qint64 after)
{
    buffered_total_ += after - before;
    if (before == 0 && after > 0) {
        session->holder_slot_ = int(holders_.size());
        session->last_taken_ns_ = QDeadlineTimer::current().deadlineNSecs();
        holders_.emplace_back(session);
    } else if (before > 0 && after == 0 && session->holder_slot_ >= 0) {
        const size_t slot = size_t(session->holder_slot_);
        session->holder_slot_ = -1;
        Drop_holder(slot);
    }
    if (buffered_total_ > output_bound_ && !bound_check_posted_) {
        bound_check_posted_ = true;
        // Outside any loop of sends: closing a session is the server's, from the
        // event loop.
        QMetaObject::invokeMethod(this, &Outbox::Enforce_output_bound, Qt::QueuedConnection);
    }
}

void Outbox::Drop_holder(size_t slot)
{
    Drop_slot(holders_, slot, &Session::holder_slot_);
}

void Outbox::Enforce_output_bound()
{
    bound_check_posted_ = false;
    if (buffered_total_ <= output_bound_)
        return;
    struct Candidate {
        Session* session;
        qint64 stalled_ns;  // since its peer last took anything
        qint64 held;
    };
    const qint64 now = QDeadlineTimer::current().deadlineNSecs();
    std::vector<Candidate> candidates;
    for (Session* session : holders_)
        if (session && !session->output_released_)
            candidates.push_back({session, now - session->last_taken_ns_, session->Buffered_bytes()});
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.stalled_ns != b.stalled_ns ? a.stalled_ns > b.stalled_ns : a.held > b.held;
    });
    qInfo("the sessions hold %lld bytes for their peers, above the bound of %lld for all together; "
          "closing those that read least",
          buffered_total_, output_bound_);
    for (const Candidate& candidate : candidates) {
        if (buffered_total_ <= output_bound_)
            break;
        qInfo("session %d: holds %lld bytes, and its peer has taken none for %lld ms; closing",
              candidate.session->key(), candidate.held, candidate.stalled_ns / 1000000);
        candidate.session->Give_up_output();
    }
}
