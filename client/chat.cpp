// Chat lines to the players, the observers or everybody of the current game.
// The text goes out exactly as typed: the server splits only at the first comma,
// and the own line comes back to the console through "chat_message".
#include "frontend/renderarea.h"
#include "protocol/message_words.h"

void RenderArea::Send_chat_message(int target, const QString& text)
{
    // Outside a played or observed game there is nobody to talk to; nothing shows.
    if (!logged_in || (game_state != GAME_PLAYING && game_state != GAME_OBSERVING))
        return;
    protocol::Word command;
    switch (target) {
    case CHAT_TO_PLAYERS:
        command = protocol::Word::chat_to_players;
        break;
    case CHAT_TO_OBSERVERS:
        command = protocol::Word::chat_to_observers;
        break;
    case CHAT_TO_ALL:
        command = protocol::Word::chat_to_all;
        break;
    default:
        return;  // no target the chat row offers
    }
    Write_to_server(protocol::Message_text(command, QString::number(game_id) + QLatin1Char(',') + text));
}
