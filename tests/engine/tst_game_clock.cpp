// The game clocks: the texts at start and after a charge, the time-out that comes
// only above the limit (also of an hour or more), and the move it forces with two
// and three players, offline and online. The used times are set and the ticks
// driven from the test.
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

#include <QTextEdit>
#include <QTimer>

using namespace game_fixture;

namespace {

void Set_used(RenderArea& area, int seat, int milliseconds)
{
    // The used time counts milliseconds from midnight.
    area.time_used[seat] = QTime(0, 0).addMSecs(milliseconds);
    // Restarting the turn clock means that the time of the running turn adds almost nothing to the
    // used time set here.
    area.turn_time.restart();
}

}  // namespace

class TestGameClock : public QObject {
    Q_OBJECT

private slots:
    void clocks_start_at_the_whole_limit();
    void clock_text_data();
    void clock_text();
    void a_charge_moves_only_the_clock_of_the_seat_to_move();
    void time_out_comes_only_above_the_limit_data();
    void time_out_comes_only_above_the_limit();
    void offline_two_players_the_expiring_seat_resigns();
    void offline_three_players_the_expiring_seat_passes_for_good();
    void online_only_the_expiring_client_reports_and_moves();
    void online_other_clients_only_stop_their_tick();
    void three_players_the_tick_goes_on_after_the_forced_move_data();
    void three_players_the_tick_goes_on_after_the_forced_move();
    void a_review_is_not_timed();
};

void TestGameClock::clocks_start_at_the_whole_limit()
{
    RenderArea area;
    QVERIFY(Start_game(area, 3));
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(area.clock_texts[seat], QStringLiteral("05:00"));
    QVERIFY(area.turn_time.isValid());
    QVERIFY(area.game_timer && area.game_timer->isActive());
    // The clock ticks every 500 ms.
    QCOMPARE(area.game_timer->interval(), 500);
}

void TestGameClock::clock_text_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("used_ms");
    QTest::addColumn<QString>("text");
    // 300 s minus 61.2 s leaves 238.8 s, which is shown as 03:59.
    QTest::newRow("05:00 limit, 61.2 s used: 03:59") << 300 << 61200 << "03:59";
    QTest::newRow("the whole limit used: 00:00") << 300 << 300000 << "00:00";
    QTest::newRow("more than the limit used: still 00:00") << 300 << 400000 << "00:00";
    QTest::newRow("61 minutes used count as 1 minute") << 300 << 61 * 60000 << "04:00";
    QTest::newRow("an hour or more left shows nothing") << 3600 << 0 << "";
    // 7200 s minus 3660 s leaves 3540 s, which is 59:00.
    QTest::newRow("two hours, 61 minutes used: 59:00 left") << 7200 << 61 * 60000 << "59:00";
    // 7200 s minus 3540 s leaves 3660 s, more than an hour, so the text is empty.
    QTest::newRow("two hours, 59 minutes used: an hour or more left") << 7200 << 59 * 60000 << "";
}

void TestGameClock::clock_text()
{
    QFETCH(int, limit);
    QFETCH(int, used_ms);
    QFETCH(QString, text);

    RenderArea area;
    area.time_limit_seconds = limit;
    QVERIFY(Start_game(area, 2));
    Set_used(area, 0, used_ms);
    // Recomputes the clock texts from the used times, without waiting for a tick.
    area.Update_player_clock();
    QCOMPARE(area.clock_texts[0], text);
}

void TestGameClock::a_charge_moves_only_the_clock_of_the_seat_to_move()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    Set_used(area, 0, 61200);
    // The change of turn charges seat 0 and restarts the turn clock.
    area.Player_pass();
    QCOMPARE(area.clock_texts[0], QStringLiteral("03:59"));
    QCOMPARE(area.clock_texts[1], QStringLiteral("05:00"));
    QCOMPARE(area.player_to_move, 1);
    // The change of turn restarted the turn clock, so well under a second has elapsed since.
    QVERIFY(area.turn_time.elapsed() < 1000);
}

void TestGameClock::time_out_comes_only_above_the_limit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("used_ms");
    QTest::addColumn<bool>("time_out");
    QTest::newRow("exactly 300 s used: no time-out") << 300 << 300000 << false;
    // A partial second over the limit is not enough; the time-out needs a whole second beyond it.
    QTest::newRow("300.9 s used: still none") << 300 << 300900 << false;
    QTest::newRow("301 s used: time-out") << 300 << 301000 << true;
    QTest::newRow("ninety minutes, all used: no time-out") << 5400 << 5400000 << false;
    QTest::newRow("ninety minutes, 5401 s used: time-out") << 5400 << 5401000 << true;
    // 86399 s still fits in a QTime, whose range ends just short of 24 hours.
    QTest::newRow("the longest limit runs out too") << 86398 << 86399000 << true;
}

void TestGameClock::time_out_comes_only_above_the_limit()
{
    QFETCH(int, limit);
    QFETCH(int, used_ms);
    QFETCH(bool, time_out);

    RenderArea area;
    area.time_limit_seconds = limit;
    QVERIFY(Start_game(area, 2));
    Set_used(area, 0, used_ms);
    // The tick is run at once instead of waiting for the timer.
    Invoke(area, "Timer_game");
    // The clock reads 00:00 at or above the limit, whether or not the time-out came.
    QCOMPARE(area.clock_texts[0], QStringLiteral("00:00"));
    QCOMPARE(area.game_timer->isActive(), !time_out);
    // A time-out stops the tick and records exactly one forced move.
    QCOMPARE(area.moves.size(), qsizetype(time_out ? 1 : 0));
}

