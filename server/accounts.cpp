// Registration, login and logout. Passwords are hashed through the bounded hash
// queue in the thread pool and the answer comes back to the event loop; failed
// logins are throttled per account and per address; names, e-mails and passwords
// are never logged.
#include "server.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <climits>

#include "protocol/codes.h"
#include "protocol/constants.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "protocol/number.h"
#include "session.h"

namespace {

constexpr int max_text_length = 64;
constexpr int free_failed_logins = 5;
constexpr int failed_login_delay_ms = 2000;
constexpr int busy_refusal_delay_ms = 1000;

qint64 Now_ms() { return QDeadlineTimer::current().deadline(); }

QString Address_text(const Session* session) { return session->peer_address().toString(); }

// Why a name, e-mail or password cannot be carried by the lobby texts and the
// protocol, or nullptr when it can.
const char* Text_fault(const QString& text)
{
    if (text.isEmpty())
        return "is empty";
    if (text.size() > max_text_length)
        return "is longer than 64 characters";
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('=')
            || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return "holds a comma, colon, equals sign or angle bracket";
        if (c.category() == QChar::Other_Control)
            return "holds a control character";
    }
    return nullptr;
}

// Why a name could pass for another player's, or nullptr when it cannot: names
// are shown as they stand, so blanks at either end, invisible and direction
// characters, and broken characters would let one name look like another.
const char* Name_fault(const QString& name)
{
    if (const char* fault = Text_fault(name))
        return fault;
    if (name.trimmed().isEmpty())
        return "is blank";
    if (name.trimmed() != name)
        return "begins or ends with a blank";
    // toUcs4 turns a lone surrogate into U+FFFD, which is also what an undecodable
    // byte of the frame became.
    for (const char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (c == 0xFFFD || category == QChar::Other_Surrogate)
            return "holds a broken character";
        if (category == QChar::Other_Format || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            return "holds an invisible or formatting character";
    }
    return nullptr;
}

}  // namespace

void Server::Handle_login(Session* session, const protocol::Message& message)
{
    if (session->logged_in() || session->login_pending) {
        Ignore(session, message.command, "a login is already done or under way");
        return;
    }
    const QStringList fields = protocol::Fields(message.arguments);
    if (fields.size() < 3) {
        Ignore(session, message.command, "too few fields");
        return;
    }
    if (protocol::Number(fields[0]) < 1) {
        session->Send(protocol::Message_text(protocol::Word::login_response, QString::number(protocol::LOGIN_OLD_VERSION)));
        return;
    }
    // The password is everything after the e-mail, commas included; text after a
    // second "::" was dropped, so the password read would not be the one sent.
    if (message.dropped_text) {
        qInfo("session %d: login refused: a second message separator", session->key());
        session->Send(protocol::Message_text(protocol::Word::login_response, QString::number(protocol::LOGIN_REFUSED)));
        return;
    }
    const QString email = fields[1];
    const QString password = fields.mid(2).join(QLatin1Char(','));
    session->login_pending = true;
    waiting_logins_.insert(session->key(), Waiting_login{email, password});
    login_throttle_.Wait(session->key(), email, session->peer_address(), session->failed_logins);
    Start_due_logins();
    // A flood must not flood the log too: the first few, then one in a thousand.
    if (waiting_logins_.contains(session->key()) && (++logins_held_ <= 10 || logins_held_ % 1000 == 0))
        qInfo("session %d: login held for its turn: failed logins of its account or address "
              "(%d waiting, %lld held in all)", session->key(), login_throttle_.Waiting(), logins_held_);
}

void Server::Start_due_logins()
{
    const qint64 now = Now_ms();
    for (const int key : login_throttle_.Take_due(now)) {
        const Waiting_login login = waiting_logins_.take(key);
        if (Session* session = Session_by_key(key))
            Hash_login(session, login.email, login.password);
    }
    // Those still waiting, held back by failed logins of their account or address,
    // go when the next turn comes.
    const qint64 next = login_throttle_.Next_due_ms(now);
    if (next < 0) {
        login_turn_timer_.stop();
        return;
    }
    login_turn_timer_.start(int(std::clamp<qint64>(next - now, 1, INT_MAX)));
}

void Server::Withdraw_login(Session* session)
{
    // A login still waiting for its turn takes none once its connection has gone.
    if (waiting_logins_.remove(session->key()) > 0)
        login_throttle_.Withdraw(session->key());
}

void Server::Hash_login(Session* session, const QString& email, const QString& password)
{
    // Every login costs the same, whether its e-mail names an account or not and
    // whatever iteration count the account's password was stored with: an unknown
    // e-mail hashes a dummy at that cost, a known one pads its own hash up to it.
    if (login_cost_ == 0)
        login_cost_ = qMax(options_.hash_iterations, storage_.Highest_iterations());
    const std::optional<Account> account = storage_.Account_by_email(email);
    Hash_queue::Request request;
    request.session_key = session->key();
    request.password = password;
    request.salt = account ? account->password.salt : New_salt();
    request.iterations = account ? account->password.iterations : login_cost_;
    request.cost = login_cost_;
    request.address = Address_text(session);
    request.done = [this, key = session->key(), email](const QByteArray& derived) {
        if (Session* s = Session_by_key(key))
            Answer_login(s, email, derived);
    };
    request.refused = Busy_answer(session->key(), protocol::Word::login_response);
    hash_queue_.Submit(std::move(request));
}

