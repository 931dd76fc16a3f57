// Online games that lose a participant: a player whose program closes in the middle
// (its board widget destroyed) loses a two-player game and passes for the rest of a
// three-player one, which goes on to its end; a server that stops in the middle is
// reported by every client, and after its restart the accounts are there.
#include <QtTest>

#include "tests/online/online_fixture.h"
#include "tests/test_main.h"

using namespace online_fixture;

class TestDepartures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Prepare_test_program()); }
    void cleanupTestCase() { Release_private_stores(); }
    void a_player_who_quits_data();
    void a_player_who_quits();
    void the_server_stops_in_the_middle_of_a_game();
};

void TestDepartures::a_player_who_quits_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<int>("leaver");
    QTest::newRow("two players: the second quits, the first wins") << 2 << 1;
    QTest::newRow("two players: the first quits, the second wins") << 2 << 0;
    QTest::newRow("three players: the second quits, the game goes on") << 3 << 1;
}

void TestDepartures::a_player_who_quits()
{
    QFETCH(int, seats);
    QFETCH(int, leaver);
    Server_process server;
    QVERIFY(server.Start());
    Table table;
    QVERIFY(table.Open(server.Port(), QStringList{"Ann", "Bob", "Cyd"}.mid(0, seats), "Quad Tiny"));
    auto& users = table.users;
    QList<RenderArea*> players = table.clients;
    // Oli watches: what the players' clients conclude must be what the server tells him.
    Player observer(server.Port());
    QVERIFY(observer.Register("Oli"));
    QVERIFY(observer.Observe());
    QList<RenderArea*> clients = players;
    clients << &observer.Area();
    QRandomGenerator random(4);
    QCOMPARE(Play_moves(players, clients, random, 6, 0), 6);

    // The leaver's program closes.
    users[leaver]->Quit();
    players.removeAt(leaver);
    clients.removeAt(leaver);
    Database database(server.Database_file());
    if (seats == 2) {
        // The other's game ends at once with the leaver resigned, as the observer
        // sees it, and the server records it as won by that player.
        RenderArea& other = *players[0];
        RenderArea& watcher = observer.Area();
        QTRY_VERIFY_WITH_TIMEOUT(other.game_state == GAME_FINISHED && watcher.game_state == GAME_FINISHED,
                                 wait_ms);
        QCOMPARE(game_fixture::Position(watcher), game_fixture::Position(other));
        for (int seat = 0; seat < 2; ++seat) {
            QCOMPARE(other.resigned[seat], seat == leaver);
            QCOMPARE(watcher.resigned[seat], seat == leaver);
            QCOMPARE(other.winners[seat], seat != leaver);
            QCOMPARE(watcher.scores[seat], other.scores[seat]);
        }
        QTRY_COMPARE_WITH_TIMEOUT(database.Games(), 1, wait_ms);
        QCOMPARE(database.Last_result(), "won by " + other.player_name);
        QTRY_VERIFY_WITH_TIMEOUT(users[1 - leaver]->Console().contains("Rating adjustment: "
                                                                      + database.Last_change(other.player_name)),
                                 wait_ms);
        QVERIFY(users[1 - leaver]->Console().contains(other.player_name + " wins the game."));
        QVERIFY(other.player_rating > 1600);
    } else {
        // The leaver's seat passes for the rest of the game when its turn comes.
        QVERIFY(Play_to_end(players, clients, random, 10));
        QVERIFY(players[0]->passed_all[leaver]);
        QTRY_COMPARE_WITH_TIMEOUT(database.Games(), 1, wait_ms);
        for (int user = 0; user < seats; ++user)
            if (user != leaver)
                QTRY_VERIFY_WITH_TIMEOUT(users[user]->Console().contains("Rating adjustment"), wait_ms);
    }
    server.Stop();
}

void TestDepartures::the_server_stops_in_the_middle_of_a_game()
{
    Server_process server;
    QVERIFY(server.Start());
    const QString database_file = server.Database_file();
    Table table;
    QVERIFY(table.Open(server.Port(), {"Ann", "Bob"}, "Hex Tiny"));
    auto& users = table.users;
    const QList<RenderArea*> clients = table.clients;
    QRandomGenerator random(8);
    QCOMPARE(Play_moves(clients, clients, random, 4, 0), 4);
    const QList<int> position = game_fixture::Digest(*clients[0]);

    server.Stop();
    for (auto& user : users) {
        QTRY_VERIFY_WITH_TIMEOUT(user->Console().contains("The game server closed the connection."), wait_ms);
        RenderArea& area = user->Area();
        QVERIFY(!area.connected && !area.logged_in);
        // The game stops where it stood, and the board is still there to look at.
        QCOMPARE(area.game_state, int(GAME_FINISHED));
        QCOMPARE(game_fixture::Position(area), game_fixture::Position(*clients[0]));
        QVERIFY(user->Boxes().warnings.isEmpty());
    }
    QCOMPARE(game_fixture::Position(*clients[0]), position.mid(0, game_fixture::Position(*clients[0]).size()));

    // The restarted server, on the same database, takes the same accounts.
    QVERIFY(server.Start({}, database_file));
    for (auto& user : users) {
        user->Aim(server.Port());
        QVERIFY(user->Log_in(user->Area().player_name, false));
        QCOMPARE(user->Area().player_rating, 1600);
    }
    QTRY_VERIFY_WITH_TIMEOUT(users[0]->Listed_player("Bob"), wait_ms);
    server.Stop();
}

QUORBEL_TEST_MAIN(TestDepartures)
#include "tst_departures.moc"
