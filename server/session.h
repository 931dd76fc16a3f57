// One client connection: its socket and frame decoder, its bounded send queue,
// and what the server knows about it (login, game, observed game).
// Assumption: a Session never closes itself; it reports a broken peer or a full
// send queue, and the server closes it outside any loop over sessions or seats.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTcpSocket;

class Session : public QObject {
    Q_OBJECT
public:
    // Bytes a client may leave unread before the server gives up on it.
    static constexpr qint64 send_queue_limit = 4 * 1024 * 1024;

    Session(int key, QTcpSocket* socket, QObject* parent);

    int key() const { return key_; }
    QTcpSocket* socket() const { return socket_; }
    bool logged_in() const { return account_id > 0; }
    bool closing() const { return closing_; }
    void Mark_closing() { closing_ = true; }
    qint64 Idle_ms() const { return last_received_.elapsed(); }

    // `now` hands the frame to the kernel at once; `batched` leaves it for the event
    // loop's next turn, which writes everything queued for a socket in one go. Moves
    // go now (the next turn polls every session's socket, a cost each move would
    // pay); lobby pushes to every session are batched.
    enum class Delivery { batched, now };
    // Writes one message as a frame; dropped once the session is closing or its
    // queue overflowed (which is then reported through send_queue_overflowed).
    void Send(const QString& message, Delivery delivery = Delivery::batched);

    // Login state
    int account_id = 0;
    QString name;
    int rating = 0;
    bool login_pending = false;  // a password is being hashed for this session
    int failed_logins = 0;

    int game_id = 0;           // the sought or active game in which it holds a seat
    int observed_game_id = 0;  // the active game it watches

    int ignored_messages = 0;

signals:
    void message_received(Session* session, const QString& message);
    void peer_broken(Session* session);
    void send_queue_overflowed(Session* session);
    void disconnected(Session* session);

private:
    void Read_frames();

    const int key_;
    QTcpSocket* socket_;
    qint64 pending_length_ = 0;
    QElapsedTimer last_received_;
    bool closing_ = false;
    bool overflowed_ = false;
};
