// The server message dispatcher: every received message becomes its effect on the
// board widget.
#include "frontend/renderarea.h"

void RenderArea::Handle_server_message(const QString& message)
{
    // Handling the catalogue comes with the client core.
    Q_UNUSED(message);
}
