// The per-session budgets at work: a request over its budget is dropped before it
// sends anything to anyone but its sender, who is told why.
#include "server.h"

#include <QDeadlineTimer>

#include "protocol/message.h"
#include "protocol/message_words.h"
#include "session.h"

bool Server::Within_budget(Session* session, Send_budget& budget, const protocol::Message& message,
                           const char* refusal, double cost)
{
    if (budget.Spend(QDeadlineTimer::current().deadline(), cost))
        return true;
    Ignore(session, message.command, "over this session's budget for it");
    if (budget.First_refusal())
        session->Send(protocol::Message_text(protocol::Word::message, QLatin1String(refusal)));
    return false;
}
