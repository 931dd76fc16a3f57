// Chat lines to the players, the observers or everybody of the current game.
#include "frontend/renderarea.h"

void RenderArea::Send_chat_message(int target, const QString& text)
{
    // Sending the line to the chosen target comes with the chat.
    Q_UNUSED(target);
    Q_UNUSED(text);
}
