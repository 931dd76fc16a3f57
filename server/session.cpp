// Framing for one connection, through the shared protocol module.
#include "session.h"

#include <QTcpSocket>
#include <QtEndian>

#include "protocol/frame.h"
#include "proxy_header.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Requests handled from one session in one event-loop pass; the rest waits for the
// next pass, so that a session sending requests without end (each refused or not)
// takes its turn with everyone else instead of holding up their moves.
constexpr int frames_per_pass = 32;

// Room for one frame of the largest size and a little more: a client that sends
// faster than the server reads is held back by TCP instead of by memory.
qint64 Read_buffer_for(qint64 frame_bound)
{
    return frame_bound + protocol::length_field_size + 64 * 1024;
}

}  // namespace

Session::Session(int key, QTcpSocket* socket, const QHostAddress& peer_address, Outbox* outbox, QObject* parent)
    : QObject(parent), key_(key), socket_(socket), peer_address_(peer_address), outbox_(outbox)
{
    socket_->setParent(this);
    // Moves are small frames sent one at a time; without low delay a peer that
    // acknowledges late holds every next one back until its acknowledgement comes.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Fit_read_buffer();
    last_received_.start();
    // While the rest of what came waits for a later pass, new bytes join it there.
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        if (!read_posted_)
            Read_frames();
    });
    // Queued: a socket that fails while it is written to disconnects inside the
    // write, and the server must not close a session in the middle of a loop of
    // sends. The call is dropped with the session if that is deleted first.
    connect(socket_, &QTcpSocket::disconnected, this, [this] { emit disconnected(this); },
            Qt::QueuedConnection);
    connect(socket_, &QTcpSocket::bytesWritten, this, &Session::Socket_drained);
    connect(socket_, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        socket_gone_ = state != QAbstractSocket::ConnectedState;
    });
}

void Session::Fit_read_buffer()
{
    const qint64 size = Read_buffer_for(logged_in() ? max_frame_length_after_login : max_frame_length_before_login);
    if (socket_->readBufferSize() != size)
        socket_->setReadBufferSize(size);
}

bool Session::Frame_too_long_before_login()
{
    if (logged_in() || pending_length_ != 0 || socket_->bytesAvailable() < protocol::length_field_size)
        return false;
    char field[protocol::length_field_size];
    if (socket_->peek(field, protocol::length_field_size) != protocol::length_field_size)
        return false;
    return qFromBigEndian<qint64>(field) > max_frame_length_before_login;
}

bool Session::Discarding_long_frame()
{
    if (discard_left_ == 0) {
        if (!logged_in() || pending_length_ != 0 || socket_->bytesAvailable() < protocol::length_field_size)
            return false;
        char field[protocol::length_field_size];
        if (socket_->peek(field, protocol::length_field_size) != protocol::length_field_size)
            return false;
        const qint64 length = qFromBigEndian<qint64>(field);
        // Lengths no writer produces are the frame reader's to refuse.
        if (length <= max_frame_length_after_login || length > protocol::max_frame_length)
            return false;
        socket_->skip(protocol::length_field_size);
        discard_left_ = length;
        // A flood of them must not flood the log too: the first few, then one in a thousand.
        if (++discarded_frames_ <= 10 || discarded_frames_ % 1000 == 0)
            qInfo("session %d: a frame of %lld bytes, above the %lld a message after login may have, "
                  "is discarded (%d from this session)",
                  key_, length, max_frame_length_after_login, discarded_frames_);
    }
    discard_left_ -= qMax<qint64>(0, socket_->skip(qMin(discard_left_, socket_->bytesAvailable())));
    return true;
}

void Session::Frame_done()
{
    // The next frame's first byte may already be here; it is timed from now.
    if (socket_->bytesAvailable() > 0)
        frame_clock_.restart();
    else
        frame_clock_.invalidate();
}

void Session::Resume_reading()
{
    reading_paused_ = false;
    // From the event loop, so that the frames waiting are not handled inside the
    // caller's own work.
    QMetaObject::invokeMethod(this, &Session::Read_frames, Qt::QueuedConnection);
}

void Session::Read_frames()
{
    Fit_read_buffer();
    // Bytes of any kind count as activity: a peer that talks is not idle.
    if (socket_->bytesAvailable() > 0) {
        last_received_.restart();
        if (!frame_clock_.isValid())
            frame_clock_.start();
    }
    if (awaiting_proxy_header_ && !Read_proxy_header())
        return;
    for (int frames = 0; !closing_ && !reading_paused_; ++frames) {
        if (frames == frames_per_pass) {
            if (++deferred_reads_ == 1 || deferred_reads_ % 10000 == 0)
                qInfo("session %d: sends more than %d requests at once; the rest waits for the next pass "
                      "(%d times)", key_, frames_per_pass, deferred_reads_);
            read_posted_ = true;
            QMetaObject::invokeMethod(this, [this] {
                read_posted_ = false;
                Read_frames();
            }, Qt::QueuedConnection);
            return;
        }
        if (Frame_too_long_before_login()) {
            emit peer_broken(this, "a frame above 64 KiB before login");
            return;
        }
        if (Discarding_long_frame()) {
            if (discard_left_ > 0)
                return;  // the rest of it is still to come
            Frame_done();
            continue;
        }
        QString message;
        const protocol::Frame_result result = protocol::Read_frame(socket_, &pending_length_, &message);
        if (result == protocol::Frame_result::Incomplete)
            return;
        if (result == protocol::Frame_result::Broken) {
            emit peer_broken(this, "broken frame");
            return;
        }
        Frame_done();
        emit message_received(this, message);
        Fit_read_buffer();
    }
}

bool Session::Read_proxy_header()
{
    const proxy_header::Header header = proxy_header::Parse(socket_->peek(proxy_header::max_length));
    if (header.result == proxy_header::Result::incomplete)
        return false;  // the slow senders' clock bounds the wait for the rest
    if (header.result == proxy_header::Result::invalid) {
        emit peer_broken(this, "no valid PROXY protocol header from a tunnel named by --proxy-from");
        return false;
    }
    socket_->skip(header.length);
    awaiting_proxy_header_ = false;
    Frame_done();
    emit proxy_header_read(this, header.source);
    return !closing_;
}

void Session::Read_waiting_input()
{
    if (closing_ || socket_gone_)
        return;
    int waiting = 0;
    // The socket is readable then, so this waits for nothing: it reads and emits
    // readyRead, which reads the frames.
    if (::ioctl(int(socket_->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0)
        socket_->waitForReadyRead(0);
    // Frames left for a later pass (a session that sent many at once) are read now
    // as well, since readyRead leaves them to that pass.
    if (read_posted_)
        Read_frames();
}

qint64 Session::Input_age_ms() const
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(int(socket_->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return 0;
    return info.tcpi_last_data_recv;
}
