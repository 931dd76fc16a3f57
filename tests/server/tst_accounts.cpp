// Accounts at the real server: registration rules and the reasons given, login
// answers, the delay after failed logins, a second login of the same account, the
// cost of a login whatever its e-mail, and a database the server cannot write.
#include <QtTest>

#include <unistd.h>

#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"

namespace {

// The CPU time (user and system) a process has used so far, from /proc; -1 when
// it cannot be read.
qint64 Cpu_ms_of(qint64 pid)
{
    // The process id comes from the caller, so the result is only as current as the moment of
    // reading; a process that has already ended has no stat file and gives -1.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name may itself hold spaces or parentheses, so the fields are counted from the
    // last ')' and not from the start of the text.
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses: state first,
    // then user time and system time at positions 11 and 12, in clock ticks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Indices 11 and 12 must both exist; a shorter or damaged stat line gives -1 rather than
    // reading past the list.
    if (fields.size() < 13)
        return -1;
    // Ticks are multiplied before dividing so that short times keep their precision: 37 user plus
    // 13 system ticks at 100 ticks a second gives 50 * 1000 / 100 = 500 ms.
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / sysconf(_SC_CLK_TCK);
}

}  // namespace

class Accounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One server serves every test function, so accounts, failed logins and the log build up
        // across tests in the order they run.
        QVERIFY(server_.Start());
        Protocol_client first;
        QVERIFY(first.Connect(server_.Port()));
        // Field 0 of the register answer is the status, "1" for accepted; the account "taken" is
        // what the name and e-mail duplicate rows below collide with.
        QCOMPARE(first.Register(QStringLiteral("taken"), QStringLiteral("taken@example.org"),
                                QStringLiteral("secret-1"))[0], QStringLiteral("1"));
        Protocol_client accented;
        QVERIFY(accented.Connect(server_.Port()));
        // The accented name is registered here so that a row below can try the same name in other
        // case with letters beyond ASCII.
        QCOMPARE(accented.Register(QStringLiteral("\u00c9mile"), QStringLiteral("emile@example.org"),
                                   QStringLiteral("secret-3"))[0], QStringLiteral("1"));
    }
    // Stop returns -1 for a server that had to be killed or that crashed, so this fails unless the
    // shared server ended by itself with code 0 after every test.
    void cleanupTestCase() { QCOMPARE(server_.Stop(), 0); }

    void register_checks_the_fields_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("status");
        // A refusal for any reason but a registered e-mail tells the reason first.
        QTest::addColumn<bool>("reason_given");
        // 65 characters is one more than the 64 of the accepted row below, so the two rows bracket
        // the length limit.
        const QString long_text(65, QLatin1Char('n'));
        // Builds a request whose fields are version 1, the same name twice, the e-mail and the
        // password "pw", so only the name varies between rows.
        const auto named = [](const QString& name, const char* email) {
            // The two-argument arg replaces both markers in one pass, so a name that itself held
            // "%2" would not be replaced a second time.
            return QStringLiteral("1,%1,%1,%2,pw").arg(name, QLatin1String(email));
        };
        // Status 1 is accepted, 0 refused and -1 an old protocol version; a refusal over a
        // registered e-mail gives no reason message.
        QTest::newRow("accepted") << "1,ann,ann,ann@example.org,pw" << 1 << false;
        QTest::newRow("e-mail taken") << "1,other,other,taken@example.org,pw" << 0 << false;
        QTest::newRow("e-mail taken in other case") << "1,other,other,TAKEN@example.org,pw" << 0 << false;
        QTest::newRow("name taken") << "1,taken,taken,new@example.org,pw" << 0 << true;
        QTest::newRow("name taken in other case") << "1,TaKeN,TaKeN,new@example.org,pw" << 0 << true;
        QTest::newRow("accented name taken in other case")
            << named(QStringLiteral("\u00e9MILE"), "emile2@example.org") << 0 << true;
        // Two extra commas give the request more fields than a registration has, and that is
        // refused with a reason.
        QTest::newRow("comma splits a field") << "1,a,b,a,b,c@example.org,pw" << 0 << true;
        QTest::newRow("colon in name") << "1,a:b,a:b,colon@example.org,pw" << 0 << true;
        QTest::newRow("equals in e-mail") << "1,eq,eq,e=q@example.org,pw" << 0 << true;
        QTest::newRow("less-than in password") << "1,lt,lt,lt@example.org,p<w" << 0 << true;
        QTest::newRow("greater-than in name") << "1,g>t,g>t,gt@example.org,pw" << 0 << true;
        QTest::newRow("control character") << "1,tab\tname,tab\tname,tab@example.org,pw" << 0 << true;
        QTest::newRow("empty password") << "1,nopw,nopw,nopw@example.org," << 0 << true;
        QTest::newRow("empty name") << "1,,,noname@example.org,pw" << 0 << true;
        QTest::newRow("name too long") << QStringLiteral("1,%1,%1,long@example.org,pw").arg(long_text) << 0 << true;
        QTest::newRow("64 characters are fine")
            << QStringLiteral("1,%1,%1,fine@example.org,pw").arg(QString(64, QLatin1Char('m'))) << 1 << false;
        QTest::newRow("names differ") << "1,one,two,differ@example.org,pw" << 0 << true;
        // Version 0 is answered with -1 and no reason message.
        QTest::newRow("old version") << "0,old,old,old@example.org,pw" << -1 << false;
        // Sent raw, "%1%2" reaches the server unchanged and must be stored as an ordinary name.
        QTest::newRow("percent signs stay text") << "1,%1%2,%1%2,pct@example.org,pw" << 1 << false;
        // The text "pw::x" holds a second "::" after the one Send puts after "register", and such
        // a request is refused with a reason.
        QTest::newRow("password with a second separator") << "1,sep,sep,sep@example.org,pw::x" << 0 << true;
        // Names that could pass for another player's.
        QTest::newRow("blank name") << named(QStringLiteral("   "), "blank@example.org") << 0 << true;
        QTest::newRow("leading blank") << named(QStringLiteral(" lead"), "lead@example.org") << 0 << true;
        QTest::newRow("trailing blank") << named(QStringLiteral("trail "), "trail@example.org") << 0 << true;
        QTest::newRow("trailing no-break space")
            << named(QStringLiteral("nbsp\u00a0"), "nbsp@example.org") << 0 << true;
        QTest::newRow("zero-width space") << named(QStringLiteral("ze\u200bro"), "zero@example.org") << 0 << true;
        QTest::newRow("zero-width joiner") << named(QStringLiteral("jo\u200din"), "join@example.org") << 0 << true;
        QTest::newRow("bidi override") << named(QStringLiteral("\u202ebidi"), "bidi@example.org") << 0 << true;
        QTest::newRow("bidi isolate") << named(QStringLiteral("iso\u2066late"), "iso@example.org") << 0 << true;
        QTest::newRow("line separator") << named(QStringLiteral("li\u2028ne"), "line@example.org") << 0 << true;
        // A single high surrogate with no low one after it is not valid UTF-16 and must be
        // refused.
        QTest::newRow("lone high surrogate")
            << named(QStringLiteral("lone") + QChar(0xd800), "lone@example.org") << 0 << true;
        QTest::newRow("lone low surrogate")
            << named(QChar(0xdc00) + QStringLiteral("low"), "low@example.org") << 0 << true;
        QTest::newRow("replacement character")
            << named(QStringLiteral("bro\ufffdken"), "broken@example.org") << 0 << true;
        QTest::newRow("blank inside is fine") << named(QStringLiteral("Ann Lee"), "annlee@example.org") << 1 << false;
        QTest::newRow("letters beyond ASCII are fine")
            << named(QStringLiteral("Z\u00fcrich\u00df"), "zurich@example.org") << 1 << false;
        // U+1F31F takes two UTF-16 code units, and a correctly paired surrogate must be accepted.
        QTest::newRow("a pair of surrogates is fine")
            << named(QStringLiteral("star\U0001f31f"), "star@example.org") << 1 << false;
    }
    void register_checks_the_fields()
    {
        QFETCH(QString, request);
        QFETCH(int, status);
        QFETCH(bool, reason_given);
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        // The request is sent as raw text rather than through Register, so malformed field lists
        // reach the server unchanged.
        client.Send(QStringLiteral("register::") + request);
        // QTRY_VERIFY keeps the event loop running and polls until the answer arrives or the
        // macro's timeout runs out.
        QTRY_VERIFY(client.Has(QStringLiteral("register_response")));
        const int reason_at = Position(client, QStringLiteral("message"));
        QCOMPARE(reason_at >= 0, reason_given);
        // When no reason was sent, reason_at is -1 and this passes trivially; when one was sent,
        // it must come before the answer.
        QVERIFY(reason_at < Position(client, QStringLiteral("register_response")));
        const QStringList answer = protocol::Fields(client.Take(QStringLiteral("register_response")));
        QCOMPARE(answer[0].toInt(), status);
        if (status == 1) {
            // Field 1 of the request is the first copy of the name, and an accepted answer echoes
            // it in field 2.
            const QStringList fields = protocol::Fields(request);
            QCOMPARE(answer.size(), 4);
            QCOMPARE(answer[2], fields[1]);
            QCOMPARE(answer[3], QStringLiteral("1600"));  // the seek dialog's default minimum rank
        } else {
            // A refusal carries the status alone; any reason travels in the separate message.
            QCOMPARE(answer.size(), 1);
        }
        if (reason_given)
            QVERIFY(client.Take(QStringLiteral("message")).startsWith(QStringLiteral("Registration refused: ")));
    }

    void login_answers_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << "taken@example.org" << "secret-1" << 1 << 1;
        // Only the e-mail is compared without regard to case; the next row shows that the password
        // is not.
        QTest::newRow("e-mail in other case") << "Taken@Example.org" << "secret-1" << 1 << 1;
        QTest::newRow("wrong password") << "taken@example.org" << "secret-2" << 1 << 0;
        QTest::newRow("password in other case") << "taken@example.org" << "SECRET-1" << 1 << 0;
        QTest::newRow("unknown e-mail") << "nobody@example.org" << "secret-1" << 1 << 0;
        // The text after a second "::" is not read, so what is left is not the password sent.
        QTest::newRow("password with a second separator") << "taken@example.org" << "secret-1::more" << 1 << 0;
        QTest::newRow("old version") << "taken@example.org" << "secret-1" << 0 << -1;
    }
    void login_answers()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, version);
        QFETCH(int, status);
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        // The version is the first field of the login request, so row "old version" sends 0 and
        // must get -1.
        const QStringList answer = client.Login(email, password, version);
        QCOMPARE(answer[0].toInt(), status);
        if (status == 1) {
            QCOMPARE(answer.size(), 4);
            // Whatever case the e-mail was typed in, the answer names the account registered in
            // initTestCase.
            QCOMPARE(answer[2], QStringLiteral("taken"));
            QVERIFY(answer[1].toInt() > 0);
        }
    }

    void requests_before_login_are_ignored()
    {
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        // Both requests come before any login, so the server must neither list the players nor add
        // the seek to the lobby.
        client.Send(QStringLiteral("players::"));
        client.Send(QStringLiteral("seek_game::60,Hex,0,,2"));
        // The login's answer comes after anything the earlier requests could cause.
        QCOMPARE(client.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));
        // This is checked only after the login answer, so any reply to the earlier requests would
        // already have arrived.
        QVERIFY(!client.Has(QStringLiteral("players")));
        QVERIFY(!client.Has(QStringLiteral("sought_game_add")));
        QVERIFY(client.Sync());
    }

    void answers_slow_down_after_five_failed_logins()
    {
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        // Five wrong passwords in a row on one connection trigger the delay that the next request
        // checks.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(client.Login(QStringLiteral("taken@example.org"), QStringLiteral("wrong"))[0], QStringLiteral("0"));
        // The sixth login is sent raw with the right password so that the wait for its answer can
        // be timed below.
        client.Send(QStringLiteral("login::1,taken@example.org,secret-1"));
        // No answer may come within the first second, even though the password is right.
        QVERIFY(!client.Next(QStringLiteral("login_response"), nullptr, 1000));
        QString answer;
        // The delay only holds the answer back: within ten more seconds it comes, and it is a
        // success.
        QVERIFY(client.Next(QStringLiteral("login_response"), &answer, 10000));
        QCOMPARE(protocol::Fields(answer)[0], QStringLiteral("1"));
    }

    void a_second_login_ends_the_first_session()
    {
        Protocol_client watcher, first, second;
        // The watcher is logged in first so that it sees the player_add and player_remove rows
        // that the two logins of "taken" cause.
        QVERIFY(watcher.Register_and_login(QStringLiteral("watcher"), server_.Port()));
        QVERIFY(first.Connect(server_.Port()));
        QVERIFY(second.Connect(server_.Port()));
        QCOMPARE(first.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));
        // Field 0 of this row is what the later player_remove must carry to take the first session
        // out of the lobby.
        const QString first_row = watcher.Take(QStringLiteral("player_add"));
        QVERIFY(!first_row.isEmpty());
        QCOMPARE(second.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));

        // The first session is told by a message that it was ended before its connection closes.
        QVERIFY(first.Next(QStringLiteral("message")));
        QCOMPARE(watcher.Take(QStringLiteral("player_remove")), protocol::Fields(first_row)[0]);
        const QStringList second_row = protocol::Fields(watcher.Take(QStringLiteral("player_add")));
        // Field 2 of the new lobby row is the account name, which shows that the second session
        // has replaced the first.
        QCOMPARE(second_row.value(2), QStringLiteral("taken"));
        // The first connection is closed after its message, so its client is not left
        // logged out in a window that looks logged in.
        QVERIFY(first.Wait_disconnected());
        QVERIFY(second.Sync());
    }

    void a_second_login_during_a_game_carries_the_rating_stored_after_its_forfeit()
    {
        Protocol_client opponent, first, second;
        QVERIFY(opponent.Register_and_login(QStringLiteral("opponent"), server_.Port()));
        QVERIFY(first.Connect(server_.Port()));
        QCOMPARE(first.Register(QStringLiteral("forfeiter"), QStringLiteral("forfeiter@example.org"),
                                QStringLiteral("secret-f"))[0], QStringLiteral("1"));
        // The first session is put into a game with the opponent, so that the second login has to
        // forfeit it.
        QVERIFY(Start_game({&first, &opponent}) > 0);
        QVERIFY(second.Connect(server_.Port()));
        const QStringList answer = second.Login(QStringLiteral("forfeiter@example.org"), QStringLiteral("secret-f"));
        // The first session's game was forfeited and its loss stored before the answer.
        QVERIFY(first.Next(QStringLiteral("message")));
        QVERIFY(first.Wait_disconnected());
        // The opponent's game_over has five fields, and field 4 is read here as the opponent's
        // rating after the forfeit.
        const QStringList over = protocol::Fields(opponent.Take(QStringLiteral("game_over")));
        QCOMPARE(over.size(), 5);
        // Both accounts are new and start at 1600, and the loser is taken to lose what the winner
        // gains: a winner at 1616 gives 1600 - 16 = 1584.
        const int loser_rating = 1600 - (over[4].toInt() - 1600);
        QVERIFY(loser_rating < 1600);
        QCOMPARE(answer.value(0), QStringLiteral("1"));
        // Field 3 of the login answer is the rating, and it must already be the value after the
        // loss, not 1600.
        QCOMPARE(answer.value(3).toInt(), loser_rating);
        // The lobby shows the same rating.
        QVERIFY(second.Sync());
        second.Send(QStringLiteral("players::"));
        QVERIFY(second.Next(QStringLiteral("players_begin")));
        const QString players = second.Take(QStringLiteral("players"));
        // The lobby row must show the name followed by that same rating, for example
        // ",forfeiter,1584,".
        QVERIFY2(players.contains(QStringLiteral(",forfeiter,%1,").arg(loser_rating)), qPrintable(players));
    }

    void the_log_holds_no_names_or_passwords()
    {
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        QCOMPARE(client.Register(QStringLiteral("Zebedee"), QStringLiteral("zeb@example.org"),
                                 QStringLiteral("hunter2-pass"))[0], QStringLiteral("1"));
        Protocol_client wrong;
        QVERIFY(wrong.Connect(server_.Port()));
        QCOMPARE(wrong.Login(QStringLiteral("zeb@example.org"), QStringLiteral("wrong-pass-77"))[0], QStringLiteral("0"));
        QVERIFY(client.Sync());
        const QByteArray log = server_.Log();
        // The log must show the registration, so that the search for secrets below is not passing
        // on an empty log.
        QVERIFY(log.contains("registered"));
        // "secret-1" and "taken@" come from initTestCase and earlier tests; the shared server's
        // log holds everything written since it started.
        for (const char* secret : {"Zebedee", "zeb@example.org", "hunter2-pass", "wrong-pass-77", "secret-1", "taken@"})
            QVERIFY2(!log.contains(secret), secret);
    }

    void a_client_error_report_is_stored_without_an_answer()
    {
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        QCOMPARE(client.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));
        QVERIFY(client.Sync());
        // Earlier messages are dropped so that the count below covers only what follows the error
        // report.
        client.Clear();
        // The exception text holds a marker word, and the check on the log below shows that the
        // report's content is stored but never logged.
        client.Send(QStringLiteral("client_error::platform=ios,time=Mon Jan 1 10:00:00 2026,player=0,"
                                   "game=none,exception=bad_alloc in secret-place"));
        // Stored before the next request is answered, and answered with nothing.
        QVERIFY(client.Sync());
        // Sync's round trip is answered, and nothing else must have come, so the report itself
        // gets no reply.
        QCOMPARE(client.Received().size(), 0);
        const QByteArray log = server_.Log();
        QVERIFY(log.contains("client error report stored"));
        QVERIFY(!log.contains("secret-place"));
    }

    void a_login_costs_the_same_whatever_its_email_data()
    {
        QTest::addColumn<int>("stored_iterations");
        QTest::addColumn<int>("configured_iterations");
        // Each row registers under one iteration count and then logs in under the other, a
        // hundredfold apart either way.
        QTest::newRow("the count raised since the account was made") << 1000 << 100000;
        QTest::newRow("the count lowered since the account was made") << 100000 << 1000;
    }
    void a_login_costs_the_same_whatever_its_email()
    {
        QFETCH(int, stored_iterations);
        QFETCH(int, configured_iterations);
        // A separate directory and server keep this test's account and iteration counts away from
        // the shared server, and let the database outlive a restart.
        QTemporaryDir directory;
        const QString database = directory.filePath(QStringLiteral("cost.db"));
        Server_process server;
        // The registration stores a password hash made with stored_iterations.
        QVERIFY(server.Start({QStringLiteral("--hash-iterations"), QString::number(stored_iterations)}, database));
        {
            Protocol_client client;
            QVERIFY(client.Connect(server.Port()));
            QCOMPARE(client.Register(QStringLiteral("cost"), QStringLiteral("cost@example.org"),
                                     QStringLiteral("right"))[0], QStringLiteral("1"));
        }
        QCOMPARE(server.Stop(), 0);
        // The restart reads the same file but is configured with the other count, so the known
        // account and the unknown e-mail may be hashed with different counts.
        QVERIFY(server.Start({QStringLiteral("--hash-iterations"), QString::number(configured_iterations)}, database));
        // Hashing is the server's CPU work, so its CPU time per login shows the cost
        // whatever else the machine is doing (wall time does not, under load). The
        // costs differ a hundredfold when they differ at all.
        const qint64 pid = server.Pid();
        // Four failed logins on fresh connections are timed by the server's own CPU use; a
        // connection that fails or a login that is not refused gives -1.
        auto cpu_ms = [pid](const QString& email, quint16 port) {
            const qint64 before = Cpu_ms_of(pid);
            for (int i = 0; i < 4; ++i) {
                Protocol_client client;
                if (!client.Connect(port) || client.Login(email, QStringLiteral("wrong")).value(0) != QLatin1String("0"))
                    return qint64(-1);
            }
            const qint64 after = Cpu_ms_of(pid);
            // Either reading failing gives -1, which the check below treats as a failure instead
            // of a wrong difference.
            return before < 0 || after < 0 ? qint64(-1) : after - before;
        };
        const qint64 wrong_password_ms = cpu_ms(QStringLiteral("cost@example.org"), server.Port());
        const qint64 unknown_email_ms = cpu_ms(QStringLiteral("nobody@example.org"), server.Port());
        QVERIFY(wrong_password_ms >= 0 && unknown_email_ms >= 0);
        qInfo("server CPU for 4 logins: wrong password %lld ms, unknown e-mail %lld ms", wrong_password_ms,
              unknown_email_ms);
        // The two costs must lie within a factor of 4 of each other; a hundredfold gap fails, for
        // example 40 ms against 4000 ms, since 40 * 4 = 160.
        QVERIFY(wrong_password_ms * 4 >= unknown_email_ms);
        QVERIFY(unknown_email_ms * 4 >= wrong_password_ms);
        QCOMPARE(server.Stop(), 0);
    }

    void a_database_it_cannot_write_stops_the_start()
    {
        QTemporaryDir directory;
        const QString database = directory.filePath(QStringLiteral("locked.db"));
        Server_process server;
        // The first start creates the database file that the second start is then given read-only.
        QVERIFY(server.Start({}, database));
        QCOMPARE(server.Stop(), 0);
        // The owner of a file may write it whatever its mode, so root needs the
        // immutable flag to see what any other operator sees with a read-only file.
        const bool root = ::geteuid() == 0;
        if (root) {
            // chattr fails where the file system has no immutable flag, and then the test is
            // skipped rather than failed.
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), database}) != 0)
                QSKIP("running as root where the file system has no immutable flag");
        } else {
            // The write permissions are removed for every class, so the server running as this
            // user cannot write the file.
            QVERIFY(QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        const bool started = server.Start({}, database);
        // Stop is called before any check, so a server that started anyway is still ended.
        const int code = server.Stop();
        if (root)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), database});
        QVERIFY(!started);
        // A positive code means the server exited by itself with an error; Stop's -1 would mean it
        // had to be killed.
        QVERIFY(code > 0);
        // Start cleared the log, and Stop keeps what was read, so this holds only the second run's
        // standard error, which must be a single line.
        const QList<QByteArray> lines = server.Log().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains("not writable"), lines[0].constData());
    }

private:
    // Where the first message of this command stands among those received, -1 if none.
    static int Position(Protocol_client& client, const QString& command)
    {
        // Messages are searched in the order received, and the first match is the one whose
        // position counts.
        for (int i = 0; i < client.Received().size(); ++i)
            if (protocol::Split_message(client.Received()[i]).command == command)
                return i;
        return -1;
    }

    // Started in initTestCase and stopped in cleanupTestCase, this server is shared by every test
    // function except those that start their own.
    Server_process server_;
};

// The GUI-less main still runs an event loop, which QTRY_VERIFY and the waits of the client and
// the process need.
QTEST_GUILESS_MAIN(Accounts)
#include "tst_accounts.moc"
