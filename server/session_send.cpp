// A session's send side: frames queued as shared bytes, merged with the pushes of
// the outbox's log it has not yet written (each run of them one piece), and written
// with one sendmsg() per pass straight to the socket's descriptor while the socket's
// own buffer is empty (which keeps Qt's write notifier out of the common case). A
// replay holds its place in the queue and is encoded a piece at a time as the
// socket drains; what is queued after it waits for it.
#include "session.h"

#include <QDeadlineTimer>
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
// A replay is encoded in pieces of about this many bytes, one while the socket's
// own buffer is empty, so that at most one waits there for a peer that reads slowly.
constexpr qint64 replay_piece_bytes = 32 * 1024;
// Most of a replay written in one event-loop pass, so that a fast reader's long
// replay does not hold up everyone else's events.
constexpr qint64 replay_bytes_per_pass = 256 * 1024;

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
        Drop_output();
        Account_output();
        emit send_queue_overflowed(this);
        return;
    }
    Account_output();
    if (delivery == Delivery::now)
        Write_queued();
    else
        List(delivery);
}

void Session::Send_replay(const QStringList& messages)
{
    if (closing_ || overflowed_ || socket_gone_)
        return;
    Cancel_replay();
    if (messages.isEmpty())
        return;
    replay_ = messages;  // shared with the game's list until either changes
    replay_next_ = 0;
    replay_marker_queued_ = true;
    queue_.append({QByteArray(), outbox_->Pushes_end(), true});
    List(Delivery::this_pass);
}

void Session::Cancel_replay()
{
    if (!replay_marker_queued_)
        return;
    for (qsizetype i = 0; i < queue_.size(); ++i)
        if (queue_[i].replay) {
            queue_.removeAt(i);
            break;
        }
    replay_marker_queued_ = false;
    replay_ = QStringList();
    replay_next_ = 0;
    // What waited for the replay goes now.
    if (!queue_.isEmpty())
        List(Delivery::this_pass);
}

QByteArray Session::Next_replay_piece()
{
    QByteArray piece;
    while (replay_next_ < replay_.size() && piece.size() < replay_piece_bytes)
        piece += protocol::Encode_frame(replay_[replay_next_++]);
    if (replay_next_ >= replay_.size()) {
        // The last piece: the replay's place leaves the queue, which is at its head.
        if (!queue_.isEmpty() && queue_.first().replay)
            queue_.removeFirst();
        replay_marker_queued_ = false;
        replay_ = QStringList();
        replay_next_ = 0;
    }
    return piece;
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

qint64 Session::Push_runs(qint64 push, qint64 bound, std::vector<Byte_span>* runs) const
{
    qint64 bytes = 0;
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
        if (runs)
            runs->push_back(run);
        push = run_end;
    }
    return bytes;
}

qint64 Session::Gather(std::vector<Byte_span>* gathered, qsizetype* entries, qint64* push_end) const
{
    qint64 bytes = 0;
    qint64 push = pushes_read_;
    const qint64 end = follower_slot_ >= 0 ? outbox_->Pushes_end() : push;
    qsizetype taken = 0;
    for (; taken < queue_.size(); ++taken) {
        const Queued_frame& queued = queue_[taken];
        const qint64 bound = qMin(queued.after_push, end);
        if (bound > push) {
            bytes += Push_runs(push, bound, gathered);
            push = bound;
        }
        if (queued.replay)
            break;  // it and what follows wait for the socket to drain
        if (gathered)
            gathered->push_back({queued.frame.constData(), queued.frame.size()});
    }
    if (taken == queue_.size()) {
        bytes += Push_runs(push, end, gathered);
        push = end;
    }
    *entries = taken;
    *push_end = push;
    return bytes;
}

