// Sessions and dispatch: accepting connections, turning frames into requests for
// the handlers, and closing sessions.
#include "server.h"

#include <QTcpSocket>

#include <climits>
#include <memory>
#include <utility>
#include <sys/resource.h>

#include "protocol/frame.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "session.h"

namespace {

// Connections one address may hold: a household or an office behind one address
// stays far below it, and no single address can take the whole server.
constexpr int max_connections_per_address = 256;
// Out of file descriptors, the listener waits this long before it tries again:
// the pending connection stays ready, and accepting again at once would spin.
constexpr int accept_pause_ms = 1000;
// File descriptors kept for everything but sessions (the database, the listener,
// the pipes of helper processes, and the one a refused connection needs to be
// accepted and closed): connections are capped below the process's limit, so
// that the server does not run out of descriptors however many clients come.
constexpr int reserved_descriptors = 128;
// What a newcomer is told at a connection cap before its connection closes.
const QString server_full_message =
    protocol::Message_text(protocol::Word::message, QStringLiteral("The server is full; please try again in a few minutes."));
// Refused connections that may wait at once for their message to leave before they
// close; past that many, a refused connection is closed at once, its message
// written to the kernel but not waited for, so a flood holds no more descriptors.
constexpr int max_closing_refusals = 64;
// How long a refused connection may take to let its message go.
constexpr int refusal_close_ms = 2000;
// Beyond the referee's time limit, how long a shutdown waits for the verdicts being
// worked out.
constexpr int shutdown_margin_ms = 500;

// Sessions the process's file descriptor limit leaves room for.
int Connections_the_descriptors_allow()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return INT_MAX;
    return int(qMin<rlim_t>(limit.rlim_cur, INT_MAX)) - reserved_descriptors;
}

// The same host whether it reached an IPv6 socket as a mapped IPv4 address or not.
QHostAddress Host_of(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(ipv4) : address;
}

// The key of a handler: the word its requests come with.
QString Word_text(protocol::Word word)
{
    return protocol::Text(word);
}

}  // namespace

Server::Server(const Server_options& options, QObject* parent)
    : QObject(parent),
      options_(options),
      outbox_(qMax(1, int(options.lobby_wait_seconds * 1000)),
              options.max_buffered_output_megabytes > 0 ? qint64(options.max_buffered_output_megabytes) * 1024 * 1024
                                                        : Outbox::default_output_bound),
      referee_(options.referee_program, options.boards_file, int(options.referee_time_limit_seconds * 1000))
{
    handlers_before_login_ = {
        {Word_text(protocol::Word::login), &Server::Handle_login},
        {Word_text(protocol::Word::register_account), &Server::Handle_register},
        {Word_text(protocol::Word::verify_alive), &Server::Handle_verify_alive},
    };
    handlers_ = handlers_before_login_;
    handlers_.insert({
        // Only after login: a report costs the disk, and a connection without an
        // account could send them without end.
        {Word_text(protocol::Word::client_error), &Server::Handle_client_error},
        {Word_text(protocol::Word::logout), &Server::Handle_logout},
        {Word_text(protocol::Word::players), &Server::Handle_players},
        {Word_text(protocol::Word::sought_games), &Server::Handle_sought_games},
        {Word_text(protocol::Word::active_games), &Server::Handle_active_games},
        {Word_text(protocol::Word::seek_game), &Server::Handle_seek_game},
        {Word_text(protocol::Word::accept_game), &Server::Handle_accept_game},
        {Word_text(protocol::Word::active_game_observe), &Server::Handle_observe},
        {Word_text(protocol::Word::player_move), &Server::Handle_player_move},
        {Word_text(protocol::Word::player_score), &Server::Handle_player_score},
        {Word_text(protocol::Word::game_aborted), &Server::Handle_game_aborted},
        {Word_text(protocol::Word::clock_expired), &Server::Handle_clock_expired},
        {Word_text(protocol::Word::chat_to_players), &Server::Handle_chat},
        {Word_text(protocol::Word::chat_to_observers), &Server::Handle_chat},
        {Word_text(protocol::Word::chat_to_all), &Server::Handle_chat},
        {Word_text(protocol::Word::player_stats), &Server::Handle_player_stats},
    });
    connect(&listener_, &QTcpServer::newConnection, this, &Server::Accept_connections);
    connect(&listener_, &QTcpServer::acceptError, this, &Server::Pause_accepting);
    connect(&slow_sender_timer_, &QTimer::timeout, this, &Server::Check_slow_senders);
    login_turn_timer_.setSingleShot(true);
    connect(&login_turn_timer_, &QTimer::timeout, this, &Server::Start_due_logins);
    connect(&probe_timer_, &QTimer::timeout, this, &Server::Probe_sessions);
    connect(&inactivity_timer_, &QTimer::timeout, this, &Server::Check_inactivity);
    store_retry_timer_.setInterval(qMax(1, int(options_.store_retry_seconds * 1000)));
    connect(&store_retry_timer_, &QTimer::timeout, this, &Server::Retry_unstored_games);
}

