// Gathers the writes of one event-loop pass: a session that is sent something is
// listed, and written once when the pass's events have been handled, so that a
// socket gets one write per pass however many messages it was sent. What may wait
// (lobby pushes) waits up to lobby_wait_ms, so that the pushes of games that start
// or end close together share one write per session.
// Assumption: lives on the thread of the sessions it writes for; a session deleted
// while it is listed is skipped.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Session;

class Outbox : public QObject {
    Q_OBJECT
public:
    // How long a lobby push may wait for others to share its write: far below what
    // a player notices in a table, and enough for a burst of game starts or ends.
    static constexpr int lobby_wait_ms = 45;

    explicit Outbox(QObject* parent = nullptr);

    // Written once the events of this pass have been handled.
    void Write_this_pass(Session* session);
    // Written within lobby_wait_ms, or with this pass if anything it must not wait
    // for comes meanwhile.
    void Write_soon(Session* session);

private:
    void Write_pass();
    void Write_waiting();
    void Write(QList<QPointer<Session>>& listed, bool Session::*listed_flag);

    QList<QPointer<Session>> this_pass_;
    QList<QPointer<Session>> waiting_;
    bool pass_posted_ = false;
    QTimer wait_timer_;
};
