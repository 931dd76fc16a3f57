// One client connection: its socket and frame decoder, its bounded send queue,
// and what the server knows about it (login, game, observed game).
// Assumption: a Session never closes itself; it reports a broken peer or a full
// send queue, and the server closes it outside any loop over sessions or seats.
// Sending never calls back into the server: a socket that fails while it is
// written to is reported from the event loop, so no loop over seats or sessions
// sees a session close (or a game end) in the middle of its sends.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "send_budget.h"

struct Byte_span;
class Outbox;
class QTcpSocket;

class Session : public QObject {
    Q_OBJECT
public:
    // Bytes a client may leave unread before the server gives up on it.
    static constexpr qint64 send_queue_limit = 4 * 1024 * 1024;
    // Largest frame before login: far above a login or registration, so that a
    // connection without an account cannot make the server hold much memory.
    static constexpr qint64 max_frame_length_before_login = 64 * 1024;
    // The longest text the client's chat field takes (its line edit's default
    // maximum): a chat line is the longest message a client sends.
    static constexpr qint64 longest_chat_line = 32767;
    // Largest frame after login: that chat line with its command and game id. A
    // longer frame is skipped as it streams, never buffered, and the session stays.
    static constexpr qint64 max_frame_length_after_login = 4 + 2 * (longest_chat_line + 64);

    // `peer_address` is the host the connection came from.
    Session(int key, QTcpSocket* socket, const QHostAddress& peer_address, Outbox* outbox, QObject* parent);

    int key() const { return key_; }
    QTcpSocket* socket() const { return socket_; }
    const QHostAddress& peer_address() const { return peer_address_; }
    // The connection comes from a tunnel: its first bytes are a PROXY protocol
    // header (proxy_header.h) naming the client, reported through
    // proxy_header_read before any frame is read; without a valid one the peer is
    // broken.
    void Expect_proxy_header() { awaiting_proxy_header_ = true; }
    // The client's address, once the server has counted the connection for it.
    void Set_peer_address(const QHostAddress& address) { peer_address_ = address; }
    bool logged_in() const { return account_id > 0; }
    bool closing() const { return closing_; }
    void Mark_closing() { closing_ = true; }
    qint64 Idle_ms() const { return last_received_.elapsed(); }
    // How long the frame being received has been under way since its first byte;
    // 0 while no frame is under way.
    qint64 Frame_wait_ms() const { return frame_clock_.isValid() ? frame_clock_.elapsed() : 0; }

    // Frames are queued and written together, one write per event-loop pass
    // (server/outbox.h). `this_pass` is written once the pass's events have been
    // handled: a game's own messages and every answer go so, and never wait.
    // `may_wait` may wait a moment to share its write with other pushes: the
    // keep-alive probes go so, as do the lobby's pushes to every logged-in session,
    // which the outbox keeps once for all of them (Outbox::Push). `now` writes the
    // queue at once: relayed moves go so, ahead of whatever else their event does (a
    // game's end starts its verdict). A session's frames leave in the order sent.
    enum class Delivery { this_pass, may_wait, now };
    // Queues one message as a frame; dropped once the session is closing, its
    // socket has failed, or its queue overflowed (which is then reported through
    // send_queue_overflowed).
    void Send(const QString& message, Delivery delivery = Delivery::this_pass);
    // The same for a frame already encoded: a message for many sessions is encoded
    // once and queued as the same bytes for each.
    void Send_frame(const QByteArray& frame, Delivery delivery = Delivery::this_pass);
    // Queues the messages of a watched game's replay: they are encoded and written
    // a piece at a time as the socket drains, and whatever is sent afterwards
    // follows them, so a long game fills neither the send queue nor memory. A replay
    // queued while another is unfinished replaces it.
    void Send_replay(const QStringList& messages);
    // Drops what is still to come of the replay (the session stops watching): no
    // message of that game is written from its replay afterwards.
    void Cancel_replay();
    bool Replaying() const { return replay_marker_queued_; }
    // Writes everything queued now, in one write as far as the kernel takes it; the
    // rest goes to the socket's own buffer, which writes it when the peer reads.
    // A session that follows the outbox's push log writes its pushes with it. A
    // replay is written only while the socket's own buffer is empty, a bounded
    // amount in each pass; what was queued after it waits for it.
    void Write_queued();
    // Bytes this session holds for its peer: queued, and in the socket's own buffer.
    qint64 Buffered_bytes() const { return queued_bytes_ + socket_backlog_; }
    // The session is closing: what it holds no longer counts against the bound of
    // all sessions' output (its socket's buffer goes with the socket).
    void Release_output();
    // Lists the session to be written with this pass: the pushes of its own request
    // go as its answers do.
    void Write_with_this_pass() { List(Delivery::this_pass); }

    // Takes in what waits unread in the socket and hands out its frames now, as a
    // read notification would; for a check that must not overtake waiting input.
    void Read_waiting_input();
    // Milliseconds since the socket's last bytes reached this machine (the kernel's
    // count; 0 when unknown): how long the input being read has waited at most.
    qint64 Input_age_ms() const;
    // While reading is paused no frame is taken from the socket: what comes waits in
    // its buffers (and then in TCP's, which holds the client back), in order.
    void Pause_reading() { reading_paused_ = true; }
    void Resume_reading();

