// Framing for one connection, through the shared protocol module.
#include "session.h"

#include <QTcpSocket>

#include "protocol/frame.h"

Session::Session(int key, QTcpSocket* socket, QObject* parent)
    : QObject(parent), key_(key), socket_(socket)
{
    socket_->setParent(this);
    // Moves are small frames sent one at a time; without low delay a peer that
    // acknowledges late holds every next one back until its acknowledgement comes.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Room for one frame of the largest size and a little more: a client that sends
    // faster than the server reads is held back by TCP instead of by memory.
    socket_->setReadBufferSize(protocol::max_frame_length + protocol::length_field_size + 64 * 1024);
    last_received_.start();
    connect(socket_, &QTcpSocket::readyRead, this, &Session::Read_frames);
    connect(socket_, &QTcpSocket::disconnected, this, [this] { emit disconnected(this); });
}

void Session::Send(const QString& message, Delivery delivery)
{
    if (closing_ || overflowed_)
        return;
    socket_->write(protocol::Encode_frame(message));
    if (delivery == Delivery::now)
        socket_->flush();
    if (socket_->bytesToWrite() > send_queue_limit) {
        overflowed_ = true;
        emit send_queue_overflowed(this);
    }
}

void Session::Read_frames()
{
    // Bytes of any kind count as activity: a peer that talks is not idle.
    if (socket_->bytesAvailable() > 0)
        last_received_.restart();
    while (!closing_) {
        QString message;
        const protocol::Frame_result result = protocol::Read_frame(socket_, &pending_length_, &message);
        if (result == protocol::Frame_result::Incomplete)
            return;
        if (result == protocol::Frame_result::Broken) {
            emit peer_broken(this);
            return;
        }
        emit message_received(this, message);
    }
}
