// Clicks into the lobby tables of the shown main window, as a user makes them:
// a "JOIN GAME" cell asks to join in its own seat, an active game asks to observe
// it, every other cell sends nothing, and during a game in play both requests are
// refused with a box.
#include <QtTest>


#include "tests/client/lobby_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"

namespace {

// Each case builds an online window, logs in as Ann, lists two games in the sought or active
// table, sets the game state by hand and clicks one cell of the second row. It then checks the
// frames the fake server received, the warning boxes the window raised, and that the click left
// the game state as it was set. A separate test checks that a player click only stores that
// player's id, which a later statistics request sends.
const QString finish_first = QStringLiteral("You must first finish the game you are playing.");

}  // namespace

class TestLobbyClicks : public Private_stores_test {
    Q_OBJECT

private slots:
    void a_click_into_a_lobby_table_data()
    {
        // Each row gives the table (true for sought), the game's text, the clicked column, the
        // game state, the one frame expected (empty for none) and whether the warning box shows.
        QTest::addColumn<bool>("in_sought");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("box");

        // one_of_two and one_of_three differ only in the fifth field, 2 against 3, which the row
        // names read as the seat count; two_of_three adds Cyd after Bob.
        const QString one_of_two = "300,x,0,1400,2,7,7,Bob,1600";
        const QString one_of_three = "300,x,0,1400,3,7,7,Bob,1600";
        const QString two_of_three = "300,x,0,1400,3,7,7,Bob,1600,9,Cyd,1500";
        const QString own = "300,x,0,1400,3,42,42,Ann,1500";
        // The seat sent is the column less five, after the game key 5: column 6 gives seat 1,
        // column 7 gives seat 2.
        QTest::newRow("JOIN GAME in the second seat")
            << true << one_of_two << 6 << int(GAME_NONE) << "accept_game::5,1" << false;
        QTest::newRow("JOIN GAME in the third seat")
            << true << one_of_three << 7 << int(GAME_NONE) << "accept_game::5,2" << false;
        // Cyd already holds the second seat, so the third is still open to join.
        QTest::newRow("the third seat of a game with two players")
            << true << two_of_three << 7 << int(GAME_NONE) << "accept_game::5,2" << false;
        // Ann's own game, whose open seat shows a waiting text instead of a join.
        QTest::newRow("WAITING FOR PLAYER sends nothing")
            << true << own << 6 << int(GAME_NONE) << "" << false;
        // Column 7 of a two-seat game lies past its last seat.
        QTest::newRow("-- sends nothing") << true << one_of_two << 7 << int(GAME_NONE) << "" << false;
        QTest::newRow("the time limit cell sends nothing")
            << true << one_of_three << 0 << int(GAME_NONE) << "" << false;
        QTest::newRow("a player's cell sends nothing")
            << true << two_of_three << 6 << int(GAME_NONE) << "" << false;
        // Only GAME_PLAYING refuses; the observing, reviewing and finished rows below still send
        // their request.
        QTest::newRow("JOIN GAME during a game in play: the box")
            << true << one_of_two << 6 << int(GAME_PLAYING) << "" << true;
        QTest::newRow("JOIN GAME while observing")
            << true << one_of_two << 6 << int(GAME_OBSERVING) << "accept_game::5,1" << false;
        QTest::newRow("JOIN GAME while reviewing")
            << true << one_of_two << 6 << int(GAME_REVIEWING) << "accept_game::5,1" << false;
        QTest::newRow("JOIN GAME after a finished game")
            << true << one_of_three << 7 << int(GAME_FINISHED) << "accept_game::5,2" << false;
        // In the active table each column tried, 0, 5, 2 and 3, asks to observe game 5.
        QTest::newRow("an active game's time limit observes it")
            << false << two_of_three << 0 << int(GAME_NONE) << "active_game_observe::5" << false;
        QTest::newRow("an active game's player observes it")
            << false << two_of_three << 5 << int(GAME_NONE) << "active_game_observe::5" << false;
        QTest::newRow("an active game during a game in play: the box")
            << false << two_of_three << 0 << int(GAME_PLAYING) << "" << true;
        QTest::newRow("an active game while observing another")
            << false << two_of_three << 2 << int(GAME_OBSERVING) << "active_game_observe::5" << false;
        QTest::newRow("an active game while reviewing")
            << false << two_of_three << 3 << int(GAME_REVIEWING) << "active_game_observe::5" << false;
    }
    void a_click_into_a_lobby_table()
    {
        QFETCH(bool, in_sought);
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(int, state);
        QFETCH(QString, sent);
        QFETCH(bool, box);

        lobby_fixture::Online_window online;
        RenderArea* area = online.window.render_area;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*area);
        // Another game first, so that the clicked one is not the only row.
        area->Add_remove_game(true, in_sought, 4, "600,x,0,1200,2,8,8,Dan,1400");
        area->Add_remove_game(true, in_sought, 5, text);
        // Nothing of the game needs to be on the board for the state to count.
        area->game_state = state;

        // Tab 0 is the sought table and 1 the active one; row 1 is game 5, listed after game 4.
        online.Click_cell(in_sought ? 0 : 1, 1, column);
        // An empty sent means no frame at all, not one empty frame.
        QCOMPARE(online.server.Sent(), sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(online.boxes.warnings, box ? QStringList{finish_first} : QStringList());
        // In every case, refused or not, the click leaves the state as it was set.
        QCOMPARE(area->game_state, state);
        area->game_state = GAME_NONE;
    }

    void a_click_on_a_player_selects_it_for_the_statistics()
    {
        lobby_fixture::Online_window online;
        RenderArea* area = online.window.render_area;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*area);
        area->Add_remove_player(true, 3, 7, "3,7,Bob,1600,yes");
        // The click must store 9, the player's second number, not the key 4.
        area->Add_remove_player(true, 4, 9, "4,9,Cyd,1500,no");
        // Tab 2 is the players table; row 1 is Cyd.
        online.Click_cell(2, 1, 1);
        QCOMPARE(area->selected_player_id, 9);
        QCOMPARE(online.server.Sent(), QStringList());
        // The statistics request carries the id stored by the click, sent only now.
        area->Player_statistics();
        QCOMPARE(online.server.Sent(), QStringList{"player_stats::9,0"});
    }
};

QUORBEL_TEST_MAIN(TestLobbyClicks)
#include "tst_lobby_clicks.moc"
