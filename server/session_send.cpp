// A session's send side: frames queued as shared bytes, and written with one
// sendmsg() per pass straight to the socket's descriptor while the socket's own
// buffer is empty (which keeps Qt's write notifier out of the common case).
#include "session.h"

#include <QTcpSocket>

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

#include "outbox.h"
#include "protocol/frame.h"

namespace {

// Frames handed to the kernel in one call; a longer queue takes a few.
constexpr int frames_per_write = 256;

}  // namespace

void Session::Send(const QString& message, Delivery delivery)
{
    if (!closing_ && !overflowed_ && !socket_gone_)
        Send_frame(protocol::Encode_frame(message), delivery);
}

void Session::Send_frame(const QByteArray& frame, Delivery delivery)
{
    // A push to every session touches only the sessions themselves, not their
    // sockets: the socket's state is looked at when the queue is written.
    if (closing_ || overflowed_ || socket_gone_)
        return;
    queue_ << frame;
    queued_bytes_ += frame.size();
    // The socket's own buffer holds bytes only after the kernel refused some.
    if (socket_backlog_ > 0)
        socket_backlog_ = socket_->bytesToWrite();
    if (queued_bytes_ + socket_backlog_ > send_queue_limit) {
        overflowed_ = true;
        queue_.clear();
        queued_bytes_ = 0;
        emit send_queue_overflowed(this);
        return;
    }
    if (delivery == Delivery::now) {
        Write_queued();
    } else if (delivery == Delivery::this_pass) {
        if (!write_this_pass_) {
            write_this_pass_ = true;
            outbox_->Write_this_pass(this);
        }
    } else if (!write_this_pass_ && !write_soon_) {
        write_soon_ = true;
        outbox_->Write_soon(this);
    }
}

void Session::Write_queued()
{
    if (queue_.isEmpty())
        return;
    if (socket_gone_) {
        queue_.clear();
        queued_bytes_ = 0;
        return;
    }
    if (descriptor_ < 0)
        descriptor_ = int(socket_->socketDescriptor());
    qsizetype first = 0;  // the first frame not wholly written
    qint64 offset = 0;    // bytes of it written
    // Bytes still in the socket's own buffer go first; what is queued follows them there.
    if (socket_backlog_ > 0)
        socket_backlog_ = socket_->bytesToWrite();
    if (socket_backlog_ == 0) {
        const int fd = descriptor_;
        while (first < queue_.size()) {
            iovec parts[frames_per_write];
            int count = 0;
            qint64 offered = 0;
            for (qsizetype i = first; i < queue_.size() && count < frames_per_write; ++i, ++count) {
                const qint64 skip = i == first ? offset : 0;
                parts[count].iov_base = const_cast<char*>(queue_[i].constData()) + skip;
                parts[count].iov_len = size_t(queue_[i].size() - skip);
                offered += qint64(parts[count].iov_len);
            }
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = size_t(count);
            const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                break;  // full, or failed: the socket's own buffer takes it and reports errors
            qint64 left = sent;
            while (left > 0 && first < queue_.size()) {
                const qint64 rest = queue_[first].size() - offset;
                if (left < rest) {
                    offset += left;
                    left = 0;
                } else {
                    left -= rest;
                    ++first;
                    offset = 0;
                }
            }
            if (sent < offered)
                break;
        }
    }
    if (first < queue_.size()) {
        for (qsizetype i = first; i < queue_.size(); ++i) {
            const qint64 skip = i == first ? offset : 0;
            socket_->write(queue_[i].constData() + skip, queue_[i].size() - skip);
        }
        socket_backlog_ = socket_->bytesToWrite();
    }
    queue_.clear();
    queued_bytes_ = 0;
}
