// Watching and talking in an online game through the real server: an observer who
// joins after ten moves reaches the players' position and stays in step to the
// end, and chat lines to the players, the observers or all reach exactly the
// clients they are meant for.
#include <QtTest>

#include "tests/online/online_fixture.h"
#include "tests/test_main.h"

using namespace online_fixture;

class TestObserverAndChat : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chat_reaches_exactly_its_clients_data();
    void chat_reaches_exactly_its_clients();
    void an_observer_who_joins_late_stays_in_step_to_the_end();

private:
    Server_process server;
    // Ann and Bob play, Cyd observes, Dan is logged in and takes no part.
    std::vector<std::unique_ptr<Player>> users;
    QList<RenderArea*> players, clients;
    QRandomGenerator random{21};
};

void TestObserverAndChat::initTestCase()
{
    QVERIFY(Prepare_test_program());
    QVERIFY(server.Start());
    users = Register_players(server.Port(), {"Ann", "Bob", "Cyd", "Dan"});
    for (auto& user : users)
        QVERIFY(user);
    QVERIFY(Start_game({users[0].get(), users[1].get()}, "Hex Tiny"));
    players = {&users[0]->Area(), &users[1]->Area()};
    clients = players;
    // Ten moves (no passes, so that the game is still under way), then Cyd watches.
    QCOMPARE(Play_moves(players, clients, random, 10, 0), 10);
    QVERIFY(users[2]->Observe());
    clients << &users[2]->Area();
    QVERIFY(In_step(clients));
    QCOMPARE(users[2]->Area().moves.size(), 10);
}

void TestObserverAndChat::cleanupTestCase()
{
    users.clear();
    server.Stop();
    Release_private_stores();
}

void TestObserverAndChat::chat_reaches_exactly_its_clients_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<int>("target");
    // Ann, Bob, Cyd, Dan: whether the line reaches each.
    QTest::addColumn<QList<bool>>("reached");
    const QList<bool> players_only{true, true, false, false};
    const QList<bool> in_game{true, true, true, false};
    QTest::newRow("a player to the players") << 0 << int(CHAT_TO_PLAYERS) << players_only;
    QTest::newRow("a player to the observers: they and the sender")
        << 1 << int(CHAT_TO_OBSERVERS) << QList<bool>{false, true, true, false};
    QTest::newRow("a player to all") << 0 << int(CHAT_TO_ALL) << in_game;
    QTest::newRow("the observer to the players: they and the sender") << 2 << int(CHAT_TO_PLAYERS) << in_game;
    QTest::newRow("the observer to the observers") << 2 << int(CHAT_TO_OBSERVERS)
                                                   << QList<bool>{false, false, true, false};
    QTest::newRow("the observer to all") << 2 << int(CHAT_TO_ALL) << in_game;
}

void TestObserverAndChat::chat_reaches_exactly_its_clients()
{
    QFETCH(int, sender);
    QFETCH(int, target);
    QFETCH(QList<bool>, reached);
    const QString line = QStringLiteral("line %1 to %2").arg(sender).arg(target);
    const QString marker = QStringLiteral("end of ") + line;
    users[sender]->Area().Send_chat_message(target, line);
    // The sender's lines arrive in order: once the marker to all is in, the line
    // has arrived wherever it was sent.
    users[sender]->Area().Send_chat_message(CHAT_TO_ALL, marker);
    const QString name = users[sender]->Area().player_name;
    for (int user = 0; user < 3; ++user)
        QTRY_VERIFY_WITH_TIMEOUT(users[user]->Console().contains(name + ": " + marker), wait_ms);
    for (int user = 0; user < 4; ++user)
        QVERIFY2(users[user]->Console().contains(name + ": " + line) == reached[user],
                 qPrintable(users[user]->Area().player_name));
    QVERIFY(!users[3]->Console().contains(marker));
}

void TestObserverAndChat::an_observer_who_joins_late_stays_in_step_to_the_end()
{
    QVERIFY(Play_to_end(players, clients, random, 6));
    QCOMPARE(users[2]->Area().game_state, int(GAME_FINISHED));
    QCOMPARE(users[2]->Area().moves.size(), users[0]->Area().moves.size());
    // The observer's game is scored as the players' is.
    for (int seat = 0; seat < 2; ++seat)
        QCOMPARE(users[2]->Area().scores[seat], users[0]->Area().scores[seat]);
    QTRY_VERIFY_WITH_TIMEOUT(users[0]->Console().contains("Rating adjustment"), wait_ms);
}

QUORBEL_TEST_MAIN(TestObserverAndChat)
#include "tst_observer_and_chat.moc"
