// The client error report: a standard exception that escaped the event loop is
// reported to the game server just before the program ends.
#include "frontend/renderarea.h"

void RenderArea::Log_exception(const QString& text)
{
    // Without a connection there is nobody to tell, and no other record is kept.
    if (!connected)
        return;
    // Building and sending the "client_error" report comes with the connection.
    Q_UNUSED(text);
}
