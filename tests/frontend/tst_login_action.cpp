// The main window's "Login or register" action, by its shortcut and by the first
// toolbar button, during a game in play: logged in, it shows only that the player
// is logged in already and the online game plays on with the server and the
// opponent; not logged in, connected or not, it ends the game at this screen first.
// The window connects only to servers this test holds.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QToolBar>

#include <memory>

#include "tests/client/lobby_fixture.h"
#include "tests/engine/boards_directory.h"
#include "tests/support/game_fixture.h"
#include "tests/support/private_stores.h"

using lobby_fixture::Messages_of;

namespace {

const QString already_logged_in = QStringLiteral("You are already logged into the game server.");

}  // namespace

class TestLoginAction : public Private_stores_test {
    Q_OBJECT

private slots:

    void the_login_action_during_a_game_in_play_data()
    {
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<bool>("connected");
        QTest::newRow("logged in, Ctrl+L: the box, the game plays on") << false << true << true;
        QTest::newRow("logged in, the toolbar button: the box, the game plays on")
            << true << true << true;
        QTest::newRow("connected, not logged in: the game ends, then the dialog")
            << false << false << true;
        QTest::newRow("offline: the game ends, then the connection is tried")
            << true << false << false;
    }
    void the_login_action_during_a_game_in_play()
    {
        QFETCH(bool, toolbar);
        QFETCH(bool, logged_in);
        QFETCH(bool, connected);
        // The window connects while it is built: to a server held here, never to the
        // port of a real one.
        BoardsDirectory directory(BoardsDirectory::No_boards());
        QTcpServer first_server;
        QVERIFY(first_server.listen(QHostAddress::LocalHost, 0));
        {
            QFile info(QDir::current().filePath(QStringLiteral("server_info.txt")));
            QVERIFY(info.open(QFile::WriteOnly | QFile::Text));
            info.write(QByteArray("127.0.0.1 ") + QByteArray::number(first_server.serverPort()));
        }
        lobby_fixture::Online_window online;
        MainWindow& window = online.window;
        RenderArea& area = *window.render_area;
        QVERIFY(online.Connect());

        if (logged_in) {
            // A small board in the server's numbering 0, so that the game grows at once.
            auto* board = new BoardPiecesSpec(*area.boards[0]);
            board->tiles_count = 200;
            board->tiling_size = 3;
            area.boards << board;
            lobby_fixture::Log_in_as_ann(area);
            // Bob moves first; Ann sits in seat 1.
            online.server.Send("game_begin::58,0,300,Hex,0,1600,2,Bob,1500,Ann,1500");
            QTRY_COMPARE_WITH_TIMEOUT(area.game_state, int(GAME_PLAYING), 5000);
            QCOMPARE(area.local_seat, 1);
        } else {
            QVERIFY(game_fixture::Start_game(area, 2, SHAPE_HEX, 200, 3));
        }
        game_fixture::Finish_zoom_in(area);
        if (!connected) {
            area.socket->abort();
            area.connected = false;
        }
        online.boxes.Clear();

        if (toolbar) {
            QWidget* button = window.game_tool_bar->widgetForAction(window.login_action);
            QVERIFY(button);
            QCOMPARE(window.game_tool_bar->actions().value(0), window.login_action);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
        }

        if (!logged_in) {
            QCOMPARE(area.game_state, int(GAME_FINISHED));
            QVERIFY(online.boxes.information.isEmpty());
            QCOMPARE(online.boxes.dialog_runs, connected ? 1 : 0);
            return;
        }
        QCOMPARE(online.boxes.information, QStringList{already_logged_in});
        QCOMPARE(online.boxes.dialog_runs, 0);
        QCOMPARE(area.game_state, int(GAME_PLAYING));
        QCOMPARE(Messages_of(online.server.Sent(), "player_score::"), QStringList());
        // The opponent's next move is played here as on the server.
        online.server.Send("player_move::58=pass,0,");
        QTRY_COMPARE_WITH_TIMEOUT(area.moves.size(), qsizetype(1), 5000);
        QCOMPARE(area.player_to_move, 1);
        QCOMPARE(area.game_state, int(GAME_PLAYING));
    }
};

QTEST_MAIN(TestLoginAction)
#include "tst_login_action.moc"
