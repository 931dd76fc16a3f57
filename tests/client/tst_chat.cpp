// Chat: a line goes to the players, the observers or everybody of the game being
// played or observed, with the game id and the text exactly as typed; outside such
// a game, or without a login, nothing is sent and nothing is shown.
#include <QtTest>

#include "tests/client/lobby_fixture.h"
#include "tests/test_main.h"

class TestChat : public QObject {
    Q_OBJECT

private slots:
    void a_chat_line_data()
    {
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("to the players while playing")
            << true << int(GAME_PLAYING) << int(CHAT_TO_PLAYERS) << "hello" << "chat_to_players::12,hello";
        QTest::newRow("to the observers while playing")
            << true << int(GAME_PLAYING) << int(CHAT_TO_OBSERVERS) << "hi" << "chat_to_observers::12,hi";
        QTest::newRow("to all while observing")
            << true << int(GAME_OBSERVING) << int(CHAT_TO_ALL) << "hi all" << "chat_to_all::12,hi all";
        QTest::newRow("to the players while observing")
            << true << int(GAME_OBSERVING) << int(CHAT_TO_PLAYERS) << "nice" << "chat_to_players::12,nice";
        QTest::newRow("commas and :: go as typed")
            << true << int(GAME_PLAYING) << int(CHAT_TO_ALL) << " a, b::c,, " << "chat_to_all::12, a, b::c,, ";
        QTest::newRow("an empty line is sent too")
            << true << int(GAME_PLAYING) << int(CHAT_TO_PLAYERS) << "" << "chat_to_players::12,";
        QTest::newRow("while reviewing: nothing")
            << true << int(GAME_REVIEWING) << int(CHAT_TO_OBSERVERS) << "hi" << "";
        QTest::newRow("after the game finished: nothing")
            << true << int(GAME_FINISHED) << int(CHAT_TO_OBSERVERS) << "hi" << "";
        QTest::newRow("before any game: nothing")
            << true << int(GAME_NONE) << int(CHAT_TO_ALL) << "hi" << "";
        QTest::newRow("not logged in, playing: nothing")
            << false << int(GAME_PLAYING) << int(CHAT_TO_PLAYERS) << "hi" << "";
        QTest::newRow("a target the chat row does not offer: nothing")
            << true << int(GAME_PLAYING) << 3 << "hi" << "";
    }
    void a_chat_line()
    {
        QFETCH(bool, logged_in);
        QFETCH(int, state);
        QFETCH(int, target);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        lobby_fixture::Online_widget online;
        QVERIFY(online.Connect());
        if (logged_in)
            lobby_fixture::Log_in_as_ann(*online.area);
        online.area->game_state = state;
        online.area->game_id = 12;
        online.area->Send_chat_message(target, text);
        QCOMPARE(online.Sent(), sent.isEmpty() ? QStringList() : QStringList{sent});
        // The own line reaches the console only when the server sends it back.
        QVERIFY(online.console.toPlainText().isEmpty());
        QVERIFY(online.boxes.information.isEmpty());
        QVERIFY(online.boxes.warnings.isEmpty());
        online.area->game_state = GAME_NONE;
    }
};

QUORBEL_TEST_MAIN(TestChat)
#include "tst_chat.moc"
