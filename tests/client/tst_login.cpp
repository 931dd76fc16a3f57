// Logging in, registering and logging out: what the login dialog's answer sends,
// what happens while not connected, already logged in or in a game in play, the
// remembered login offered once, and the logout with its refusal, its forced form,
// its console line and the emptied lobby tables. The password never reaches a log.
#include <QtTest>

#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

#include "frontend/mainwindow.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"

using lobby_fixture::Messages_of;
using lobby_fixture::Online_widget;
using lobby_fixture::Type_and_accept;

namespace {

const QString already_logged_in = QStringLiteral("You are already logged into the game server.");
const QString finish_first = QStringLiteral("Please finish or resign the rated game you are playing.");

// Puts one row into each of the three lobby tables: the two game records differ in their second
// flag, and game 2's record is longer. The logout rows expect exactly one row per table when the
// logout does not go ahead, and none when it does.
void Fill_lobby(Online_widget& online)
{
    online.area->Add_remove_game(true, true, 1, "300,x,0,1400,2,7,7,Bob,1600");
    online.area->Add_remove_game(true, false, 2, "300,x,0,1400,2,7,7,Bob,1600,9,Cyd,1500");
    online.area->Add_remove_player(true, 3, 7, "3,7,Bob,1600,yes");
}

// Everything written to the standard error stream while `run` runs.
QByteArray Standard_error_of(const std::function<void()>& run)
{
    // Collects output written through descriptor 2, not only through the C stream. Qt's default
    // message output goes there, so it is caught too.
    QTemporaryFile capture;
    // Without a file to capture into, `run` is not called and a marker text is returned instead.
    if (!capture.open())
        return "(no capture file)";
    // Flushing before the switch keeps earlier buffered output out of the capture. The flush after
    // `run` makes sure its own output lands in the file before the descriptor is put back.
    std::fflush(stderr);
    // A duplicate of the real standard error descriptor, kept so it can be restored afterwards.
    const int saved = dup(STDERR_FILENO);
    // From here on, every write to descriptor 2 goes into the temporary file.
    dup2(capture.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    // The original stream is restored before the duplicate is closed. If the order were reversed,
    // standard error would stay pointed at the file.
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Writes through descriptor 2 moved the shared file offset to the end, so it must be rewound
    // before `readAll` can see them.
    capture.seek(0);
    return capture.readAll();
}

// Filled by Collect_log_line while it is the installed Qt message handler; the test that uses it
// clears it first.
QStringList logged_lines;
// The message type and context are ignored and only the formatted text is kept, so messages of
// every level are collected alike.
void Collect_log_line(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged_lines << text;
}

}  // namespace

class TestLogin : public Private_stores_test {
    Q_OBJECT

private slots:

