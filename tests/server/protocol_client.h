// Test helper: a client that speaks the game protocol over a QTcpSocket, with
// bounded waits for the next message of a given command. It stands for a real
// client wherever a test needs exact control over what is sent and when, and over
// how fast what comes is read (a client on a slow line).
// Assumption: every wait runs the event loop (through QSignalSpy), so several
// clients in one test all keep receiving while one of them waits.
#pragma once

#include <QElapsedTimer>
#include <QLatin1String>
#include <QSignalSpy>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include "protocol/frame.h"
#include "protocol/message.h"

class Protocol_client {
public:
    Protocol_client()
    {
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { Decode(); });
        QObject::connect(&throttle_timer_, &QTimer::timeout, &socket_, [this] { Decode(); });
    }

    // From now on takes frames from its socket no faster than `bytes_per_second` on
    // average, as a client on a slow line does: the rest waits in the kernel's small
    // receive buffer, and then in the server's send queue.
    void Throttle_reading(qint64 bytes_per_second)
    {
        throttle_ = bytes_per_second;
        taken_bytes_ = 0;
        throttle_clock_.start();
        socket_.setReadBufferSize(256 * 1024);
        socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 32 * 1024);
        throttle_timer_.start(10);
    }

    bool Connect(quint16 port, int timeout_ms = 10000)
    {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket_.waitForConnected(timeout_ms);
    }
    void Send(const QString& message) { socket_.write(protocol::Encode_frame(message)); socket_.flush(); }
    void Send_bytes(const QByteArray& bytes) { socket_.write(bytes); socket_.flush(); }
    QTcpSocket& Socket() { return socket_; }

    // Takes the first message received with this command (waiting for it if need
    // be); its argument text goes to `arguments`. Messages before it stay queued.
    bool Next(const QString& command, QString* arguments = nullptr, int timeout_ms = 10000)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            for (int i = 0; i < received_.size(); ++i) {
                const protocol::Message message = protocol::Split_message(received_[i]);
                if (message.valid && message.command == command) {
                    if (arguments)
                        *arguments = message.arguments;
                    received_.removeAt(i);
                    return true;
                }
            }
            const qint64 left = timeout_ms - waited.elapsed();
            if (left <= 0 || socket_.state() != QAbstractSocket::ConnectedState)
                return false;
            QSignalSpy arrived(&socket_, &QTcpSocket::readyRead);
            arrived.wait(int(qMin<qint64>(left, 1000)));
        }
    }
    // The argument text of the next message of `command`, empty when none came.
    QString Take(const QString& command, int timeout_ms = 10000)
    {
        QString arguments;
        Next(command, &arguments, timeout_ms);
        return arguments;
    }
    bool Has(const QString& command) const
    {
        for (const QString& text : received_)
            if (protocol::Split_message(text).command == command)
                return true;
        return false;
    }
    // Whether a message that begins with `prefix` has come; unlike Has, it splits no
    // message, so it stays quick on the long queues of a flood.
    bool Has_begun(QLatin1String prefix) const
    {
        return std::any_of(received_.cbegin(), received_.cend(),
                           [prefix](const QString& text) { return text.startsWith(prefix); });
    }
    // Everything received from the server has been read once the answer to this
    // request is in: the server answers each connection in order.
    bool Sync()
    {
        Send(QStringLiteral("players::"));
        return Next(QStringLiteral("players_begin")) && Next(QStringLiteral("players"));
    }
    QStringList& Received() { return received_; }
    void Clear() { received_.clear(); }

    bool Wait_disconnected(int timeout_ms = 10000)
    {
        if (socket_.state() == QAbstractSocket::UnconnectedState)
            return true;
        QSignalSpy gone(&socket_, &QTcpSocket::disconnected);
        return gone.wait(timeout_ms) || socket_.state() == QAbstractSocket::UnconnectedState;
    }

    // Registration and login; the accepted answer's fields (status, id, name,
    // rating), empty when no answer came.
    QStringList Register(const QString& name, const QString& email, const QString& password)
    {
        Send(QStringLiteral("register::1,%1,%1,%2,%3").arg(name, email, password));
        return protocol::Fields(Take(QStringLiteral("register_response")));
    }
    QStringList Login(const QString& email, const QString& password, int version = 1)
    {
        Send(QStringLiteral("login::%1,%2,%3").arg(QString::number(version), email, password));
        return protocol::Fields(Take(QStringLiteral("login_response")));
    }
    int Id() const { return id_; }
    // Registers and stays logged in; the account's id is kept in Id().
    bool Register_and_login(const QString& name, quint16 port)
    {
        if (!Connect(port))
            return false;
        const QStringList answer = Register(name, name + QStringLiteral("@example.org"), QStringLiteral("pw-") + name);
        if (answer.size() < 4 || answer[0] != QLatin1String("1"))
            return false;
        id_ = answer[1].toInt();
        return true;
    }

private:
    void Decode()
    {
        for (;;) {
            if (throttle_ > 0 && pending_length_ == 0) {
                char field[protocol::length_field_size];
                if (socket_.peek(field, sizeof field) != qint64(sizeof field))
                    return;
                // A frame is taken whole once the average allows its start.
                if (taken_bytes_ > throttle_ * throttle_clock_.elapsed() / 1000)
                    return;
                taken_bytes_ += protocol::length_field_size + qFromBigEndian<qint64>(field);
            }
            QString message;
            const protocol::Frame_result result = protocol::Read_frame(&socket_, &pending_length_, &message);
            if (result != protocol::Frame_result::Complete)
                return;
            received_ << message;
        }
    }

    QTcpSocket socket_;
    qint64 pending_length_ = 0;
    qint64 throttle_ = 0;  // bytes a second; 0: reads whatever comes
    qint64 taken_bytes_ = 0;
    QElapsedTimer throttle_clock_;
    QTimer throttle_timer_;
    QStringList received_;
    int id_ = 0;
};
