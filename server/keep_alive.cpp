// Keep-alive: a probe to every session at each interval, which an honest client
// answers; a session silent for the inactivity limit is told so and closed.
#include "server.h"

#include "protocol/frame.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "session.h"

void Server::Handle_verify_alive(Session*, const protocol::Message&)
{
    // Receiving it was the point: every frame counts as activity.
}

void Server::Probe_sessions()
{
    const QByteArray probe = protocol::Encode_frame(protocol::Message_text(protocol::Word::verify_alive));
    for (const auto& entry : sessions_)
        entry.second->Send_frame(probe, Session::Delivery::may_wait);
}

void Server::Check_inactivity()
{
    const qint64 limit_ms = qint64(options_.inactivity_limit_seconds * 1000);
    QList<Session*> silent;
    for (const auto& entry : sessions_)
        if (entry.second->Idle_ms() >= limit_ms)
            silent << entry.second;
    for (Session* session : silent) {
        qInfo("session %d: inactive; closing", session->key());
        session->Send(protocol::Message_text(protocol::Word::killed_inactivity));
        Close_session(session, true);
    }
}
