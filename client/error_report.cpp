// The client error report: a standard exception that escaped the event loop is
// reported to the game server just before the program ends.
//
// Assumption to keep in mind: nothing in the report is escaped; the game
// description and the exception's text keep their commas, so the server reads
// the parts by their names, not by counting commas.
#include "frontend/renderarea.h"

#include <QDateTime>
#include <QStringList>
#include <QTcpSocket>
#include "protocol/message_words.h"

void RenderArea::Log_exception(const QString& text)
{
    // Without a connection there is nobody to tell, and no other record is kept.
    if (!connected)
        return;
    // The player part names the player selected in the lobby, not the local one.
    const QString selected = QString::number(selected_player_id);
    const QString game = game_state == GAME_PLAYING
                             ? QStringLiteral("game=") + QString::number(game_id)
                                   + QLatin1Char(',') + game_description + QLatin1Char(',')
                                   + selected
                             : QStringLiteral("game=none");
    const QStringList report{
        QStringLiteral("platform=ios"),
        QStringLiteral("time=") + QDateTime::currentDateTime().toString(Qt::TextDate),
        QStringLiteral("player=") + selected, game, QStringLiteral("exception=") + text};
    Write_to_server(protocol::Message_text(protocol::Word::client_error, report.join(QLatin1Char(','))));
    // The event loop has ended and the program ends next: nothing else would write
    // the report out of the socket's buffer.
    if (socket)
        socket->flush();
}
