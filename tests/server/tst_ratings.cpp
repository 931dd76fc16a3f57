// The rating changes of a finished game, from seats of unequal ratings: the favourite
// gains little by winning and loses much by losing, so a sign slipped into the
// expected score shows at once.
#include <QtTest>

#include "server/ratings.h"

Q_DECLARE_METATYPE(QList<Seat_standing>)

class RatingsTest : public QObject {
    Q_OBJECT

private slots:
    void changes_follow_the_expected_score_data()
    {
        QTest::addColumn<QList<Seat_standing>>("seats");
        QTest::addColumn<QList<int>>("changes");

        // 1800 against 1400: the favourite's expected score is 1 / (1 + 10^-1) = 0.909.
        QTest::newRow("2: the favourite wins")
            << QList<Seat_standing>{{1800, 30, false}, {1400, 10, false}} << QList<int>{3, -3};
        QTest::newRow("2: the outsider wins")
            << QList<Seat_standing>{{1800, 10, false}, {1400, 30, false}} << QList<int>{-29, 29};
        QTest::newRow("2: a tie costs the favourite")
            << QList<Seat_standing>{{1800, 20, false}, {1400, 20, false}} << QList<int>{-13, 13};
        QTest::newRow("2: the favourite resigned ahead on points")
            << QList<Seat_standing>{{1800, 30, true}, {1400, 10, false}} << QList<int>{-29, 29};
        // Three seats: K = 16 for each of the two matches of a seat.
        QTest::newRow("3: the lowest rated wins")
            << QList<Seat_standing>{{1700, 10, false}, {1600, 20, false}, {1500, 30, false}}
            << QList<int>{-22, 0, 22};
        QTest::newRow("3: the highest rated wins")
            << QList<Seat_standing>{{1700, 30, false}, {1600, 20, false}, {1500, 10, false}}
            << QList<int>{10, 0, -10};
        QTest::newRow("3: the leader resigned, the others tie")
            << QList<Seat_standing>{{1700, 40, true}, {1600, 20, false}, {1500, 20, false}}
            << QList<int>{-22, 8, 14};
        QTest::newRow("3: all tie")
            << QList<Seat_standing>{{1650, 20, false}, {1600, 20, false}, {1500, 20, false}}
            << QList<int>{-4, -1, 5};
        QTest::newRow("1: a lone seat is unrated") << QList<Seat_standing>{{1700, 20, false}} << QList<int>{0};
    }

    void changes_follow_the_expected_score()
    {
        QFETCH(QList<Seat_standing>, seats);
        QTEST(Rating_changes(seats), "changes");
    }
};

QTEST_APPLESS_MAIN(RatingsTest)
#include "tst_ratings.moc"
