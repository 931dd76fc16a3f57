// Registration, login and logout. Passwords are hashed in the thread pool and the
// answer comes back to the event loop; names, e-mails and passwords are never
// logged.
#include "server.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include "protocol/message.h"
#include "session.h"

namespace {

enum Login_status { login_refused = 0, login_accepted = 1, login_old_version = -1 };
constexpr int starting_rating = 1500;
constexpr int max_text_length = 64;
constexpr int free_failed_logins = 5;
constexpr int failed_login_delay_ms = 2000;

// A name, e-mail or password the lobby texts and the protocol can carry.
bool Acceptable_text(const QString& text)
{
    if (text.isEmpty() || text.size() > max_text_length)
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('=')
            || c == QLatin1Char('<') || c == QLatin1Char('>') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Runs `hash` in the thread pool and `done` with its result on the event loop, for
// as long as `session` exists.
template <typename Done>
void Hash_off_the_loop(Session* session, const QString& password, const QByteArray& salt, int iterations,
                       Done done)
{
    auto* watcher = new QFutureWatcher<QByteArray>(session);
    QObject::connect(watcher, &QFutureWatcher<QByteArray>::finished, session, [watcher, done] {
        const QByteArray derived = watcher->result();
        watcher->deleteLater();
        done(derived);
    });
    watcher->setFuture(QtConcurrent::run(&Hash_password, password, salt, iterations));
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
        session->Send(QStringLiteral("login_response::%1").arg(login_old_version));
        return;
    }
    const QString email = fields[1];
    const QString password = fields.mid(2).join(QLatin1Char(','));
    // An unknown e-mail is hashed too, so the answer's timing does not tell it apart.
    const std::optional<Account> account = storage_.Account_by_email(email);
    const QByteArray salt = account ? account->password.salt : New_salt();
    const int iterations = account ? account->password.iterations : options_.hash_iterations;
    session->login_pending = true;
    const int key = session->key();
    Hash_off_the_loop(session, password, salt, iterations, [this, key, email](const QByteArray& derived) {
        if (Session* s = Session_by_key(key))
            Answer_login(s, email, derived);
    });
}

void Server::Answer_login(Session* session, const QString& email, const QByteArray& derived)
{
    // Looked up again: the account may have changed while the hash was computed.
    const std::optional<Account> account = storage_.Account_by_email(email);
    const bool accepted = account && Equal_in_constant_time(derived, account->password.hash);
    auto answer = [this, key = session->key(), accepted, account] {
        Session* s = Session_by_key(key);
        if (!s)
            return;
        s->login_pending = false;
        if (accepted) {
            Complete_login(s, *account, QStringLiteral("login_response"));
            return;
        }
        ++s->failed_logins;
        qInfo("session %d: login refused (%d failed)", s->key(), s->failed_logins);
        s->Send(QStringLiteral("login_response::%1").arg(login_refused));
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
        session->Send(QStringLiteral("register_response::%1").arg(login_old_version));
        return;
    }
    auto refuse = [session](const char* reason) {
        qInfo("session %d: registration refused: %s", session->key(), reason);
        session->Send(QStringLiteral("register_response::%1").arg(login_refused));
    };
    // Exactly five fields: a separator inside a name, e-mail or password shows as more.
    if (fields.size() != 5) {
        refuse("wrong number of fields");
        return;
    }
    const QString name = fields[1];
    const QString email = fields[3];
    const QString password = fields[4];
    if (fields[2] != name || !Acceptable_text(name) || !Acceptable_text(email) || !Acceptable_text(password)) {
        refuse("a name, e-mail or password the lobby cannot carry");
        return;
    }
    if (storage_.Email_taken(email)) {
        refuse("e-mail already registered");
        return;
    }
    if (storage_.Name_taken(name)) {
        refuse("name already taken");
        return;
    }
    session->login_pending = true;
    const QByteArray salt = New_salt();
    const int iterations = options_.hash_iterations;
    const int key = session->key();
    Hash_off_the_loop(session, password, salt, iterations,
                      [this, key, name, email, salt, iterations](const QByteArray& derived) {
        Session* s = Session_by_key(key);
        if (!s)
            return;
        s->login_pending = false;
        const int id = storage_.Create_account(name, email, Password_hash{derived, salt, iterations},
                                               starting_rating);
        if (id == 0) {
            qInfo("session %d: registration refused: taken meanwhile", s->key());
            s->Send(QStringLiteral("register_response::%1").arg(login_refused));
            return;
        }
        qInfo("session %d: account %d registered", s->key(), id);
        Complete_login(s, *storage_.Account_by_id(id), QStringLiteral("register_response"));
    });
}

void Server::Complete_login(Session* session, const Account& account, const QString& command)
{
    if (Session* earlier = sessions_by_account_.value(account.id)) {
        earlier->Send(QStringLiteral("message::Your account has logged in from another connection; "
                                     "this connection is logged out."));
        qInfo("session %d: logged out by a new login of its account in session %d", earlier->key(),
              session->key());
        Log_out(earlier);
    }
    session->account_id = account.id;
    session->name = account.name;
    session->rating = account.rating;
    session->failed_logins = 0;
    sessions_by_account_.insert(account.id, session);
    qInfo("session %d: account %d logged in", session->key(), account.id);
    // One-pass arg(): a "%1" inside a name must stay text.
    session->Send(QStringLiteral("%1::%2,%3,%4,%5").arg(command, QString::number(login_accepted),
                      QString::number(account.id), account.name, QString::number(account.rating)));
    // The new session itself asks for the whole list next.
    Send_to_logged_in(QStringLiteral("player_add::") + Player_text(session), session);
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
    Send_to_logged_in(QStringLiteral("player_remove::%1").arg(session->key()), session);
    Leave_games(session);
    sessions_by_account_.remove(session->account_id);
    qInfo("session %d: account %d logged out", session->key(), session->account_id);
    session->account_id = 0;
    session->name.clear();
    session->rating = 0;
}