void TestGameClock::offline_two_players_the_expiring_seat_resigns()
{
    RenderArea area;
    QTextEdit console;
    // The console catches the message that the clock expired.
    area.console = &console;
    QVERIFY(Start_game(area, 2));
    area.Player_pass();  // seat 1 to move
    Set_used(area, 1, 301000);
    Invoke(area, "Timer_game");

    QVERIFY(console.toPlainText().contains(QStringLiteral("The clock expired for Player 2")));
    // The first move is seat 0's pass, and the second is seat 1's forced resignation.
    QCOMPARE(area.moves.size(), qsizetype(2));
    QCOMPARE(area.moves.last()->seat, 1);
    QVERIFY(area.moves.last()->resign);
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    // With two players, the seat that did not run out wins.
    QVERIFY(area.winners[0] && !area.winners[1]);
}

void TestGameClock::offline_three_players_the_expiring_seat_passes_for_good()
{
    RenderArea area;
    QVERIFY(Start_game(area, 3));
    // The pointer is kept to show later that the same timer goes on ticking and is not replaced.
    QTimer* timer = area.game_timer;
    Set_used(area, 0, 301000);
    Invoke(area, "Timer_game");

    QCOMPARE(area.moves.size(), qsizetype(1));
    QVERIFY(area.moves.last()->pass_all);
    QVERIFY(area.passed_all[0]);
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    // With seat 0 passed for good, the turn moves on to seat 1.
    QCOMPARE(area.player_to_move, 1);
    // The two seats still playing tick on, and their time can run out too.
    QCOMPARE(area.game_timer, timer);
    QVERIFY(timer->isActive());
    Set_used(area, 1, 301000);
    Invoke(area, "Timer_game");
    QCOMPARE(area.moves.size(), qsizetype(2));
    QVERIFY(area.passed_all[1]);
    QCOMPARE(area.player_to_move, 2);
}

void TestGameClock::online_only_the_expiring_client_reports_and_moves()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    area.logged_in = true;
    area.local_seat = 0;
    // The game id leads every frame that the server receives.
    area.game_id = 12;
    FrameCollector server;
    QVERIFY(server.Connect(area));
    Set_used(area, 0, 301000);
    Invoke(area, "Timer_game");

    // The frames arrive asynchronously, so the test waits until all three are in.
    QTRY_COMPARE(server.Frames().size(), qsizetype(3));
    QCOMPARE(server.Frames(), QStringList() << "clock_expired::12,Player 1"
                                            << "player_score::12,0"
                                            << "player_move::12=resign,0,");
    QCOMPARE(area.game_state, int(GAME_FINISHED));
}

void TestGameClock::online_other_clients_only_stop_their_tick()
{
    // The same check runs for a client playing the other seat and for an observer, who has no
    // seat.
    for (int state : {int(GAME_PLAYING), int(GAME_OBSERVING)}) {
        RenderArea area;
        QVERIFY(Start_game(area, 2));
        area.game_state = state;
        area.logged_in = true;
        area.local_seat = state == GAME_PLAYING ? 1 : -1;
        Set_used(area, 0, 301000);
        Invoke(area, "Timer_game");
        // Only the client whose clock ran out sends the forced move; the others stop ticking and
        // record nothing.
        QVERIFY(!area.game_timer->isActive());
        QVERIFY(area.moves.isEmpty());
        QCOMPARE(area.game_state, state);
    }
}

void TestGameClock::three_players_the_tick_goes_on_after_the_forced_move_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("local_seat");
    QTest::newRow("another player's client") << int(GAME_PLAYING) << 2;
    QTest::newRow("an observer's client") << int(GAME_OBSERVING) << -1;
}

void TestGameClock::three_players_the_tick_goes_on_after_the_forced_move()
{
    QFETCH(int, state);
    QFETCH(int, local_seat);
    RenderArea area;
    QVERIFY(Start_game(area, 3));
    area.game_state = state;
    area.logged_in = true;
    area.local_seat = local_seat;
    Set_used(area, 0, 301000);
    Invoke(area, "Timer_game");
    // Stopped until the expiring seat's client sends its forced move.
    QVERIFY(!area.game_timer->isActive());
    QVERIFY(area.moves.isEmpty());

    // Stands for the forced move arriving from the expiring seat's client.
    area.Game_make_next_move(New_move_without_piece(0, MOVE_PASS_ALL), true, false);
    QCOMPARE(area.player_to_move, 1);
    QVERIFY(area.game_timer->isActive());
    // Seat 1's clock is seen to run, and its time-out is noticed in turn.
    Set_used(area, 1, 61200);
    Invoke(area, "Timer_game");
    // The text shows that the restarted tick follows seat 1's clock.
    QCOMPARE(area.clock_texts[1], QStringLiteral("03:59"));
    Set_used(area, 1, 301000);
    Invoke(area, "Timer_game");
    QVERIFY(!area.game_timer->isActive());
    // This client records no move for seat 1 either; it only stops its tick.
    QCOMPARE(area.moves.size(), qsizetype(1));
}

void TestGameClock::a_review_is_not_timed()
{
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    // A review shows the full limit on the clocks but starts no game timer.
    area.Begin_game_review();
    Finish_zoom_in(area);
    QCOMPARE(area.clock_texts[0], QStringLiteral("05:00"));
    QVERIFY(!area.game_timer);
    area.time_used[0] = QTime(0, 0);
    area.Game_make_next_move(New_move_without_piece(0, MOVE_PASS), true, false);
    // A move made in a review charges no time.
    QCOMPARE(area.time_used[0], QTime(0, 0));
}

QUORBEL_TEST_MAIN(TestGameClock)
#include "tst_game_clock.moc"