std::function<void()> Server::Busy_answer(int session_key, protocol::Word answer)
{
    return [this, session_key, answer] {
        if (Session* s = Session_by_key(session_key))
            Refuse_later(s, QStringLiteral("The server is busy; please try again in a moment."), answer);
    };
}

void Server::Refuse_later(Session* session, const QString& reason, protocol::Word answer)
{
    // A refusal that costs no hashing still takes its time, so a client that tries
    // again at once cannot keep the event loop busy with refusals. The session's
    // one request stays pending until then.
    QTimer::singleShot(busy_refusal_delay_ms, session, [session, reason, answer] {
        session->login_pending = false;
        session->Send(protocol::Message_text(protocol::Word::message, reason));
        session->Send(protocol::Message_text(answer, QString::number(protocol::LOGIN_REFUSED)));
    });
}

void Server::Answer_login(Session* session, const QString& email, const QByteArray& derived)
{
    // Looked up again: the account may have changed while the hash was computed.
    const std::optional<Account> account = storage_.Account_by_email(email);
    const bool accepted = account && Equal_in_constant_time(derived, account->password.hash);
    if (accepted)
        login_throttle_.Succeeded(email, session->peer_address());
    else
        login_throttle_.Failed(email, session->peer_address(), Now_ms());
    auto answer = [this, key = session->key(), accepted, account] {
        Session* s = Session_by_key(key);
        if (!s)
            return;
        s->login_pending = false;
        if (accepted) {
            Complete_login(s, *account, protocol::Word::login_response);
            return;
        }
        ++s->failed_logins;
        qInfo("session %d: login refused (%d failed)", s->key(), s->failed_logins);
        s->Send(protocol::Message_text(protocol::Word::login_response, QString::number(protocol::LOGIN_REFUSED)));
    };
    if (session->failed_logins >= free_failed_logins)
        QTimer::singleShot(failed_login_delay_ms, session, answer);
    else
        answer();
}

void Server::Handle_register(Session* session, const protocol::Message& message)
{
    if (session->logged_in() || session->login_pending) {
        Ignore(session, message.command, "a login is already done or under way");
        return;
    }
    const QStringList fields = protocol::Fields(message.arguments);
    if (!fields.isEmpty() && protocol::Number(fields[0]) < 1) {
        session->Send(protocol::Message_text(protocol::Word::register_response, QString::number(protocol::LOGIN_OLD_VERSION)));
        return;
    }
    // The client can show only its one text, about the e-mail address; any other
    // reason goes first as a message of its own.
    auto refuse = [session](const QString& reason) {
        qInfo("session %d: registration refused: %s", session->key(), qPrintable(reason));
        session->Send(protocol::Message_text(protocol::Word::message, QStringLiteral("Registration refused: ") + reason + QLatin1Char('.')));
        session->Send(protocol::Message_text(protocol::Word::register_response, QString::number(protocol::LOGIN_REFUSED)));
    };
    // Exactly five fields and one "::": a separator inside a name, e-mail or
    // password shows as more.
    if (fields.size() != 5 || message.dropped_text) {
        refuse(QStringLiteral("a name, e-mail address or password may hold no comma or \"::\""));
        return;
    }
    const QString name = fields[1];
    const QString email = fields[3];
    const QString password = fields[4];
    if (fields[2] != name) {
        refuse(QStringLiteral("the two names differ"));
        return;
    }
    const char* fault = Name_fault(name);
    if (fault) {
        refuse(QStringLiteral("the player name ") + QLatin1String(fault));
        return;
    }
    if ((fault = Text_fault(email))) {
        refuse(QStringLiteral("the e-mail address ") + QLatin1String(fault));
        return;
    }
    if ((fault = Text_fault(password))) {
        refuse(QStringLiteral("the password ") + QLatin1String(fault));
        return;
    }
    if (storage_.Email_taken(email)) {
        // The one reason the client's own text gives.
        qInfo("session %d: registration refused: e-mail already registered", session->key());
        session->Send(protocol::Message_text(protocol::Word::register_response, QString::number(protocol::LOGIN_REFUSED)));
        return;
    }
    if (storage_.Name_taken(name)) {
        refuse(QStringLiteral("the player name is taken (names are told apart without regard to case)"));
        return;
    }
    session->login_pending = true;
    const QByteArray salt = New_salt();
    const int iterations = options_.hash_iterations;
    Hash_queue::Request request;
    request.session_key = session->key();
    request.password = password;
    request.salt = salt;
    request.iterations = iterations;
    request.cost = iterations;
    request.lane = Hash_queue::Lane::registration;
    request.address = Address_text(session);
    request.refused = Busy_answer(session->key(), protocol::Word::register_response);
    request.done = [this, key = session->key(), name, email, salt, iterations](const QByteArray& derived) {
        Session* s = Session_by_key(key);
        if (!s)
            return;
        s->login_pending = false;
        const int id = storage_.Create_account(name, email, Password_hash{derived, salt, iterations},
                                               protocol::starting_rating);
        if (id <= 0) {
            const bool failed_write = id < 0;
            qInfo("session %d: registration refused: %s", s->key(),
                  failed_write ? "the database refused the write" : "taken meanwhile");
            if (failed_write || !storage_.Email_taken(email))
                s->Send(protocol::Message_text(
                    protocol::Word::message,
                    QStringLiteral("Registration refused: ")
                        + (failed_write ? QStringLiteral("the server could not store the account; please try later.")
                                        : QStringLiteral("the player name is taken."))));
            s->Send(protocol::Message_text(protocol::Word::register_response, QString::number(protocol::LOGIN_REFUSED)));
            return;
        }
        qInfo("session %d: account %d registered", s->key(), id);
        Complete_login(s, *storage_.Account_by_id(id), protocol::Word::register_response);
    };
    hash_queue_.Submit(std::move(request));
}

