// The connection to the game server: every request of the client leaves through
// Write_to_server, one message per frame.
//
// Assumption to keep in mind: a frame is a 64-bit big-endian length followed by the
// message as a data-stream string of stream version 7 (a 32-bit byte count, then
// UTF-16 big-endian text); every client and the server rely on exactly this form.
#include "frontend/renderarea.h"

#include <QByteArray>
#include <QDataStream>
#include <QTcpSocket>

void RenderArea::Write_to_server(const QString& message)
{
    // Without a connection the message is dropped, and the inactivity clock is not
    // reset by it.
    if (!connected || !socket)
        return;

    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << qint64(0) << message;
    out.device()->seek(0);
    out << qint64(block.size() - qint64(sizeof(qint64)));
    socket->write(block);
    last_sent_time.restart();
}
