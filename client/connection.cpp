// The connection to the game server: every request of the client leaves through
// Write_to_server, one message per frame.
//
// Assumption to keep in mind: a frame is a 64-bit big-endian length followed by the
// message as a data-stream string of stream version 7 (a 32-bit byte count, then
// UTF-16 big-endian text); every client and the server rely on exactly this form.
#include "frontend/renderarea.h"

#include <QTcpSocket>

#include "protocol/frame.h"

void RenderArea::Write_to_server(const QString& message)
{
    // Without a connection the message is dropped, and the inactivity clock is not
    // reset by it.
    if (!connected || !socket)
        return;

    socket->write(protocol::Encode_frame(message));
    last_sent_time.restart();
}

void RenderArea::Connect_to_server()
{
    // Connecting comes with the client core.
}

void RenderArea::Disconnect_from_server()
{
    // The orderly disconnection comes with the client core.
}

void RenderArea::Timer_disconnect() {}

void RenderArea::Server_connected() {}

void RenderArea::Server_disconnected() {}

void RenderArea::Monitor_socket_state(QAbstractSocket::SocketState socketState)
{
    Q_UNUSED(socketState);
}

void RenderArea::Display_client_server_error(QAbstractSocket::SocketError socketError)
{
    Q_UNUSED(socketError);
}

void RenderArea::Read_from_server() {}