    // Login state
    int account_id = 0;
    QString name;
    int rating = 0;
    bool login_pending = false;  // a password is being hashed for this session
    int failed_logins = 0;

    // The sought or active game in which it holds a seat, and the active game it
    // watches; 0 for none. Set only by Seating (seating.h), with the game's side.
    int game_id() const { return game_id_; }
    int observed_game_id() const { return observed_game_id_; }

    int ignored_messages = 0;
    int client_error_reports = 0;
    Request_budgets budgets;

signals:
    void message_received(Session* session, const QString& message);
    // `reason` is a fixed text for the log.
    void peer_broken(Session* session, const char* reason);
    void send_queue_overflowed(Session* session);
    void disconnected(Session* session);
    // `client` is null when the tunnel does not know it ("UNKNOWN").
    void proxy_header_read(Session* session, const QHostAddress& client);

private:
    void Read_frames();
    // False while the header is still to come or was broken (then reported).
    bool Read_proxy_header();
    bool Frame_too_long_before_login();
    // Skips what has come of a frame too long after login (starting on its length
    // field); false when no such frame is under way.
    bool Discarding_long_frame();
    // A frame has been taken whole: the clock of slow senders starts on the next.
    void Frame_done();
    void Fit_read_buffer();

    const int key_;
    QTcpSocket* socket_;
    QHostAddress peer_address_;
    bool awaiting_proxy_header_ = false;
    qint64 pending_length_ = 0;
    qint64 discard_left_ = 0;  // bytes still to skip of a frame too long after login
    int discarded_frames_ = 0;
    QElapsedTimer last_received_;
    QElapsedTimer frame_clock_;  // valid while a frame is under way
    bool closing_ = false;
    bool overflowed_ = false;
    bool read_posted_ = false;  // the rest of what came is read in a later pass
    int deferred_reads_ = 0;
    bool reading_paused_ = false;

    friend class Seating;
    int game_id_ = 0;
    int observed_game_id_ = 0;

    // send side (session_send.cpp)
    friend class Outbox;
    struct Queued_frame {
        QByteArray frame;  // its bytes shared by every session sent the same
        qint64 after_push;  // the pushes before the one of this number go first
        bool replay = false;  // the place of the replay: no frame, and what follows waits for it
    };
    void List(Delivery delivery);
    // The pushes not yet written become frames of its own queue, in their place.
    void Take_pushes();
    // The runs of pushes from `push` up to (not including) `bound` that are not kept
    // from this session, appended to `runs`, each as one piece; returns their bytes.
    qint64 Push_runs(qint64 push, qint64 bound, std::vector<Byte_span>* runs) const;
    // What may be written now: the queue's frames up to a replay's place and the
    // pushes before them, in order, each run of pushes as one piece. Returns the
    // pushed bytes; `entries` receives the number of queue entries taken and
    // `push_end` the number of the first push not taken.
    qint64 Gather(std::vector<Byte_span>* gathered, qsizetype* entries, qint64* push_end) const;
    // Hands the pieces to the kernel as far as it takes them, the rest to the
    // socket's own buffer.
    void Write_pieces(const std::vector<Byte_span>& pieces);
    // The next piece of the replay, encoded; the replay's place leaves the queue with its last.
    QByteArray Next_replay_piece();
    // Tells the outbox what this session now holds (Buffered_bytes).
    void Account_output();
    // The session gives up on its peer: what it holds is dropped, and it sends no more.
    void Drop_output();
    // All sessions together hold too much and this one reads least: it drops what
    // it holds and is reported as if its queue had overflowed.
    void Give_up_output();
    // The peer took `bytes` from the socket's own buffer.
    void Socket_drained(qint64 bytes);
    Outbox* const outbox_;
    QList<Queued_frame> queue_;
    qint64 queued_bytes_ = 0;
    qint64 socket_backlog_ = 0;  // bytes in the socket's own buffer when last looked at
    bool socket_gone_ = false;   // the socket has left the connected state
    int descriptor_ = -1;        // the socket's, once looked up (it stays while connected)
    bool write_this_pass_ = false;  // listed by the outbox for this pass
    bool write_soon_ = false;       // listed by the outbox for its short wait
    qint64 pushes_read_ = 0;  // the number of the first push of the log not yet written
    int follower_slot_ = -1;  // its place among the outbox's followers; -1: not one
    QStringList replay_;  // the replay's messages; those from replay_next_ are still to write
    qsizetype replay_next_ = 0;
    bool replay_marker_queued_ = false;
    // What the outbox counts of this session's output, and when its peer last took
    // some of it (or it began to hold some): how well it reads.
    qint64 accounted_bytes_ = 0;
    qint64 last_taken_ns_ = 0;
    int holder_slot_ = -1;  // its place among the outbox's sessions that hold output
    bool output_released_ = false;
};