Server::~Server()
{
    listener_.close();
    // Refused connections still letting their message go end here, before the
    // members their clean-up counts with.
    for (QTcpSocket* refused : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        refused->disconnect(this);
        delete refused;
    }
    // Shutting down is no one's departure: games in play are dropped unrated.
    for (const auto& entry : sessions_) {
        entry.second->Mark_closing();
        entry.second->socket()->abort();
    }
    sessions_.clear();
    games_.clear();
    storage_.Close();
}

bool Server::Start(QString* error)
{
    QString boards_error;
    if (!Read_boards_file(options_.boards_file, &boards_, &boards_error)) {
        *error = QStringLiteral("cannot read the boards file %1: %2").arg(options_.boards_file, boards_error);
        return false;
    }
    if (boards_.isEmpty())
        qWarning("the boards file %s holds no board; every seek will be refused",
                 qPrintable(options_.boards_file));
    if (!storage_.Open(options_.database_file, error) || !game_store_.Open(options_.database_file, error)) {
        *error = QStringLiteral("cannot open the database %1: %2").arg(options_.database_file, *error);
        return false;
    }
    // A player's console names games by id: a restart must not give one a second time.
    next_game_id_ = storage_.Highest_game_id() + 1;
    if (next_game_id_ > 1)
        qInfo("game ids go on from %d, above every stored game's", next_game_id_);
    const int allowed = Connections_the_descriptors_allow();
    if (allowed < options_.max_connections) {
        options_.max_connections = qMax(1, allowed);
        qWarning("the file descriptor limit leaves room for %d connections", options_.max_connections);
    }
    listener_.setMaxPendingConnections(1024);
    if (!listener_.listen(options_.listen_address, options_.port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(options_.listen_address.toString()).arg(options_.port).arg(listener_.errorString());
        return false;
    }
    probe_timer_.start(qMax(1, int(options_.probe_interval_seconds * 1000)));
    // Silence is checked a few times per limit, so a session goes within about a
    // quarter of the limit after it has run out.
    inactivity_timer_.start(qBound(5, int(options_.inactivity_limit_seconds * 250), 5000));
    slow_sender_timer_.start(qBound(5, int(options_.frame_time_limit_seconds * 250), 5000));
    qInfo("%d boards; database %s", int(boards_.size()), qPrintable(options_.database_file));
    referee_.Start_workers();
    Judge_pending_games();
    return true;
}

void Server::Shut_down(std::function<void()> done)
{
    listener_.close();
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [this, once] {
        if (!*once)
            return;
        // The last verdicts are stored (or logged as lost) and their "game_over"
        // reach their players before the sessions go.
        Store_before_exit([this, done = std::exchange(*once, nullptr)] {
            for (const auto& entry : sessions_)
                entry.second->socket()->flush();
            QTimer::singleShot(0, this, done);
        });
    };
    if (referee_.Running() > 0)
        qInfo("shutting down once %d verdicts are in", referee_.Running());
    referee_.Finish_running(finish);
    // Each running verdict is bounded by the time limit already; this bounds the
    // wait should a failing worker's game be put back meanwhile.
    QTimer::singleShot(referee_.Time_limit_ms() + shutdown_margin_ms, this, finish);
}

void Server::Accept_connections()
{
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        const QHostAddress address = Host_of(socket->peerAddress());
        // A tunnel's connections are counted for their clients once its header names them.
        const bool tunnel = options_.proxy_from.contains(address);
        if (const char* refusal = Connection_refusal(address, tunnel)) {
            Refuse_connection(socket, refusal);
            continue;
        }
        ++connections_by_address_[address];
        const int key = next_session_key_++;
        auto* session = new Session(key, socket, address, &outbox_, this);
        if (tunnel) {
            session->Expect_proxy_header();
            connect(session, &Session::proxy_header_read, this, &Server::Take_client_address);
        }
        session->budgets.moves = Move_pacer(Budget_rate{move_budget_rate.burst, options_.move_rate});
        sessions_[key] = session;
        connect(session, &Session::message_received, this, &Server::Handle_message);
        connect(session, &Session::peer_broken, this, [this](Session* s, const char* reason) {
            qInfo("session %d: %s; closing", s->key(), reason);
            Close_session(s, false);
        });
        // A full send queue is found in the middle of a send; the session is closed
        // once that loop is over.
        connect(session, &Session::send_queue_overflowed, this, [this](Session* s) {
            qInfo("session %d: does not read its messages; closing", s->key());
            Close_session(s, false);
        }, Qt::QueuedConnection);
        connect(session, &Session::disconnected, this, [this](Session* s) {
            if (!s->closing())
                Close_session(s, false);
        });
        qInfo("session %d: connected", key);
    }
}

const char* Server::Connection_refusal(const QHostAddress& address, bool tunnel) const
{
    if (int(sessions_.size()) >= options_.max_connections)
        return "the server holds its most connections";
    if (!tunnel && connections_by_address_.value(address) >= max_connections_per_address)
        return "the address holds its most connections";
    return nullptr;
}

