// The per-session budget of requests that send to others, on a fake clock: a burst
// at once, then the steady rate, never more than a burst saved up, and a clock that
// goes back gives nothing; a run of refusals is told once; and moves over their
// budget are held, never dropped, and let go in order at the budget's rate.
#include <QtTest>

#include "server/send_budget.h"

namespace {

// How many of `requests` unit requests, sent `gap_ms` apart from time 0, the budget lets through.
int Let_through(Budget_rate rate, int requests, qint64 gap_ms, double cost = 1)
{
    Send_budget budget(rate);
    int passed = 0;
    for (int i = 0; i < requests; ++i)
        passed += budget.Spend(i * gap_ms, cost) ? 1 : 0;
    return passed;
}

}  // namespace

class Send_budget_test : public QObject {
    Q_OBJECT
private slots:
    void a_flood_is_cut_to_the_burst_and_the_rate_data()
    {
        QTest::addColumn<double>("burst");
        QTest::addColumn<double>("per_second");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("gap_ms");
        QTest::addColumn<double>("cost");
        QTest::addColumn<int>("passed");
        QTest::newRow("all at once: the burst") << 5.0 << 1.0 << 1000 << 0 << 1.0 << 5;
        // 10 s of one request a millisecond: the burst, then one a second.
        QTest::newRow("one a millisecond for 10 s") << 5.0 << 1.0 << 10000 << 1 << 1.0 << 5 + 9;
        QTest::newRow("slower than the rate: all") << 5.0 << 1.0 << 100 << 1000 << 1.0 << 100;
        QTest::newRow("costly requests at once") << 8.0 << 3.0 << 100 << 0 << 4.0 << 2;
        // 3 units a second pay for a request of 4 units every 4/3 s.
        QTest::newRow("costly requests for 12 s") << 8.0 << 3.0 << 1200 << 10 << 4.0 << 2 + 8;
        QTest::newRow("dearer than the burst: none") << 8.0 << 3.0 << 100 << 1000 << 9.0 << 0;
    }
    void a_flood_is_cut_to_the_burst_and_the_rate()
    {
        QFETCH(double, burst);
        QFETCH(double, per_second);
        QFETCH(int, requests);
        QFETCH(int, gap_ms);
        QFETCH(double, cost);
        QFETCH(int, passed);
        QCOMPARE(Let_through(Budget_rate{burst, per_second}, requests, gap_ms, cost), passed);
    }

    void a_quiet_hour_saves_up_no_more_than_a_burst()
    {
        Send_budget budget(Budget_rate{5, 1});
        const qint64 later = 3600 * 1000;
        int passed = 0;
        for (int i = 0; i < 100; ++i)
            passed += budget.Spend(later) ? 1 : 0;
        QCOMPARE(passed, 5);
    }

    void a_clock_that_goes_back_gives_nothing()
    {
        Send_budget budget(Budget_rate{1, 1});
        QVERIFY(budget.Spend(10000));
        QVERIFY(!budget.Spend(5000));
        QVERIFY(!budget.Spend(10999));
        QVERIFY(budget.Spend(11000));
    }

    void a_run_of_refusals_is_told_once()
    {
        Send_budget budget(Budget_rate{1, 1});
        QVERIFY(budget.Spend(0));
        QVERIFY(!budget.Spend(1));
        QVERIFY(budget.First_refusal());
        QVERIFY(!budget.Spend(2));
        QVERIFY(!budget.First_refusal());
        QVERIFY(budget.Spend(1000));
        QVERIFY(!budget.Spend(1001));
        QVERIFY(budget.First_refusal());
    }

    void held_moves_go_in_order_at_the_rate_data()
    {
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("gap_ms");
        QTest::addColumn<int>("held");
        QTest::newRow("a burst's worth at once: none held") << 20 << 0 << 0;
        QTest::newRow("30 at once: 10 held") << 30 << 0 << 10;
        // Twice the rate: the 40th move (at 3.9 s) is the first held, and every one after it waits.
        QTest::newRow("one every 100 ms: held once the burst is spent") << 60 << 100 << 21;
        QTest::newRow("one every 200 ms: never held") << 60 << 200 << 0;
    }
    void held_moves_go_in_order_at_the_rate()
    {
        QFETCH(int, moves);
        QFETCH(int, gap_ms);
        QFETCH(int, held);
        Move_pacer pacer(move_budget_rate);
        QStringList went;  // in the order they went
        QList<qint64> went_at;
        int held_count = 0;
        // A fake clock in steps of 1 ms; each step lets go what is due, then takes
        // what arrives, as the server does.
        for (qint64 now = 0, next = 0; went.size() < moves && now < 100000; ++now) {
            while (const std::optional<Held_move> move = pacer.Release(now)) {
                QCOMPARE(move->arrived_ms, move->arguments.toLongLong() * gap_ms);
                went << move->arguments;
                went_at << now;
            }
            while (next < moves && next * gap_ms == now) {
                const QString arguments = QString::number(next++);
                if (pacer.Arrive(now, arguments)) {
                    went << arguments;
                    went_at << now;
                } else {
                    ++held_count;
                }
            }
        }
        QCOMPARE(held_count, held);
        QStringList in_order;
        for (int i = 0; i < moves; ++i)
            in_order << QString::number(i);
        QCOMPARE(went, in_order);
        // Past the burst, never more than the rate: 5 a second.
        for (int i = int(move_budget_rate.burst); i < went_at.size(); ++i)
            QVERIFY2(went_at[i] >= qint64(i + 1 - move_budget_rate.burst) * 200,
                     qPrintable(QStringLiteral("move %1 went at %2 ms").arg(i).arg(went_at[i])));
    }

    void a_held_move_says_when_it_may_go()
    {
        Move_pacer pacer(Budget_rate{1, 5});
        QVERIFY(pacer.Arrive(1000, QStringLiteral("first")));
        QVERIFY(!pacer.Arrive(1000, QStringLiteral("second")));
        // Behind a held move, even a move the budget could pay waits its turn.
        QVERIFY(!pacer.Arrive(1300, QStringLiteral("third")));
        QVERIFY(pacer.First_hold());
        QVERIFY(!pacer.First_hold());
        QCOMPARE(pacer.Wait_ms(1000), 200);
        QCOMPARE(pacer.Wait_ms(1150), 50);
        QVERIFY(!pacer.Release(1199));
        QCOMPARE(pacer.Release(1200)->arguments, QStringLiteral("second"));
        QCOMPARE(pacer.First_held().arrived_ms, 1300);
        QCOMPARE(pacer.Release(1400)->arguments, QStringLiteral("third"));
        QVERIFY(!pacer.Holding());
        QCOMPARE(pacer.Wait_ms(1400), 0);
    }

    void a_chat_line_costs_a_unit_for_each_part_begun_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<double>("cost");
        QTest::newRow("empty") << 0 << 1.0;
        QTest::newRow("short") << 40 << 1.0;
        QTest::newRow("one part") << chat_characters_per_unit << 1.0;
        QTest::newRow("just past one part") << chat_characters_per_unit + 1 << 2.0;
        QTest::newRow("the longest line passed on") << 1000 << 4.0;
    }
    void a_chat_line_costs_a_unit_for_each_part_begun()
    {
        QFETCH(int, characters);
        QFETCH(double, cost);
        QCOMPARE(Chat_line_cost(characters), cost);
        // The longest line still fits in a burst.
        QVERIFY(Chat_line_cost(1000) <= chat_budget_rate.burst);
    }
};

QTEST_GUILESS_MAIN(Send_budget_test)
#include "tst_send_budget.moc"
