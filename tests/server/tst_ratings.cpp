// The judgement of a finished game by seat: the outcomes and the result text, with
// ties and three seats; and the rating changes, from seats of unequal ratings: the
// favourite gains little by winning and loses much by losing, so a sign slipped
// into the expected score shows at once.
#include <QtTest>

#include "server/ratings.h"

// Lets a list of seats be a test data column; each seat is written as its rating, its points and
// whether it is out of play, as the rows read.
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
        // The favourite's win above fits a factor of 32: 32 × (1 − 0.909) = 2.9, so 3; losing
        // gives 32 × (0 − 0.909) = −29.1, so −29.
        QTest::newRow("2: the outsider wins")
            << QList<Seat_standing>{{1800, 10, false}, {1400, 30, false}} << QList<int>{-29, 29};
        // 32 × (0.5 − 0.909) = −13.1, so −13: a tie is below what the favourite is expected to
        // score.
        QTest::newRow("2: a tie costs the favourite")
            << QList<Seat_standing>{{1800, 20, false}, {1400, 20, false}} << QList<int>{-13, 13};
        // Resigning counts as losing whatever the points, so this is the outsider's win again.
        QTest::newRow("2: the favourite resigned ahead on points")
            << QList<Seat_standing>{{1800, 30, true}, {1400, 10, false}} << QList<int>{-29, 29};
        // Three seats: K = 16 for each of the two matches of a seat.
        QTest::newRow("3: the lowest rated wins")
            << QList<Seat_standing>{{1700, 10, false}, {1600, 20, false}, {1500, 30, false}}
            << QList<int>{-22, 0, 22};
        // In the row above, 1700 expects 0.640 against 1600 and 0.760 against 1500, so losing both
        // gives 16 × −1.400 = −22.4, so −22; 1600's win and loss cancel to 0. Here 1700 wins both:
        // 16 × (0.360 + 0.240) = 9.6, so 10.
        QTest::newRow("3: the highest rated wins")
            << QList<Seat_standing>{{1700, 30, false}, {1600, 20, false}, {1500, 10, false}}
            << QList<int>{10, 0, -10};
        // 1700 loses both as before, −22; 1600 gains 10.24 from the resigned seat and 16 × (0.5 −
        // 0.640) = −2.24 from the tie, so 8; 1500 gains 12.16 + 2.24, so 14.
        QTest::newRow("3: the leader resigned, the others tie")
            << QList<Seat_standing>{{1700, 40, true}, {1600, 20, false}, {1500, 20, false}}
            << QList<int>{-22, 8, 14};
        // In an all-round tie the higher rated pay: 1650 gets 16 × (0.5 − 0.571) + 16 × (0.5 −
        // 0.703) = −4.4, so −4.
        QTest::newRow("3: all tie")
            << QList<Seat_standing>{{1650, 20, false}, {1600, 20, false}, {1500, 20, false}}
            << QList<int>{-4, -1, 5};
        // A lone seat plays no match, so nothing changes.
        QTest::newRow("1: a lone seat is unrated") << QList<Seat_standing>{{1700, 20, false}} << QList<int>{0};
    }

    void changes_follow_the_expected_score()
    {
        QFETCH(QList<Seat_standing>, seats);
        QTEST(Rating_changes(seats), "changes");
    }

    void outcomes_follow_the_standing_data()
    {
        QTest::addColumn<QList<Seat_standing>>("seats");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<QString>("result");  // the seats are Ann, Bob and Cyd

        // Points decide the outcome; the ratings take no part.
        QTest::newRow("2: more points win, whatever the ratings")
            << QList<Seat_standing>{{1400, 30, false}, {1800, 10, false}} << "won,lost" << "won by Ann";
        QTest::newRow("2: equal points tie")
            << QList<Seat_standing>{{1600, 20, false}, {1600, 20, false}} << "tied,tied"
            << "tied between Ann and Bob";
        // A seat out of play loses even when ahead, and the other seat wins.
        QTest::newRow("2: a seat out of play loses ahead on points")
            << QList<Seat_standing>{{1600, 30, true}, {1600, 10, false}} << "lost,won" << "won by Bob";
        QTest::newRow("2: both out of play, no winner")
            << QList<Seat_standing>{{1600, 30, true}, {1600, 30, true}} << "lost,lost" << "no winner";
        // Every seat level on the top points ties, and the text names them joined by "and".
        QTest::newRow("3: two tie on top")
            << QList<Seat_standing>{{1600, 20, false}, {1600, 30, false}, {1600, 30, false}} << "lost,tied,tied"
            << "tied between Bob and Cyd";
        QTest::newRow("3: all tie")
            << QList<Seat_standing>{{1700, 20, false}, {1600, 20, false}, {1500, 20, false}} << "tied,tied,tied"
            << "tied between Ann and Bob and Cyd";
        QTest::newRow("3: the leader resigned, the best still in play wins")
            << QList<Seat_standing>{{1600, 40, true}, {1600, 10, false}, {1600, 20, false}} << "lost,lost,won"
            << "won by Cyd";
        // Out-of-play seats are set aside before the top is found, so Cyd wins with 0 points.
        QTest::newRow("3: a tie among the resigned counts for nothing")
            << QList<Seat_standing>{{1600, 30, true}, {1600, 30, true}, {1600, 0, false}} << "lost,lost,won"
            << "won by Cyd";
        QTest::newRow("3: every seat out of play")
            << QList<Seat_standing>{{1600, 10, true}, {1600, 20, true}, {1600, 30, true}} << "lost,lost,lost"
            << "no winner";
        QTest::newRow("1: a lone seat wins") << QList<Seat_standing>{{1600, 0, false}} << "won" << "won by Ann";
    }

    void outcomes_follow_the_standing()
    {
        QFETCH(QList<Seat_standing>, seats);
        const QList<Outcome> outcomes = Seat_outcomes(seats);
        QStringList texts;
        for (const Outcome outcome : outcomes)
            texts << Outcome_text(outcome);
        QTEST(texts.join(','), "outcomes");
        // Names are cut to the number of seats, so two-seat rows read Ann and Bob only.
        QTEST(Result_text(outcomes, QStringList{"Ann", "Bob", "Cyd"}.mid(0, seats.size())), "result");
    }

    void a_game_without_a_verdict_is_unrated()
    {
        QCOMPARE(Result_text({Outcome::Unrated, Outcome::Unrated}, {"Ann", "Bob"}),
                 QStringLiteral("unrated: no verdict"));
    }

    // The texts are what the database holds; what it holds reads back as the same outcome.
    void each_outcome_has_one_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        QTest::newRow("won") << "won" << int(Outcome::Won);
        QTest::newRow("lost") << "lost" << int(Outcome::Lost);
        QTest::newRow("tied") << "tied" << int(Outcome::Tied);
        QTest::newRow("unrated") << "unrated" << int(Outcome::Unrated);
    }

    void each_outcome_has_one_text()
    {
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QCOMPARE(Outcome_text(Outcome(outcome)), text);
        // Reading the text back gives the same outcome, so stored results read back unchanged.
        QCOMPARE(int(Outcome_of_text(text)), outcome);
    }

    // Any other text is a game the seat did not win.
    void another_text_reads_as_lost()
    {
        // The match is exact: a capital, a trailing blank or an empty text all read as lost.
        for (const char* text : {"pending", "", "Won", "won "})
            QCOMPARE(int(Outcome_of_text(QLatin1String(text))), int(Outcome::Lost));
    }
};

QTEST_APPLESS_MAIN(RatingsTest)
#include "tst_ratings.moc"
