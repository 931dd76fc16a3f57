// Whole online games through the real server: players register through the login
// dialog, seek through the seek dialog, join through the lobby (one of them with a
// mouse click on the main window's sought games view), and play with the
// seeded move chooser to the end, every client's digest equal after every move; the
// ratings they are told are the ones the server stored, and the statistics show
// the game.
#include <QtTest>

#include "tests/online/online_fixture.h"
#include "tests/test_main.h"

using namespace online_fixture;

class TestWholeGames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Prepare_test_program()); }
    void cleanupTestCase() { Release_private_stores(); }
    void two_players_from_registration_to_the_statistics();
    void three_players_to_the_end_data();
    void three_players_to_the_end();
};

void TestWholeGames::two_players_from_registration_to_the_statistics()
{
    Server_process server;
    QVERIFY(server.Start());
    // Bob uses the whole main window and clicks through its lobby views.
    Player ann(server.Port());
    Player bob(server.Port(), true);
    QVERIFY(ann.Register("Ann"));
    QVERIFY(bob.Register("Bob"));
    QVERIFY(ann.Console().contains("Registration of player Ann was successful."));

    // Each sees the other in the players table.
    QTRY_VERIFY_WITH_TIMEOUT(ann.Listed_player("Bob") && bob.Listed_player("Ann"), wait_ms);

    // Ann seeks; Bob's sought games view offers the game, and his click on
    // "JOIN GAME" joins it.
    ann.Seek("Hex Tiny", 2);
    QVERIFY(bob.Join(1));
    QTRY_VERIFY_WITH_TIMEOUT(ann.Area().game_state == GAME_PLAYING && bob.Area().game_state == GAME_PLAYING,
                             wait_ms);
    QCOMPARE(bob.Area().game_id, ann.Area().game_id);
    QCOMPARE(ann.Area().current_board->name.trimmed(), QString("Hex Tiny"));
    QCOMPARE(bob.Area().current_board->name, ann.Area().current_board->name);
    QCOMPARE(ann.Area().local_seat, 0);
    QCOMPARE(bob.Area().local_seat, 1);
    QCOMPARE(bob.Area().player_names[0], QString("Ann"));
    QCOMPARE(ann.Area().player_names[1], QString("Bob"));

    const QList<RenderArea*> clients{&ann.Area(), &bob.Area()};
    QRandomGenerator random(7);
    QVERIFY(Play_to_end(clients, clients, random, 8));
    QVERIFY2(Captured_anything(ann.Area()), "the seed gives no capture: choose another");
    int passes = 0;
    for (const PlayerMove* move : std::as_const(ann.Area().moves))
        passes += move->Kind() == MOVE_PASS ? 1 : 0;
    QVERIFY(passes >= 2);

    // Both are told their new ratings, and the numbers are the stored ones.
    QTRY_VERIFY_WITH_TIMEOUT(ann.Console().contains("Rating adjustment") && bob.Console().contains("Rating adjustment"),
                             wait_ms);
    Database database(server.Database_file());
    QCOMPARE(database.Games(), 1);
    for (Player* player : {&ann, &bob}) {
        const QString name = player->Area().player_name;
        QVERIFY2(player->Console().contains("Rating adjustment: " + database.Last_change(name)), qPrintable(name));
        QCOMPARE(player->Area().player_rating, database.Rating(name));
    }
    QCOMPARE(ann.Area().scores[0], bob.Area().scores[0]);

    // Ann asks for Bob's statistics: the game is there.
    ann.Area().selected_player_id = bob.Area().player_id;
    ann.Area().Player_statistics();
    QTRY_VERIFY_WITH_TIMEOUT(ann.Console().contains("Games 1,"), wait_ms);
    QVERIFY(ann.Console().contains("against Ann"));
    QVERIFY(ann.Boxes().warnings.isEmpty());
    QVERIFY(bob.Boxes().warnings.isEmpty());
    server.Stop();
}

void TestWholeGames::three_players_to_the_end_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("triangles: Tri Small") << "Tri Small" << 5u;
    QTest::newRow("hexagons: Hex Tiny") << "Hex Tiny" << 9u;
}

void TestWholeGames::three_players_to_the_end()
{
    QFETCH(QString, board);
    QFETCH(quint32, seed);
    Server_process server;
    QVERIFY(server.Start());
    Table table;
    QVERIFY(table.Open(server.Port(), {"Ann", "Bob", "Cyd"}, board));
    const QList<RenderArea*>& clients = table.clients;
    auto& players = table.users;
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(clients[seat]->local_seat, seat);
    QCOMPARE(clients[2]->current_board->name.trimmed(), board);

    QRandomGenerator random(seed);
    QVERIFY(Play_to_end(clients, clients, random, 12));
    Database database(server.Database_file());
    QTRY_COMPARE_WITH_TIMEOUT(database.Games(), 1, wait_ms);
    for (auto& player : players) {
        QTRY_VERIFY_WITH_TIMEOUT(player->Console().contains("Rating adjustment: "
                                                            + database.Last_change(player->Area().player_name)),
                                 wait_ms);
        QVERIFY(player->Boxes().warnings.isEmpty());
    }
    server.Stop();
}

QUORBEL_TEST_MAIN(TestWholeGames)
#include "tst_whole_games.moc"
