// A session's send side: frames queued as shared bytes, merged with the pushes of
// the outbox's log it has not yet written (each run of them one piece), and written
// with one sendmsg() per pass straight to the socket's descriptor while the socket's
// own buffer is empty (which keeps Qt's write notifier out of the common case).
#include "session.h"

#include <QTcpSocket>

#include <cerrno>
#include <utility>
#include <sys/socket.h>
#include <sys/uio.h>

#include "outbox.h"
#include "protocol/frame.h"

namespace {

// Pieces handed to the kernel in one call; a longer queue takes a few.
constexpr int pieces_per_write = 256;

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
    queue_.append({frame, outbox_->Pushes_end()});
    queued_bytes_ += frame.size();
    // The socket's own buffer holds bytes only after the kernel refused some.
    if (socket_backlog_ > 0)
        socket_backlog_ = socket_->bytesToWrite();
    if (queued_bytes_ + socket_backlog_ > send_queue_limit) {
        overflowed_ = true;
        queue_.clear();
        queued_bytes_ = 0;
        pushes_read_ = outbox_->Pushes_end();
        emit send_queue_overflowed(this);
        return;
    }
    if (delivery == Delivery::now)
        Write_queued();
    else
        List(delivery);
}

void Session::List(Delivery delivery)
{
    if (delivery == Delivery::this_pass) {
        if (!write_this_pass_) {
            write_this_pass_ = true;
            outbox_->Write_this_pass(this);
        }
    } else if (!write_this_pass_ && !write_soon_) {
        write_soon_ = true;
        outbox_->Write_soon(this);
    }
}

qint64 Session::Gather(std::vector<Byte_span>* gathered) const
{
    qint64 bytes = 0;
    qint64 push = pushes_read_;
    const qint64 end = follower_slot_ >= 0 ? outbox_->Pushes_end() : push;
    // Runs of pushes between those kept from this session are pieces of the log.
    auto take_pushes_before = [&](qint64 bound) {
        while (push < bound) {
            if (outbox_->Logged(push).except_key == key_) {
                ++push;
                continue;
            }
            qint64 run_end = push + 1;
            while (run_end < bound && outbox_->Logged(run_end).except_key != key_)
                ++run_end;
            const Byte_span run = outbox_->Log_bytes(push, run_end);
            bytes += run.size;
            if (gathered)
                gathered->push_back(run);
            push = run_end;
        }
    };
    for (const Queued_frame& queued : queue_) {
        take_pushes_before(qMin(queued.after_push, end));
        if (gathered)
            gathered->push_back({queued.frame.constData(), queued.frame.size()});
    }
    take_pushes_before(end);
    return bytes;
}

void Session::Take_pushes()
{
    if (follower_slot_ < 0 || pushes_read_ == outbox_->Pushes_end())
        return;
    std::vector<Byte_span> pieces;
    queued_bytes_ += Gather(&pieces);
    QList<Queued_frame> merged;
    merged.reserve(qsizetype(pieces.size()));
    const qint64 end = outbox_->Pushes_end();
    for (const Byte_span& piece : pieces)
        merged.append({QByteArray(piece.data, piece.size), end});
    queue_.swap(merged);
    pushes_read_ = end;
    if (!overflowed_ && !closing_)
        List(Delivery::may_wait);
}

void Session::Write_queued()
{
    std::vector<Byte_span>& pieces = outbox_->gathered_;
    pieces.clear();
    const qint64 pushed_bytes = Gather(&pieces);
    pushes_read_ = outbox_->Pushes_end();
    if (pieces.empty())
        return;
    // The gathered pieces point into the queue's storage, which `own` keeps until
    // they are written, and into the push log, which lasts until the wait ends.
    QList<Queued_frame> own;
    own.swap(queue_);
    const qint64 queued_bytes = std::exchange(queued_bytes_, 0);
    if (socket_gone_ || overflowed_)
        return;
    if (socket_backlog_ > 0)
        socket_backlog_ = socket_->bytesToWrite();
    // Pushes are counted against the limit only here, where they become this
    // session's: a client that does not read is closed as with its own frames.
    if (queued_bytes + pushed_bytes + socket_backlog_ > send_queue_limit) {
        overflowed_ = true;
        emit send_queue_overflowed(this);
        return;
    }
    if (descriptor_ < 0)
        descriptor_ = int(socket_->socketDescriptor());
    size_t first = 0;   // the first piece not wholly written
    qint64 offset = 0;  // bytes of it written
    // Bytes still in the socket's own buffer go first; what is queued follows them there.
    if (socket_backlog_ == 0) {
        const int fd = descriptor_;
        while (first < pieces.size()) {
            iovec parts[pieces_per_write];
            int count = 0;
            qint64 offered = 0;
            for (size_t i = first; i < pieces.size() && count < pieces_per_write; ++i, ++count) {
                const qint64 skip = i == first ? offset : 0;
                parts[count].iov_base = const_cast<char*>(pieces[i].data) + skip;
                parts[count].iov_len = size_t(pieces[i].size - skip);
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
            while (left > 0 && first < pieces.size()) {
                const qint64 rest = pieces[first].size - offset;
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
    if (first < pieces.size()) {
        for (size_t i = first; i < pieces.size(); ++i) {
            const qint64 skip = i == first ? offset : 0;
            socket_->write(pieces[i].data + skip, pieces[i].size - skip);
        }
        socket_backlog_ = socket_->bytesToWrite();
    }
}