void Server::Complete_login(Session* session, const Account& account, protocol::Word answer)
{
    // A login of the account already waits for a verdict: this one comes after it.
    if (const int game_id = verdict_awaited_for_account_.value(account.id)) {
        Await_verdict(session, account.id, game_id, answer);
        return;
    }
    if (Session* earlier = sessions_by_account_.value(account.id)) {
        earlier->Send(protocol::Message_text(protocol::Word::message,
                                             QStringLiteral("Your account has logged in from another connection; "
                                                            "this connection is closed.")));
        qInfo("session %d: closed by a new login of its account in session %d", earlier->key(), session->key());
        const int game_id = earlier->game_id();
        // Its client ends its game as on any lost connection; a game in play is
        // forfeited as the session logs out.
        Close_session(earlier, true);
        const Game* game = Find_game(game_id);
        if (game && game->phase == Game_phase::Ended) {
            // The rating changes with that game's verdict: the new session is answered
            // with the rating stored then.
            Await_verdict(session, account.id, game_id, answer);
            return;
        }
    }
    session->account_id = account.id;
    outbox_.Follow(session);
    session->name = account.name;
    session->rating = account.rating;
    session->failed_logins = 0;
    sessions_by_account_.insert(account.id, session);
    qInfo("session %d: account %d logged in", session->key(), account.id);
    // One-pass arg(): a "%1" inside a name must stay text.
    session->Send(protocol::Message_text(answer, QStringLiteral("%1,%2,%3,%4").arg(QString::number(protocol::LOGIN_ACCEPTED),
                      QString::number(account.id), account.name, QString::number(account.rating))));
    // The new session itself asks for the whole list next.
    Announce_player(session);
}

void Server::Await_verdict(Session* session, int account_id, int game_id, protocol::Word answer)
{
    qInfo("session %d: login answered once game %d's verdict is stored", session->key(), game_id);
    session->login_pending = true;
    logins_awaiting_verdict_.insert(game_id, Login_awaiting_verdict{session->key(), account_id, answer});
    verdict_awaited_for_account_.insert(account_id, game_id);
}

void Server::Resume_logins_after(int game_id)
{
    // In the order they came (a hash gives the latest first), so the last one stays.
    QList<Login_awaiting_verdict> waiting_logins = logins_awaiting_verdict_.values(game_id);
    std::reverse(waiting_logins.begin(), waiting_logins.end());
    logins_awaiting_verdict_.remove(game_id);
    for (const Login_awaiting_verdict& waiting : waiting_logins)
        verdict_awaited_for_account_.remove(waiting.account_id);
    for (const Login_awaiting_verdict& waiting : waiting_logins) {
        Session* session = Session_by_key(waiting.session_key);
        const std::optional<Account> account = storage_.Account_by_id(waiting.account_id);
        if (!session || session->closing() || !account)
            continue;
        session->login_pending = false;
        Complete_login(session, *account, waiting.answer);
    }
}

void Server::Handle_logout(Session* session, const protocol::Message&)
{
    Log_out(session);
}

void Server::Log_out(Session* session)
{
    if (!session->logged_in())
        return;
    // The departure is announced while the player's game is still listed: a client
    // left alone in a two-player game ends it on this message.
    Withdraw_player(session);
    Leave_games(session);
    sessions_by_account_.remove(session->account_id);
    qInfo("session %d: account %d logged out", session->key(), session->account_id);
    outbox_.Unfollow(session);
    session->account_id = 0;
    session->name.clear();
    session->rating = 0;
}