    // Rows map what the dialog holds to the one message expected. An empty player name logs in
    // with "login::1,<email>,<password>". Any other name, even a single blank, registers with the
    // name given twice. Commas and "::" inside the fields are sent unescaped.
    void the_accepted_dialog_sends_login_or_register_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sent");
        QTest::newRow("an empty player name logs in")
            << "" << "ann@example.org" << "pw" << "login::1,ann@example.org,pw";
        QTest::newRow("empty e-mail and password still log in") << "" << "" << "" << "login::1,,";
        QTest::newRow("a single blank registers, the name twice")
            << " " << "ann@example.org" << "pw" << "register::1, , ,ann@example.org,pw";
        QTest::newRow("a player name registers, the name twice")
            << "Ann" << "ann@example.org" << "pw" << "register::1,Ann,Ann,ann@example.org,pw";
        QTest::newRow("texts go out as typed")
            << "" << " a,b::c " << "p w,::" << "login::1, a,b::c ,p w,::";
    }
    void the_accepted_dialog_sends_login_or_register()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, sent);
        Online_widget online;
        QVERIFY(online.Connect());
        // The queued answer types the three fields and accepts. The dialog must run exactly once
        // for it to be used up.
        online.boxes.answers << Type_and_accept(email, password, name);
        online.area->Login_or_register();
        QCOMPARE(online.boxes.dialog_runs, 1);
        QCOMPARE(online.Sent(), QStringList{sent});
        // The accepted e-mail and password are kept on the area itself, not only placed in the
        // message.
        QCOMPARE(online.area->email, email);
        QCOMPARE(online.area->password, password);
        // The answer comes from the server; until then nobody is logged in.
        QVERIFY(!online.area->logged_in);
    }

    // The second answer accepts without typing anything. It only produces the same register
    // message if the dialog still holds "Ann" and the other fields from the first opening.
    void the_player_name_stays_for_the_next_opening()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        online.boxes.answers << Type_and_accept("ann@example.org", "pw", "Ann")
                             << [](LoginRegisterDialog*) { return int(QDialog::Accepted); };
        online.area->Login_or_register();
        online.area->Login_or_register();
        QCOMPARE(online.Sent(), QStringList({"register::1,Ann,Ann,ann@example.org,pw",
                                             "register::1,Ann,Ann,ann@example.org,pw"}));
    }

    // Once the server's register_response arrives, the dialog's player name is cleared and the
    // e-mail and password stay. The next accepted opening is then a login, not a second
    // registration.
    void after_an_accepted_registration_the_dialog_logs_in()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        online.boxes.answers << Type_and_accept("ann@example.org", "pw", "Ann");
        online.area->Login_or_register();
        QCOMPARE(online.Sent(), QStringList{"register::1,Ann,Ann,ann@example.org,pw"});
        online.server.Send("register_response::1,42,Ann,1500");
        // The reply travels through the socket, so logged_in only changes after the event loop
        // runs; QTRY polls for up to 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(online.area->logged_in, 5000);
        const LoginRegisterDialog* dialog = online.area->login_dialog;
        QCOMPARE(dialog->player_name_edit->text(), QString());
        QCOMPARE(dialog->email_edit->text(), QString("ann@example.org"));
        QCOMPARE(dialog->password_edit->text(), QString("pw"));

        // After a logout the dialog, accepted as it shows, logs the account in.
        online.area->Logout();
        // The answer leaves the fields exactly as the registration left them. With the name empty,
        // the result must be a login::1 message and no register:: message.
        online.boxes.answers << [](LoginRegisterDialog*) { return int(QDialog::Accepted); };
        online.area->Login_or_register();
        const QStringList sent = online.Sent();
        QCOMPARE(Messages_of(sent, "register::"), QStringList());
        QCOMPARE(Messages_of(sent, "login::"), QStringList{"login::1,ann@example.org,pw"});
    }

    void play_offline_sends_nothing()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        online.area->email = "old@example.org";
        online.area->password = "old";
        // Typing a new e-mail before rejecting shows that a cancelled dialog's fields are not
        // copied into area->email.
        online.boxes.answers << [](LoginRegisterDialog* dialog) {
            dialog->email_edit->setText("typed@example.org");
            return int(QDialog::Rejected);
        };
        online.area->Login_or_register();
        QCOMPARE(online.boxes.dialog_runs, 1);
        QCOMPARE(online.Sent(), QStringList());
        QVERIFY(online.area->connected);
        QVERIFY(!online.area->logged_in);
        // What a cancelled dialog held is not taken.
        QCOMPARE(online.area->email, QString("old@example.org"));
    }

    void not_connected_the_dialog_follows_the_connection()
    {
        Online_widget online;
        // Aim only points the area at the scripted server; the connection is not yet accepted, so
        // the login request arrives while disconnected.
        QVERIFY(online.server.Aim(*online.area));
        online.boxes.answers << Type_and_accept("ann@example.org", "pw", "");
        online.area->Login_or_register();
        // Nothing now: no dialog, and nothing can be sent.
        QCOMPARE(online.boxes.dialog_runs, 0);
        QVERIFY(!online.area->connected);
        QVERIFY(online.boxes.information.isEmpty());
        // A login while disconnected is expected to start connecting, so the socket must have left
        // UnconnectedState even though no dialog ran.
        QVERIFY2(online.area->socket->state() != QAbstractSocket::UnconnectedState,
                 "the login while not connected started no connection to the server");
        // Accepting the connection is what opens the dialog. The answer queued before the
        // connection existed is then used and sent.
        QVERIFY(online.server.Accept());
        // The connection made opens the dialog, whose answer is sent.
        QTRY_COMPARE_WITH_TIMEOUT(online.boxes.dialog_runs, 1, 5000);
        QVERIFY(online.area->connected);
        QCOMPARE(online.server.Sent(), QStringList{"login::1,ann@example.org,pw"});
    }

    void already_logged_in_shows_the_box_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("no game") << false;
        QTest::newRow("a game in play goes on, unscored") << true;
    }
    void already_logged_in_shows_the_box()
    {
        QFETCH(bool, playing);
        Online_widget online;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*online.area);
        if (playing)
            QVERIFY(game_fixture::Start_game(*online.area, 2, SHAPE_HEX, 200, 3));
        online.area->Login_or_register();
        QCOMPARE(online.boxes.information, QStringList{already_logged_in});
        QCOMPARE(online.boxes.dialog_runs, 0);
        // The server and the opponent play on: so does this screen.
        QCOMPARE(online.area->game_state, playing ? int(GAME_PLAYING) : int(GAME_NONE));
        const QStringList sent = online.Sent();
        QCOMPARE(Messages_of(sent, "login::"), QStringList());
        QCOMPARE(Messages_of(sent, "register::"), QStringList());
        QCOMPARE(Messages_of(sent, "player_score::"), QStringList());
        QVERIFY(online.area->logged_in);
    }

    // When not logged in, the login command ends a game in play before the dialog shows. The
    // answer reads game_state from inside the dialog to see GAME_FINISHED. Clearing the name makes
    // the answer a login.
    void the_login_command_ends_a_game_in_play_first()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        QVERIFY(game_fixture::Start_game(*online.area, 2, SHAPE_HEX, 200, 3));
        int state_in_dialog = -1;
        online.boxes.answers << [&](LoginRegisterDialog* dialog) {
            state_in_dialog = online.area->game_state;
            dialog->player_name_edit->clear();
            return int(QDialog::Accepted);
        };
        online.area->Login_or_register();
        QCOMPARE(state_in_dialog, int(GAME_FINISHED));
        QCOMPARE(Messages_of(online.Sent(), "login::").size(), 1);
    }

    // credentials_valid decides whether the stored e-mail and password replace what the dialog
    // fields last held. In every row the flag is cleared by the first opening.
    void the_remembered_login_is_offered_once_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("accept");
        QTest::newRow("remembered, then cancelled") << true << false;
        QTest::newRow("remembered, then accepted") << true << true;
        QTest::newRow("not remembered: the fields as last used") << false << false;
    }
    void the_remembered_login_is_offered_once()
    {
        QFETCH(bool, valid);
        QFETCH(bool, accept);
        Online_widget online;
        QVERIFY(online.Connect());
        // These field values are what a non-remembered opening must show unchanged.
        online.area->login_dialog->email_edit->setText("last@example.org");
        online.area->login_dialog->password_edit->setText("last");
        online.area->email = "ann@example.org";
        online.area->password = "secret";
        online.area->credentials_valid = valid;
        online.boxes.answers << [accept](LoginRegisterDialog*) {
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        };
        online.area->Login_or_register();
        const QStringList shown = valid ? QStringList{"ann@example.org", "secret"}
                                        : QStringList{"last@example.org", "last"};
        QCOMPARE(online.boxes.dialog_fields, shown);
        QVERIFY(!online.area->credentials_valid);
        QCOMPARE(online.Sent(), accept ? QStringList{"login::1," + shown.join(',')} : QStringList());

        // The next opening offers nothing anew: the fields keep what they held.
        online.area->login_dialog->email_edit->setText("typed@example.org");
        online.area->Login_or_register();
        QCOMPARE(online.boxes.dialog_fields, QStringList({"typed@example.org", shown[1]}));
        QVERIFY(!online.area->credentials_valid);
    }

    void the_remembered_login_of_the_settings_reaches_the_dialog()
    {
        {
            QSettings settings("QB1127", "QB1127");
            settings.clear();
            settings.setValue("email", "ann@example.org");
        }
        // With the e-mail in the settings and the password in stored_passwords, the new window is
        // expected to mark credentials as valid at once and to load the password within 5000 ms.
        stored_passwords.insert("ann@example.org", "secret");
        lobby_fixture::Scripted_server server;
        lobby_fixture::Boxes boxes;
        MainWindow window;
        RenderArea* area = window.render_area;
        boxes.Catch(*area);
        QVERIFY(area->credentials_valid);
        QTRY_COMPARE_WITH_TIMEOUT(area->password, QString("secret"), 5000);
        // Whether or not the connection opened the dialog already (with the fields
        // filled, closed unanswered), the login command shows the remembered values.
        QVERIFY(server.Connect(*area));
        boxes.answers << [](LoginRegisterDialog*) { return int(QDialog::Accepted); };
        area->Login_or_register();
        QCOMPARE(boxes.dialog_fields, QStringList({"ann@example.org", "secret"}));
        QVERIFY(!area->credentials_valid);
        QCOMPARE(Messages_of(server.Sent(), "login::"), QStringList{"login::1,ann@example.org,secret"});
        // Both stores are emptied so later tests start with no remembered login.
        stored_passwords.clear();
        QSettings("QB1127", "QB1127").clear();
    }

    void the_password_never_reaches_a_log()
    {
        const QString secret = QStringLiteral("S3cret-pw");
        Online_widget online;
        // debug_mode is on so that any debug output the widget makes is produced and checked.
        online.area->debug_mode = true;
        QVERIFY(online.Connect());
        logged_lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Collect_log_line);
        // The secret passes through a login, a register, an "already logged in" attempt and a
        // logout. All output during these calls is captured.
        const QByteArray error_stream = Standard_error_of([&] {
            online.boxes.answers << Type_and_accept("ann@example.org", secret, "")
                                 << Type_and_accept("ann@example.org", secret, "Ann");
            // The first answer has an empty name and logs in. The second has a name and registers.
            // The third call finds the area logged in, so no dialog runs and no answer is used.
            online.area->Login_or_register();
            online.area->Login_or_register();
            lobby_fixture::Log_in_as_ann(*online.area);
            online.area->Login_or_register();
            online.area->Logout();
        });
        qInstallMessageHandler(previous);
        // Exactly one login message, from the first answer. The check proves the secret was really
        // sent, so its absence from the logs means something.
        QCOMPARE(Messages_of(online.Sent(), "login::").size(), 1);
        // Three outputs are checked: raw standard error, Qt log messages, and the visible console.
        QVERIFY(!error_stream.contains(secret.toUtf8()));
        QVERIFY(!logged_lines.join('\n').contains(secret));
        QVERIFY(!online.console.toPlainText().contains(secret));
    }

    // The logout goes ahead only when logged in and either no game is in play or the logout is
    // forced. When not logged in, even a forced logout does nothing.
    void logout_data()
    {
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("goes_ahead");
        QTest::newRow("logged in, no game") << true << int(GAME_NONE) << false << true;
        QTest::newRow("logged in, observing") << true << int(GAME_OBSERVING) << false << true;
        QTest::newRow("logged in, after a finished game") << true << int(GAME_FINISHED) << false << true;
        QTest::newRow("during a game in play: refused") << true << int(GAME_PLAYING) << false << false;
        QTest::newRow("forced during a game in play") << true << int(GAME_PLAYING) << true << true;
        QTest::newRow("not logged in: nothing") << false << int(GAME_NONE) << false << false;
        QTest::newRow("not logged in, forced: nothing") << false << int(GAME_PLAYING) << true << false;
    }
    void logout()
    {
        QFETCH(bool, logged_in);
        QFETCH(int, state);
        QFETCH(bool, forced);
        QFETCH(bool, goes_ahead);
        Online_widget online;
        QVERIFY(online.Connect());
        if (logged_in)
            lobby_fixture::Log_in_as_ann(*online.area);
        // The state is set directly, without playing a game, so each row tests only Logout's own
        // check of game_state.
        online.area->game_state = state;
        Fill_lobby(online);
        // disconnecting marks the forced logout. It is reset right after the call so that only
        // this Logout sees it.
        online.area->disconnecting = forced;
        online.area->Logout();
        online.area->disconnecting = false;

        QCOMPARE(online.Sent(), goes_ahead ? QStringList{"logout::"} : QStringList());
        // The "finish first" box appears only when logged in; logging out while not logged in is
        // silent.
        const bool refused = logged_in && !goes_ahead;
        QCOMPARE(online.boxes.information, refused ? QStringList{finish_first} : QStringList());
        QCOMPARE(online.area->logged_in, logged_in && !goes_ahead);
        QCOMPARE(online.console.toPlainText().contains("Player Ann logged out."), goes_ahead);
        // Logout leaves game_state untouched, even when forced during a game in play.
        QCOMPARE(online.area->game_state, state);
        // The tables go with the login; the headers stay.
        const int rows = goes_ahead ? 0 : 1;
        QCOMPARE(online.sought_games.rowCount(), rows);
        QCOMPARE(online.active_games.rowCount(), rows);
        QCOMPARE(online.players.rowCount(), rows);
        QCOMPARE(online.area->sought_game_texts.size(), rows);
        QCOMPARE(online.area->active_game_rows.size(), rows);
        QCOMPARE(online.area->player_texts.size(), rows);
        QCOMPARE(online.sought_games.headerData(0, Qt::Horizontal).toString(), QString("Time Limit"));
        // The identity and the connection stay.
        if (logged_in)
            QCOMPARE(online.area->player_name, QString("Ann"));
        QVERIFY(online.area->connected);
    }

    // connected is cleared directly so Logout sees a disconnected area. It is set back afterwards
    // so the rest of the test sees the real state.
    void logout_while_not_connected_does_nothing()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*online.area);
        online.area->connected = false;
        online.area->Logout();
        online.area->connected = true;
        QCOMPARE(online.Sent(), QStringList());
        QVERIFY(online.area->logged_in);
        QVERIFY(online.boxes.information.isEmpty());
    }

    // The console line takes the name current at logout time, not the one from the login reply.
    void the_logout_line_names_the_player_who_logged_out()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*online.area);
        online.area->player_name = "Bob the Second";
        online.area->Logout();
        QVERIFY(online.Console_lines().contains("Player Bob the Second logged out."));
    }

    // A forced logout must not leave anything behind. After logging in again, a plain logout
    // during play is refused with the box, nothing is sent, and the player stays logged in.
    void after_a_forced_logout_a_user_logout_in_a_game_is_refused_again()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*online.area);
        online.area->game_state = GAME_PLAYING;
        online.area->disconnecting = true;
        online.area->Logout();
        online.area->disconnecting = false;
        QCOMPARE(online.Sent(), QStringList{"logout::"});

        lobby_fixture::Log_in_as_ann(*online.area);
        online.area->Logout();
        QCOMPARE(online.boxes.information, QStringList{finish_first});
        QCOMPARE(online.Sent(), QStringList());
        QVERIFY(online.area->logged_in);
    }

    // Disconnecting during a game in play logs out as a forced logout would: no refusal box and
    // emptied tables. The disconnecting flag must be clear afterwards.
    void a_disconnection_logs_out_during_a_game_in_play()
    {
        Online_widget online;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*online.area);
        online.area->game_state = GAME_PLAYING;
        Fill_lobby(online);
        online.area->Disconnect_from_server();
        QVERIFY2(!online.area->connected, "the disconnection left the widget connected");
        // The logout frame reaches the scripted server asynchronously, so the collector's frames
        // are polled for up to 5000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(online.server.collector.Frames().contains("logout::"), 5000);
        QVERIFY(!online.area->logged_in);
        QVERIFY(!online.area->disconnecting);
        QVERIFY(online.boxes.information.isEmpty());
        QVERIFY(online.Console_lines().contains("Player Ann logged out."));
        QCOMPARE(online.sought_games.rowCount() + online.active_games.rowCount()
                     + online.players.rowCount(), 0);
    }
};

QUORBEL_TEST_MAIN(TestLogin)
#include "tst_login.moc"