void Server::Refuse_connection(QTcpSocket* socket, const char* refusal)
{
    // A flood of connections must not flood the log too.
    if (++refused_connections_ <= 10 || refused_connections_ % 1000 == 0)
        qInfo("connection refused: %s; told the server is full (%lld refused in all)", refusal,
              refused_connections_);
    // The client shows this text, and the connection ends as a lost one does.
    socket->write(protocol::Encode_frame(server_full_message));
    socket->flush();
    if (closing_refusals_ >= max_closing_refusals) {
        socket->abort();
        delete socket;
        return;
    }
    ++closing_refusals_;
    socket->setParent(this);
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, socket, finished] {
        if (std::exchange(*finished, true))
            return;
        --closing_refusals_;
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, this, finish);
    QTimer::singleShot(refusal_close_ms, socket, finish);
    socket->disconnectFromHost();
}

void Server::Take_client_address(Session* session, const QHostAddress& client)
{
    if (client.isNull() || session->closing())
        return;  // "UNKNOWN": the tunnel's own address counts
    const QHostAddress address = Host_of(client);
    if (--connections_by_address_[session->peer_address()] <= 0)
        connections_by_address_.remove(session->peer_address());
    session->Set_peer_address(address);
    if (connections_by_address_.value(address) >= max_connections_per_address) {
        if (++refused_connections_ <= 10 || refused_connections_ % 1000 == 0)
            qInfo("session %d: connection refused: the address holds its most connections; told the server is "
                  "full (%lld refused in all)", session->key(), refused_connections_);
        session->Send(server_full_message);
        ++connections_by_address_[address];  // taken off again as it closes
        Close_session(session, true);
        return;
    }
    ++connections_by_address_[address];
}

void Server::Pause_accepting()
{
    // Out of file descriptors (or another failure of accept): the connection stays
    // in the backlog, and a listener that tried again at once would spin.
    qWarning("cannot accept a connection: %s; accepting again in %d ms", qPrintable(listener_.errorString()),
             accept_pause_ms);
    listener_.pauseAccepting();
    QTimer::singleShot(accept_pause_ms, this, [this] { listener_.resumeAccepting(); });
}

void Server::Check_slow_senders()
{
    const qint64 limit_ms = qint64(options_.frame_time_limit_seconds * 1000);
    QList<Session*> slow;
    for (const auto& entry : sessions_)
        if (entry.second->Frame_wait_ms() >= limit_ms)
            slow << entry.second;
    for (Session* session : slow) {
        qInfo("session %d: no complete frame within %g s of its first byte; closing", session->key(),
              options_.frame_time_limit_seconds);
        Close_session(session, false);
    }
}

void Server::Handle_message(Session* session, const QString& text)
{
    if (session->closing())
        return;
    const protocol::Message message = protocol::Split_message(text);
    if (!message.valid) {
        Ignore(session, QString(), "no command separator");
        return;
    }
    const auto& table = session->logged_in() ? handlers_ : handlers_before_login_;
    const auto handler = table.constFind(message.command);
    if (handler == table.constEnd()) {
        Ignore(session, message.command, handlers_.contains(message.command) ? "needs a login" : "unknown command");
        return;
    }
    // What the request makes the server push to everyone is, for its sender, part
    // of the answer (a seek is confirmed only by its game's row): it goes with this
    // pass, not after the lobby's wait.
    requester_ = session;
    (this->*handler.value())(session, message);
    requester_ = nullptr;
}

void Server::Ignore(Session* session, const QString& command, const char* reason)
{
    ++ignored_total_;
    const int count = ++session->ignored_messages;
    // A flood must not flood the log too: the first few, then one line in a thousand.
    if (count > 10 && count % 1000 != 0)
        return;
    // Only a command word the server knows is written; anything else could carry
    // what a user typed.
    const QString shown = handlers_.contains(command) ? command : QStringLiteral("(other)");
    qInfo("session %d: ignored %s: %s (%d from this session, %lld in all)", session->key(),
          qPrintable(shown), reason, count, ignored_total_);
}

void Server::Close_session(Session* session, bool flush)
{
    if (session->closing())
        return;
    Log_out(session);
    Withdraw_login(session);
    session->Mark_closing();
    sessions_.erase(session->key());
    if (--connections_by_address_[session->peer_address()] <= 0)
        connections_by_address_.remove(session->peer_address());
    qInfo("session %d: closed", session->key());
    session->Release_output();
    QTcpSocket* socket = session->socket();
    if (flush && socket->state() == QAbstractSocket::ConnectedState) {
        session->Write_queued();
        // Let the last message (the reason for closing) reach the client.
        connect(socket, &QTcpSocket::disconnected, session, &QObject::deleteLater);
        QTimer::singleShot(2000, session, [socket] { socket->abort(); });
        socket->disconnectFromHost();
        return;
    }
    socket->abort();
    session->deleteLater();
}

Session* Server::Session_by_key(int key) const
{
    return seating_.Session_by_key(key);
}

Game* Server::Find_game(int id) const
{
    return seating_.Find_game(id);
}

Game* Server::Active_game_of(const Session* session, int game_id) const
{
    if (session->game_id() != game_id)
        return nullptr;
    Game* game = Find_game(game_id);
    return game && game->Active() ? game : nullptr;
}
