// Losing the connection to the game server, in every way it can go: the login
// dialog of a new connection is not cut off by the client's own inactivity rule,
// and every loss of the connection ends the online game, played (unscored) or
// observed, so that no seat's piece can be picked up afterwards.
#include <QtTest>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpSocket>

#include "engine/tiling_sequence.h"
#include "tests/client/lobby_fixture.h"
#include "tests/test_main.h"

class TestConnectionLoss : public QObject {
    Q_OBJECT

private slots:
    void the_login_dialog_is_not_cut_off_by_the_inactivity_rule();
    void every_loss_of_the_connection_ends_the_online_game_data();
    void every_loss_of_the_connection_ends_the_online_game();
};

void TestConnectionLoss::the_login_dialog_is_not_cut_off_by_the_inactivity_rule()
{
    lobby_fixture::Online_widget online;
    RenderArea& area = *online.area;
    QVERIFY(online.server.Aim(area));
    // Everything the widget sent lies before this moment: the connection is made
    // later, as after a long offline game while the server was down.
    QElapsedTimer before_connecting;
    before_connecting.start();

    bool clock_restarted = false;
    bool connected_after_tick = false;
    online.boxes.answers << [&](LoginRegisterDialog* dialog) {
        // The inactivity clock counts from the connection, not from the last message.
        clock_restarted = area.last_sent_time.nsecsElapsed() < before_connecting.nsecsElapsed();
        QMetaObject::invokeMethod(&area, "Timer_disconnect", Qt::DirectConnection);
        connected_after_tick = area.connected;
        return lobby_fixture::Type_and_accept("ann@example.org", "pw", "")(dialog);
    };
    area.Connect_to_server();
    QVERIFY(online.server.Accept(area));
    QCOMPARE(online.boxes.dialog_runs, 1);
    QVERIFY(clock_restarted);
    QVERIFY(connected_after_tick);
    QCOMPARE(online.Sent(), QStringList{"login::1,ann@example.org,pw"});
}

void TestConnectionLoss::every_loss_of_the_connection_ends_the_online_game_data()
{
    QTest::addColumn<QString>("loss");
    QTest::addColumn<bool>("observed");
    for (const char* loss : {"a damaged frame", "killed_inactivity", "the inactivity rule",
                             "the server closes", "the server stops reading"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, played game").arg(loss)))
            << QString::fromLatin1(loss) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, observed game").arg(loss)))
            << QString::fromLatin1(loss) << true;
    }
}

void TestConnectionLoss::every_loss_of_the_connection_ends_the_online_game()
{
    QFETCH(QString, loss);
    QFETCH(bool, observed);
    lobby_fixture::Online_widget online;
    RenderArea& area = *online.area;
    lobby_fixture::Add_small_board(area);
    QVERIFY(online.Connect());
    online.server.Send("login_response::1,42,Ann,1500");
    // Ann holds seat 1: Bob, whose pieces are not hers to move, is to move.
    if (observed)
        area.Active_game_selected(58);
    online.server.Send(observed ? "game_begin_observe::58,0,300,Hex,0,1600,2,Bob,1500,Cyd,1500"
                                : "game_begin::58,0,300,Hex,0,1600,2,Bob,1500,Ann,1500");
    QVERIFY(online.server.Round_trip(online.console, QStringLiteral("both handled")));
    QCOMPARE(area.game_state, observed ? int(GAME_OBSERVING) : int(GAME_PLAYING));
    QCOMPARE(area.player_to_move, 0);

    if (loss == QLatin1String("a damaged frame")) {
        // A length field below the 4 bytes of the shortest string.
        online.server.collector.Send_bytes(QByteArray::fromHex("0000000000000002"));
    } else if (loss == QLatin1String("killed_inactivity")) {
        online.server.Send("killed_inactivity::");
    } else if (loss == QLatin1String("the inactivity rule")) {
        area.inactivity_limit_seconds = -1;  // every tick finds the limit passed
        QMetaObject::invokeMethod(&area, "Timer_disconnect", Qt::DirectConnection);
    } else if (loss == QLatin1String("the server stops reading")) {
        // Everything the client sends piles up, as long chat lines from the user.
        online.server.collector.Peer()->setReadBufferSize(1);
        const QString line = QStringLiteral("chat_to_all::58,") + QString(32 * 1024, QLatin1Char('x'));
        for (int i = 0; i < 1000 && area.connected; ++i) {
            area.Write_to_server(line);
            QCoreApplication::processEvents();
        }
    } else {
        online.server.collector.Peer()->disconnectFromHost();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!area.connected, 5000);

    QVERIFY(!area.logged_in);
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    for (int seat = 0; seat < 2; ++seat)
        QVERIFY(!area.pass_buttons[seat]->isEnabled() && !area.resign_buttons[seat]->isEnabled());
    for (const TilingSequence* piece : std::as_const(area.pieces))
        QVERIFY(!area.Piece_may_be_picked_up(piece));
    // Unscored: no score report went out, and no scoring was shown.
    QVERIFY(online.server.collector.Frames().filter(QStringLiteral("player_score")).isEmpty());
    QVERIFY(!online.console.toPlainText().contains(QStringLiteral("=> Scoring game")));
}

QUORBEL_TEST_MAIN(TestConnectionLoss)
#include "tst_connection_loss.moc"
