// The writes of a pass: one posted call writes every session listed in it.
#include "outbox.h"

#include "session.h"

Outbox::Outbox(QObject* parent) : QObject(parent)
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
        wait_timer_.start(lobby_wait_ms);
}

void Outbox::Write_pass()
{
    pass_posted_ = false;
    Write(this_pass_, &Session::write_this_pass_);
}

void Outbox::Write_waiting()
{
    Write(waiting_, &Session::write_soon_);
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
