// A stand-in for the game server on 127.0.0.1, on a port the test opens itself: the
// board widget is pointed at it and connects through its own socket and slots, the
// test writes frames (or raw bytes) and reads back every frame the widget sent. Also
// the recorder that answers the widget's boxes and login dialog in place of a user.
//
// Assumption to keep in mind: every wait is bounded (qWaitFor, 5 s), so a fault
// shows as a failed check, never as a hang.
#pragma once

#include <QtTest>

#include <QDialog>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>

#include "frontend/renderarea.h"
#include "protocol/frame.h"

namespace client_fixture {

constexpr int wait_ms = 5000;

// What the widget showed or asked for, in place of the boxes and the dialog.
struct Reports {
    QStringList information;
    QStringList warnings;
    int login_dialogs = 0;
    // Runs once, inside the next information box, as the box's own event loop would.
    std::function<void()> while_information_shows;

    void Attach(RenderArea& area)
    {
        area.report_information = [this](QWidget*, const QString&, const QString& text) {
            information.append(text);
            const std::function<void()> once = std::move(while_information_shows);
            while_information_shows = nullptr;
            if (once)
                once();
        };
        area.report_modal_warning = [this](QWidget*, const QString&, const QString& text) {
            warnings.append(text);
        };
        area.report_warning = area.report_modal_warning;
        area.run_login_dialog = [this](QDialog*) {
            ++login_dialogs;
            return int(QDialog::Rejected);
        };
    }
};

class ScriptedServer {
public:
    bool Listen() { return server.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return server.serverPort(); }

    // Cancels the attempt the widget started at construction, points it here and
    // waits until both ends hold the connection.
    bool Connect(RenderArea& area)
    {
        area.socket->abort();
        area.connected = false;
        area.server_host = QStringLiteral("127.0.0.1");
        area.server_port = Port();
        area.Connect_to_server();
        return Accept(area);
    }

    // Takes the widget's pending connection, made by whatever started it.
    bool Accept(RenderArea& area)
    {
        pending = 0;
        frames.clear();
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, wait_ms))
            return false;
        peer = server.nextPendingConnection();
        return QTest::qWaitFor([&area] { return area.connected; }, wait_ms);
    }

    void Send(const QString& message) { Send_bytes(protocol::Encode_frame(message)); }
    void Send_bytes(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }

    // Every frame the widget has sent so far.
    QStringList Frames()
    {
        if (!peer)
            return frames;
        QString message;
        while (protocol::Read_frame(peer, &pending, &message) == protocol::Frame_result::Complete)
            frames.append(message);
        return frames;
    }
    bool Wait_for_frames(int count)
    {
        return QTest::qWaitFor([this, count] { return Frames().size() >= count; }, wait_ms);
    }
    // The widget's side closed the connection.
    bool Wait_for_close()
    {
        return QTest::qWaitFor(
            [this] { return !peer || peer->state() == QAbstractSocket::UnconnectedState; },
            wait_ms);
    }
    // Lets a marker frame go through the widget: everything sent before it has been
    // handled once the marker's chat line is on the console.
    bool Round_trip(QTextEdit& console, const QString& marker)
    {
        Send(QStringLiteral("chat_message::") + marker);
        return QTest::qWaitFor([&console, marker] { return console.toPlainText().contains(marker); },
                               wait_ms);
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;  // a child of the server

private:
    qint64 pending = 0;
    QStringList frames;
};

}  // namespace client_fixture
