// The connection to the game server: the socket's slots, the reading loop that
// hands every received frame to the dispatcher, the orderly disconnection and the
// client's own inactivity rule. Every request leaves through Write_to_server.
//
// Assumption to keep in mind: `connected` is true only between Server_connected and
// the moment either side ends the connection; the orderly disconnection clears it
// before it closes the socket, so that Server_disconnected can tell the server's
// close from our own. A close by the server waits until the frames it sent before
// are handled (`server_close_pending`).
#include "frontend/renderarea.h"

#include <QFile>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include "protocol/frame.h"

namespace {

const QString server_closed_line = QStringLiteral("The game server closed the connection.");

}  // namespace

void RenderArea::Write_to_server(const QString& message)
{
    // Without a connection the message is dropped, and the inactivity clock is not
    // reset by it.
    if (!connected || !socket || server_close_pending)
        return;

    socket->write(protocol::Encode_frame(message));
    last_sent_time.restart();
    // A server that stops reading would make the queue grow without end. What is
    // queued is dropped with the socket (a clean close would wait for it to drain).
    if (socket->bytesToWrite() > max_send_queue_bytes) {
        Lose_connection(QStringLiteral("The game server stopped reading; the connection "
                                       "was closed."));
        socket->abort();
    }
}

void RenderArea::Create_server_socket()
{
    socket = new QTcpSocket(this);
    // The largest frame fits; beyond that the socket stops taking bytes from the
    // network, so a peer that floods us while a modal box holds the reading back
    // cannot make the client hold more.
    socket->setReadBufferSize(protocol::max_frame_length + protocol::length_field_size);
    connect(socket, &QTcpSocket::connected, this, &RenderArea::Server_connected);
    connect(socket, &QTcpSocket::disconnected, this, &RenderArea::Server_disconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &RenderArea::Display_client_server_error);
    connect(socket, &QTcpSocket::stateChanged, this, &RenderArea::Monitor_socket_state);
    connect(socket, &QTcpSocket::readyRead, this, &RenderArea::Read_from_server);
}

