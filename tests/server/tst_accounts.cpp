// Accounts at the real server: registration rules, login answers, the delay after
// failed logins, and a second login of the same account.
#include <QtTest>

#include "protocol_client.h"
#include "server_process.h"

class Accounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(server_.Start());
        Protocol_client first;
        QVERIFY(first.Connect(server_.Port()));
        QCOMPARE(first.Register(QStringLiteral("taken"), QStringLiteral("taken@example.org"),
                                QStringLiteral("secret-1"))[0], QStringLiteral("1"));
    }
    void cleanupTestCase() { QCOMPARE(server_.Stop(), 0); }

    void register_checks_the_fields_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("status");
        const QString long_text(65, QLatin1Char('n'));
        QTest::newRow("accepted") << "1,ann,ann,ann@example.org,pw" << 1;
        QTest::newRow("e-mail taken") << "1,other,other,taken@example.org,pw" << 0;
        QTest::newRow("e-mail taken in other case") << "1,other,other,TAKEN@example.org,pw" << 0;
        QTest::newRow("name taken") << "1,taken,taken,new@example.org,pw" << 0;
        QTest::newRow("comma splits a field") << "1,a,b,a,b,c@example.org,pw" << 0;
        QTest::newRow("colon in name") << "1,a:b,a:b,colon@example.org,pw" << 0;
        QTest::newRow("equals in e-mail") << "1,eq,eq,e=q@example.org,pw" << 0;
        QTest::newRow("less-than in password") << "1,lt,lt,lt@example.org,p<w" << 0;
        QTest::newRow("greater-than in name") << "1,g>t,g>t,gt@example.org,pw" << 0;
        QTest::newRow("control character") << "1,tab\tname,tab\tname,tab@example.org,pw" << 0;
        QTest::newRow("empty password") << "1,nopw,nopw,nopw@example.org," << 0;
        QTest::newRow("empty name") << "1,,,noname@example.org,pw" << 0;
        QTest::newRow("name too long") << QStringLiteral("1,%1,%1,long@example.org,pw").arg(long_text) << 0;
        QTest::newRow("64 characters are fine")
            << QStringLiteral("1,%1,%1,fine@example.org,pw").arg(QString(64, QLatin1Char('m'))) << 1;
        QTest::newRow("names differ") << "1,one,two,differ@example.org,pw" << 0;
        QTest::newRow("old version") << "0,old,old,old@example.org,pw" << -1;
        QTest::newRow("percent signs stay text") << "1,%1%2,%1%2,pct@example.org,pw" << 1;
    }
    void register_checks_the_fields()
    {
        QFETCH(QString, request);
        QFETCH(int, status);
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        client.Send(QStringLiteral("register::") + request);
        const QStringList answer = protocol::Fields(client.Take(QStringLiteral("register_response")));
        QCOMPARE(answer[0].toInt(), status);
        if (status == 1) {
            const QStringList fields = protocol::Fields(request);
            QCOMPARE(answer.size(), 4);
            QCOMPARE(answer[2], fields[1]);
            QCOMPARE(answer[3], QStringLiteral("1500"));
        } else {
            QCOMPARE(answer.size(), 1);
        }
    }

    void login_answers_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << "taken@example.org" << "secret-1" << 1 << 1;
        QTest::newRow("e-mail in other case") << "Taken@Example.org" << "secret-1" << 1 << 1;
        QTest::newRow("wrong password") << "taken@example.org" << "secret-2" << 1 << 0;
        QTest::newRow("password in other case") << "taken@example.org" << "SECRET-1" << 1 << 0;
        QTest::newRow("unknown e-mail") << "nobody@example.org" << "secret-1" << 1 << 0;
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
        const QStringList answer = client.Login(email, password, version);
        QCOMPARE(answer[0].toInt(), status);
        if (status == 1) {
            QCOMPARE(answer.size(), 4);
            QCOMPARE(answer[2], QStringLiteral("taken"));
            QVERIFY(answer[1].toInt() > 0);
        }
    }

    void requests_before_login_are_ignored()
    {
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        client.Send(QStringLiteral("players::"));
        client.Send(QStringLiteral("seek_game::60,Hex,0,,2"));
        // The login's answer comes after anything the earlier requests could cause.
        QCOMPARE(client.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));
        QVERIFY(!client.Has(QStringLiteral("players")));
        QVERIFY(!client.Has(QStringLiteral("sought_game_add")));
        QVERIFY(client.Sync());
    }

    void answers_slow_down_after_five_failed_logins()
    {
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(client.Login(QStringLiteral("taken@example.org"), QStringLiteral("wrong"))[0], QStringLiteral("0"));
        client.Send(QStringLiteral("login::1,taken@example.org,secret-1"));
        QVERIFY(!client.Next(QStringLiteral("login_response"), nullptr, 1000));
        QString answer;
        QVERIFY(client.Next(QStringLiteral("login_response"), &answer, 10000));
        QCOMPARE(protocol::Fields(answer)[0], QStringLiteral("1"));
    }

    void a_second_login_ends_the_first_session()
    {
        Protocol_client watcher, first, second;
        QVERIFY(watcher.Register_and_login(QStringLiteral("watcher"), server_.Port()));
        QVERIFY(first.Connect(server_.Port()));
        QVERIFY(second.Connect(server_.Port()));
        QCOMPARE(first.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));
        const QString first_row = watcher.Take(QStringLiteral("player_add"));
        QVERIFY(!first_row.isEmpty());
        QCOMPARE(second.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));

        QVERIFY(first.Next(QStringLiteral("message")));
        QCOMPARE(watcher.Take(QStringLiteral("player_remove")), protocol::Fields(first_row)[0]);
        const QStringList second_row = protocol::Fields(watcher.Take(QStringLiteral("player_add")));
        QCOMPARE(second_row.value(2), QStringLiteral("taken"));
        // The first connection stays open but is no longer logged in.
        first.Send(QStringLiteral("players::"));
        QVERIFY(second.Sync());
        QVERIFY(!first.Next(QStringLiteral("players_begin"), nullptr, 300));
        QVERIFY(first.Socket().state() == QAbstractSocket::ConnectedState);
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
        QVERIFY(log.contains("registered"));
        for (const char* secret : {"Zebedee", "zeb@example.org", "hunter2-pass", "wrong-pass-77", "secret-1", "taken@"})
            QVERIFY2(!log.contains(secret), secret);
    }

    void a_client_error_report_is_stored_without_an_answer()
    {
        Protocol_client client;
        QVERIFY(client.Connect(server_.Port()));
        QCOMPARE(client.Login(QStringLiteral("taken@example.org"), QStringLiteral("secret-1"))[0], QStringLiteral("1"));
        QVERIFY(client.Sync());
        client.Clear();
        client.Send(QStringLiteral("client_error::platform=ios,time=Mon Jan 1 10:00:00 2026,player=0,"
                                   "game=none,exception=bad_alloc in secret-place"));
        // Stored before the next request is answered, and answered with nothing.
        QVERIFY(client.Sync());
        QCOMPARE(client.Received().size(), 0);
        const QByteArray log = server_.Log();
        QVERIFY(log.contains("client error report stored"));
        QVERIFY(!log.contains("secret-place"));
    }

private:
    Server_process server_;
};

QTEST_GUILESS_MAIN(Accounts)
#include "tst_accounts.moc"
