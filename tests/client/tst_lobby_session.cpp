// A user's whole lobby session against a scripted game server, through the shown
// main window: log in through the dialog, see the three tables the server lists,
// join a sought game and observe an active one by clicks, chat, read a player's
// statistics and log out. The server's messages reach the widget through its
// socket, as in the program.
#include <QtTest>

#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include "frontend/mainwindow.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"

class TestLobbySession : public Private_stores_test {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The boards file of the program, so that the server's board numbers name boards.
        QVERIFY(QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR)));
    }

    void a_whole_lobby_session()
    {
        lobby_fixture::Online_window online;
        lobby_fixture::Scripted_server& server = online.server;
        MainWindow& window = online.window;
        RenderArea* area = window.render_area;

        // Log in through the dialog.
        QVERIFY(online.Connect());
        online.boxes.answers << lobby_fixture::Type_and_accept("ann@example.org", "pw", "");
        area->Login_or_register();
        QCOMPARE(server.Sent(), QStringList{"login::1,ann@example.org,pw"});
        server.Send("login_response::1,42,Ann,1500");
        QVERIFY2(QTest::qWaitFor([&] { return area->logged_in; }, 5000),
                 "the accepted login did not reach the widget through its socket");
        QCOMPARE(server.Sent(),
                 QStringList({"players::", "sought_games::ALL", "active_games::ALL"}));
        QVERIFY(area->credentials_valid);

        // The three tables.
        server.Send("players_begin::");
        server.Send("players::3=3,7,Bob,1600,yes:4=4,42,Ann,1500,no");
        server.Send("sought_games_begin::");
        server.Send("sought_games::5=300,x,0,1400,2,7,7,Bob,1600");
        server.Send("active_games_begin::");
        server.Send("active_games::6=300,x,0,1400,2,9,9,Cyd,1500,10,Dan,1400");
        QTRY_COMPARE_WITH_TIMEOUT(window.active_games_model->rowCount(), 1, 5000);
        QCOMPARE(window.players_model->rowCount(), 2);
        QCOMPARE(window.sought_games_model->rowCount(), 1);
        QCOMPARE(window.sought_games_model->item(0, 6)->text(), QString("JOIN GAME"));

        // Join and observe by clicks.
        online.Click_cell(0, 0, 6);
        QCOMPARE(server.Sent(), QStringList{"accept_game::5,1"});
        online.Click_cell(1, 0, 5);
        QCOMPARE(server.Sent(), QStringList{"active_game_observe::6"});
        server.Send("sought_game_remove::5");
        server.Send("game_begin_observe::6,0,300,Hex,0,1400,2,Cyd,1500,Dan,1400");
        QTRY_COMPARE_WITH_TIMEOUT(area->game_state, int(GAME_OBSERVING), 5000);
        QCOMPARE(window.sought_games_model->rowCount(), 0);

        // Chat from the chat row, and the server's echo in the console.
        window.chat_edit->setText("hello, all");
        QTest::keyClick(window.chat_edit, Qt::Key_Return);
        QCOMPARE(server.Sent(), QStringList{"chat_to_players::6,hello, all"});
        server.Send("chat_message::Ann: hello, all");
        QTRY_VERIFY_WITH_TIMEOUT(window.console->toPlainText().contains("Ann: hello, all"), 5000);

        // A player's statistics.
        online.Click_cell(2, 0, 0);
        area->Player_statistics();
        QCOMPARE(server.Sent(), QStringList{"player_stats::7,0"});
        server.Send("player_stats::won><12><Ann><300,Hex,1><2026-12-01<>Games 1, won 1");
        QTRY_VERIFY_WITH_TIMEOUT(window.console->toPlainText().contains("Games 1, won 1"), 5000);
        QVERIFY(window.console->toPlainText().contains("* won (12) against Ann on [5 min, "));

        // Log out: the tables empty, the console says so.
        area->game_state = GAME_FINISHED;
        area->Logout();
        QCOMPARE(server.Sent(), QStringList{"logout::"});
        QVERIFY(window.console->toPlainText().contains("Player Ann logged out."));
        QCOMPARE(window.players_model->rowCount() + window.active_games_model->rowCount(), 0);
        QVERIFY(online.boxes.warnings.isEmpty());
    }
};

QUORBEL_TEST_MAIN(TestLobbySession)
#include "tst_lobby_session.moc"