void RenderArea::Read_server_info()
{
    server_host = QStringLiteral("127.0.0.1");
    server_port = 1127;
    QFile file(server_info_file_name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // A missing or unreadable second word leaves port 0, which no connection takes.
    server_port = 0;
    in >> server_host >> server_port;
    if (in.status() != QTextStream::Ok)
        server_port = 0;
    fprintf(stderr, "Server host = %s, port = %d\n", server_host.toLocal8Bit().constData(),
            server_port);
}

void RenderArea::Connect_to_server()
{
    if (!socket)
        return;
    // The port travels as 16 bits: a larger number from the file keeps its low bits.
    socket->connectToHost(server_host, quint16(server_port), QIODevice::ReadWrite);
}

void RenderArea::Disconnect_from_server()
{
    // The forced-logout mark lives only as long as this logout.
    disconnecting = true;
    Logout();
    disconnecting = false;

    const bool was_connected = connected;
    connected = false;
    server_close_pending = false;
    pending_block_size = 0;
    if (was_connected && socket) {
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(1000);
    }

    Empty_sought_games_table();
    Empty_active_games_table();
    Empty_players_table();
    End_online_game_on_lost_connection();
}

void RenderArea::End_online_game_on_lost_connection()
{
    if (!online_game || (game_state != GAME_PLAYING && game_state != GAME_OBSERVING))
        return;
    // Without a score report, which could not be sent; and with the game finished no
    // seat's piece can be picked up, whoever was to move.
    game_state = GAME_FINISHED;
    Set_enabled_game_play_buttons();
    update();
}

bool RenderArea::Inactivity_limit_passed(qint64 elapsed_ms) const
{
    // Whole seconds: exactly the limit is still allowed.
    return elapsed_ms / 1000 > inactivity_limit_seconds;
}

void RenderArea::Timer_disconnect()
{
    if (!connected)
        return;
    if (!Inactivity_limit_passed(last_sent_time.elapsed()))
        return;
    Append_console_message(QStringLiteral("server_message"),
                           QStringLiteral("Disconnecting from server due to inactivity"));
    Disconnect_from_server();
}

void RenderArea::Server_connected()
{
    // Moves are small frames sent one at a time: none waits for the acknowledgement
    // of the one before.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connected = true;
    server_close_pending = false;
    pending_block_size = 0;
    // No answer to a request of an earlier connection comes on this one.
    registrations_unanswered = 0;
    observation_requests.clear();
    // The inactivity clock starts with the connection, before the login dialog runs
    // its event loop: a connection made long after the last message sent (say after
    // playing offline while the server was down) would otherwise be dropped at the
    // dialog's first tick of the inactivity timer.
    last_sent_time.restart();
    Append_console_message(QStringLiteral("server_message"),
                           QStringLiteral("Welcome. Seek a game to begin playing."));
    Login_or_register();
}

void RenderArea::Server_disconnected()
{
    // Our own disconnection has cleared `connected` already and says nothing more.
    if (!connected)
        return;
    // The frames the server sent before it closed are handled first, in order.
    if (reading_from_server || reading_resumption_pending) {
        server_close_pending = true;
        return;
    }
    Lose_connection(server_closed_line);
}

void RenderArea::Lose_connection(const QString& console_line)
{
    if (!connected)
        return;
    connected = false;
    logged_in = false;
    server_close_pending = false;
    pending_block_size = 0;
    Empty_sought_games_table();
    Empty_active_games_table();
    Empty_players_table();
    Append_console_message(QStringLiteral("server_message"), console_line);
    End_online_game_on_lost_connection();
}

void RenderArea::Monitor_socket_state(QAbstractSocket::SocketState socketState)
{
    // The state changes need no reaction of their own: the connected, disconnected
    // and error signals carry everything the client acts on.
    Q_UNUSED(socketState);
}

void RenderArea::Display_client_server_error(QAbstractSocket::SocketError socketError)
{
    switch (socketError) {
    case QAbstractSocket::RemoteHostClosedError:
        return;
    case QAbstractSocket::ConnectionRefusedError:
        report_modal_warning(this, app_title,
                             tr("Failed to contact the game server. Please try again later, or "
                                "play off-line."));
        return;
    case QAbstractSocket::HostNotFoundError:
        report_modal_warning(this, app_title, tr("The game server host was not found."));
        return;
    default:
        report_modal_warning(this, app_title,
                             tr("The following error occurred: %1.")
                                 .arg(socket ? socket->errorString() : QString()));
        return;
    }
}

void RenderArea::Read_from_server()
{
    // A handling that opens a modal box runs a nested event loop, in which the
    // socket announces more data: the frames wait in the socket's buffer and this
    // loop, once the handling returns, reads them in order. More data while a
    // resumption is queued waits for it too, so that two slices never run in one
    // pass of the event loop.
    if (reading_from_server || reading_resumption_pending || !socket)
        return;
    reading_from_server = true;

    // A burst is handled in slices, the event loop running in between, so that a
    // server that sends thousands of messages at once never freezes the window. The
    // frames left wait in the socket's buffer for the next slice, which reads on in
    // order; the first frame of a slice is always handled, so every slice moves on.
    QElapsedTimer slice;
    slice.start();
    bool first = true;
    while (connected) {
        if (!first && slice.elapsed() >= read_slice_ms) {
            Resume_reading_later();
            break;
        }
        first = false;
        QString message;
        const protocol::Frame_result result =
            protocol::Read_frame(socket, &pending_block_size, &message);
        if (result == protocol::Frame_result::Incomplete)
            break;
        if (result == protocol::Frame_result::Broken) {
            Drop_damaged_stream();
            break;
        }
        if (!Is_lobby_push(message))
            Apply_lobby_removals();
        Handle_server_message(message);
    }
    Apply_lobby_removals_soon();

    reading_from_server = false;
    // A close by the server that came while frames were still waiting is taken
    // after the last of them, where it stands in the stream.
    if (server_close_pending && !reading_resumption_pending) {
        server_close_pending = false;
        Lose_connection(server_closed_line);
    }
}

void RenderArea::Resume_reading_later()
{
    // One resumption waits at a time; one that comes while the reading loop runs
    // (in a modal box of a handling) finds it busy, and that loop reads on itself.
    if (reading_resumption_pending)
        return;
    reading_resumption_pending = true;
    // Tied to the widget: a resumption never outlives it.
    QTimer::singleShot(0, this, [this] {
        reading_resumption_pending = false;
        Read_from_server();
    });
}

void RenderArea::Drop_damaged_stream()
{
    Append_console_message(QStringLiteral("server_message"),
                           QStringLiteral("The game server sent a damaged message; the "
                                          "connection was closed."));
    Disconnect_from_server();
    // Nothing after a damaged frame can be trusted: the bytes still buffered go too.
    pending_block_size = 0;
    if (socket)
        socket->abort();
}
