// The clocks of online games through the real server: a client that stops moving
// has its seat ended by the server's watchdog (resigned with two players, out for
// the rest of the game with three), and a client whose own clock runs out sends
// "clock_expired" and the forced move; in both cases every client agrees.
#include <QtTest>

#include "tests/online/online_fixture.h"
#include "tests/test_main.h"

using namespace online_fixture;

class TestClocks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Prepare_test_program()); }
    void cleanupTestCase() { Release_private_stores(); }
    void a_silent_client_is_ended_by_the_server_data();
    void a_silent_client_is_ended_by_the_server();
    void a_client_whose_clock_runs_out_data();
    void a_client_whose_clock_runs_out();

private:
    void Rows();
};

void TestClocks::Rows()
{
    QTest::addColumn<int>("seats");
    QTest::newRow("two players: the seat resigns") << 2;
    QTest::newRow("three players: the seat is out, the game goes on") << 3;
}

void TestClocks::a_silent_client_is_ended_by_the_server_data()
{
    Rows();
}

void TestClocks::a_silent_client_is_ended_by_the_server()
{
    QFETCH(int, seats);
    // A clock second of 30 ms: the 60-second limit passes in 1.8 s, plus a short grace.
    Server_process server;
    QVERIFY(server.Start({"--clock-second-ms", "30", "--clock-grace", "0.2"}));
    Table table;
    QVERIFY(table.Open(server.Port(), QStringList{"Ann", "Bob", "Cyd"}.mid(0, seats), "Hex Tiny", 1));
    QList<RenderArea*>& clients = table.clients;
    auto& users = table.users;
    // Every seat but the last moves once; the last one's client then stays silent.
    QRandomGenerator random(2);
    QCOMPARE(Play_moves(clients, clients, random, seats - 1, 0), seats - 1);
    const int silent = seats - 1;
    QCOMPARE(clients[0]->player_to_move, silent);

    QTRY_VERIFY_WITH_TIMEOUT(clients[0]->moves.size() == seats, wait_ms);
    QVERIFY(In_step(clients));
    const PlayerMove* forced = clients[0]->moves.last();
    QCOMPARE(forced->seat, silent);
    QCOMPARE(forced->Kind(), seats == 2 ? int(MOVE_RESIGN) : int(MOVE_PASS_ALL));
    // The silent client records the move the server made for it, so its saved game
    // replays to the same position.
    QCOMPARE(clients[silent]->moves.size(), clients[0]->moves.size());
    QCOMPARE(clients[silent]->moves.last()->Kind(), forced->Kind());
    const QString notice = QStringLiteral("The clock of %1 ran out.").arg(clients[silent]->player_name);
    for (auto& user : users)
        QVERIFY(user->Console().contains(notice));

    if (seats == 3) {
        // The others play on, the silent seat passed over (the short clock leaves
        // them time for a few moves only).
        QCOMPARE(Play_moves({clients[0], clients[1]}, clients, random, 4, 0), 4);
        QVERIFY(clients[silent]->game_state == GAME_PLAYING);
    } else {
        Database database(server.Database_file());
        QTRY_COMPARE_WITH_TIMEOUT(database.Games(), 1, wait_ms);
        QCOMPARE(database.Last_result(), QString("won by Ann"));
    }
    server.Stop();
}

void TestClocks::a_client_whose_clock_runs_out_data()
{
    Rows();
}

void TestClocks::a_client_whose_clock_runs_out()
{
    QFETCH(int, seats);
    // The server passes a client's notice on only when its own clock of the seat is
    // within the grace of running out: a grace above the minute puts it there at once.
    Server_process server;
    QVERIFY(server.Start({"--clock-grace", "100"}));
    Table table;
    QVERIFY(table.Open(server.Port(), QStringList{"Ann", "Bob", "Cyd"}.mid(0, seats), "Hex Tiny", 1));
    QList<RenderArea*>& clients = table.clients;
    auto& users = table.users;
    QRandomGenerator random(3);
    QCOMPARE(Play_moves(clients, clients, random, seats + 1, 0), seats + 1);

    // Seat 1's clock has used more than the minute: its next tick ends the turn.
    RenderArea& expiring = *clients[1];
    QCOMPARE(expiring.player_to_move, 1);
    expiring.time_used[1] = QTime(0, 1, 1);
    expiring.turn_time.restart();
    QVERIFY(QMetaObject::invokeMethod(&expiring, "Timer_game", Qt::DirectConnection));
    QCOMPARE(expiring.moves.last()->Kind(), seats == 2 ? int(MOVE_RESIGN) : int(MOVE_PASS_ALL));
    QVERIFY(In_step(clients));
    const QString notice = QStringLiteral("The clock of %1 ran out.").arg(expiring.player_name);
    for (int user = 0; user < seats; ++user)
        if (user != 1)
            QTRY_VERIFY_WITH_TIMEOUT(users[user]->Console().contains(notice), wait_ms);

    if (seats == 3)
        QVERIFY(Play_to_end({clients[0], clients[2]}, clients, random, 10));
    QCOMPARE(clients[0]->game_state, int(GAME_FINISHED));
    Database database(server.Database_file());
    QTRY_COMPARE_WITH_TIMEOUT(database.Games(), 1, wait_ms);
    if (seats == 2)
        QCOMPARE(database.Last_result(), QString("won by Ann"));
    server.Stop();
}

QUORBEL_TEST_MAIN(TestClocks)
#include "tst_clocks.moc"