void Session::Take_pushes()
{
    if (follower_slot_ < 0 || pushes_read_ == outbox_->Pushes_end())
        return;
    const qint64 end = outbox_->Pushes_end();
    std::vector<Byte_span> runs;
    QList<Queued_frame> merged;
    merged.reserve(queue_.size() + 8);
    qint64 push = pushes_read_;
    auto take_runs_before = [&](qint64 bound) {
        if (bound <= push)
            return;
        runs.clear();
        queued_bytes_ += Push_runs(push, bound, &runs);
        for (const Byte_span& run : runs)
            merged.append({QByteArray(run.data, run.size), end});
        push = bound;
    };
    for (Queued_frame& queued : queue_) {
        take_runs_before(qMin(queued.after_push, end));
        queued.after_push = end;
        merged.append(std::move(queued));
    }
    take_runs_before(end);
    queue_.swap(merged);
    pushes_read_ = end;
    Account_output();
    if (!overflowed_ && !closing_)
        List(Delivery::may_wait);
}

void Session::Write_queued()
{
    qint64 replay_written = 0;
    for (;;) {
        std::vector<Byte_span>& pieces = outbox_->gathered_;
        pieces.clear();
        qsizetype entries = 0;
        qint64 push_end = 0;
        const qint64 pushed_bytes = Gather(&pieces, &entries, &push_end);
        pushes_read_ = push_end;
        // The gathered pieces point into the queue's storage, which `own` keeps until
        // they are written, and into the push log, which lasts until the wait ends.
        QList<Queued_frame> own = queue_.first(entries);
        queue_.remove(0, entries);
        qint64 own_bytes = 0;
        for (const Queued_frame& queued : std::as_const(own))
            own_bytes += queued.frame.size();
        queued_bytes_ -= own_bytes;
        if (socket_gone_ || overflowed_) {
            Account_output();
            return;
        }
        if (socket_backlog_ > 0)
            socket_backlog_ = socket_->bytesToWrite();
        // Pushes are counted against the limit only here, where they become this
        // session's: a client that does not read is closed as with its own frames.
        if (own_bytes + queued_bytes_ + pushed_bytes + socket_backlog_ > send_queue_limit) {
            overflowed_ = true;
            Account_output();
            emit send_queue_overflowed(this);
            return;
        }
        if (!pieces.empty())
            Write_pieces(pieces);
        // A replay at the head goes on only while the socket's own buffer is empty:
        // the peer has taken what came before.
        if (queue_.isEmpty() || !queue_.first().replay || socket_backlog_ > 0) {
            Account_output();
            return;
        }
        if (replay_written >= replay_bytes_per_pass) {
            Account_output();
            List(Delivery::this_pass);  // the rest in a later pass
            return;
        }
        const QByteArray piece = Next_replay_piece();
        replay_written += piece.size();
        pieces.clear();
        pieces.push_back({piece.constData(), piece.size()});
        Write_pieces(pieces);
    }
}

void Session::Write_pieces(const std::vector<Byte_span>& pieces)
{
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
            if (accounted_bytes_ > 0)
                last_taken_ns_ = QDeadlineTimer::current().deadlineNSecs();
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

void Session::Socket_drained(qint64 bytes)
{
    if (socket_backlog_ == 0 || bytes <= 0)
        return;
    last_taken_ns_ = QDeadlineTimer::current().deadlineNSecs();
    socket_backlog_ = socket_->bytesToWrite();
    Account_output();
    // The peer has taken what came before: the replay goes on.
    if (socket_backlog_ == 0 && replay_marker_queued_ && !closing_ && !overflowed_)
        List(Delivery::this_pass);
}

void Session::Account_output()
{
    if (output_released_ || !outbox_)
        return;
    const qint64 now = Buffered_bytes();
    if (now != accounted_bytes_)
        outbox_->Output_changed(this, std::exchange(accounted_bytes_, now), now);
}

void Session::Release_output()
{
    if (output_released_)
        return;
    if (outbox_ && accounted_bytes_ != 0)
        outbox_->Output_changed(this, std::exchange(accounted_bytes_, 0), 0);
    output_released_ = true;
}

void Session::Drop_output()
{
    overflowed_ = true;
    queue_.clear();
    queued_bytes_ = 0;
    replay_marker_queued_ = false;
    replay_ = QStringList();
    pushes_read_ = outbox_->Pushes_end();
}

void Session::Give_up_output()
{
    Drop_output();
    Release_output();
    emit send_queue_overflowed(this);
}
