// The turn rule the client's engine and the server share: the end of the game and
// the next seat after a move, for two and three players, and what a move does to its
// seat's flags (a piece move no client can play counts as a pass), and the move
// forced on a seat whose clock ran out.
#include <QtTest>

#include "protocol/turn_rule.h"

namespace {

// One letter per seat, the flags after the move: '.' none, 'p' passed, 'a' passed
// for the rest of the game, 'r' resigned.
QList<protocol::Turn_seat> Seats(const QString& flags)
{
    QList<protocol::Turn_seat> seats;
    // Each character gives one seat, with passed, passed for good and resigned set for 'p', 'a'
    // and 'r'. Any other character, such as '.', sets no flag.
    for (const QChar flag : flags)
        seats.append({flag == QLatin1Char('p'), flag == QLatin1Char('a'), flag == QLatin1Char('r')});
    return seats;
}

// The letter of a seat's one flag, as Seats() reads it.
QString Flag(const protocol::Turn_seat& seat)
{
    // More than one flag gives "several", which no row expects, so such a seat fails the test
    // instead of matching one letter.
    const int set = int(seat.passed) + int(seat.passed_all) + int(seat.resigned);
    if (set > 1)
        return QStringLiteral("several");
    return seat.passed ? QStringLiteral("p") : seat.passed_all ? QStringLiteral("a")
                       : seat.resigned                         ? QStringLiteral("r")
                                                               : QStringLiteral(".");
}

}  // namespace

class TurnRuleTest : public QObject {
    Q_OBJECT

private slots:
    void the_rule_ends_the_game_or_names_the_next_seat_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("mover");
        QTest::addColumn<bool>("game_over");
        QTest::addColumn<int>("seat");
        // In every row where the game ends, the expected seat is the mover itself.
        QTest::addColumn<QString>("passed_over");  // the seats stepped over, in order

        QTest::newRow("2: a piece hands the turn on") << ".." << 0 << false << 1 << "";
        QTest::newRow("2: the second seat's piece hands it back") << ".." << 1 << false << 0 << "";
        QTest::newRow("2: a pass hands the turn on") << "p." << 0 << false << 1 << "";
        // A plain pass does not skip the seat; only passing for good or resigning does.
        QTest::newRow("2: a seat that passed still gets its turn") << ".p" << 0 << false << 1 << "";
        QTest::newRow("2: both passed ends the game") << "pp" << 1 << true << 1 << "";
        QTest::newRow("2: a pass after a pass for good ends it") << "ap" << 1 << true << 1 << "";
        QTest::newRow("2: a resignation ends it") << "r." << 0 << true << 0 << "";
        // From ".a", seat 1 has passed for good and is stepped over, so the turn comes back to the
        // mover, seat 0, and "1" is recorded.
        QTest::newRow("2: past a seat that passed for good, the mover again")
            << ".a" << 0 << false << 0 << "1";
        QTest::newRow("3: a pass hands the turn on") << "p.." << 0 << false << 1 << "";
        QTest::newRow("3: a seat that passed for good is stepped over") << ".a." << 0 << false << 2 << "1";
        // From seat 1 in "..r", resigned seat 2 is skipped and the turn wraps to seat 0.
        QTest::newRow("3: a resigned seat is stepped over, round the end") << "..r" << 1 << false << 0 << "2";
        QTest::newRow("3: one resignation, the game goes on") << "r.." << 0 << false << 1 << "";
        // One seat left in play ends the game even though that seat has not passed.
        QTest::newRow("3: all but one resigned ends it, unpassed") << "rr." << 1 << true << 1 << "";
        QTest::newRow("3: two passes, the third seat moves") << "pp." << 1 << false << 2 << "";
        QTest::newRow("3: every seat passed ends it") << "ppp" << 2 << true << 2 << "";
        QTest::newRow("3: passed, resigned and passed for good ends it") << "pra" << 0 << true << 0 << "";
        // From seat 1 in "a.r", seat 2 (resigned) and then seat 0 (passed for good) are stepped
        // over in that order, giving "20", and seat 1 moves again.
        QTest::newRow("3: the only seat left moves again after a round") << "a.r" << 1 << false << 1 << "20";
        QTest::newRow("3: a passed seat moves before one that passed for good")
            << "pa." << 2 << false << 0 << "";
    }

    void the_rule_ends_the_game_or_names_the_next_seat()
    {
        QFETCH(QString, flags);
        QFETCH(int, mover);
        const protocol::Next_turn next = protocol::Next_turn_after(Seats(flags), mover);
        QTEST(next.game_over, "game_over");
        QTEST(next.seat, "seat");
        QString passed_over;
        // The seats stepped over are joined as digits, so {2, 0} becomes "20".
        for (const int seat : next.passed_over)
            passed_over += QString::number(seat);
        QTEST(passed_over, "passed_over");
    }

    void a_move_sets_its_seats_flags_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("played");
        QTest::addColumn<QString>("after");
        QTest::newRow("a pass") << "." << int(protocol::MOVE_PASS) << true << "p";
        QTest::newRow("a pass for the rest of the game") << "." << int(protocol::MOVE_PASS_ALL) << true << "a";
        QTest::newRow("a resignation") << "." << int(protocol::MOVE_RESIGN) << true << "r";
        QTest::newRow("a played piece clears the pass") << "p" << int(protocol::MOVE_PIECE) << true << ".";
        // A piece move that no client can play sets the pass flag as a pass would, and it does not
        // clear a pass that is already set.
        QTest::newRow("a piece no client can play counts as a pass")
            << "." << int(protocol::MOVE_PIECE) << false << "p";
        QTest::newRow("a piece no client can play keeps the pass") << "p" << int(protocol::MOVE_PIECE) << false << "p";
    }

    void a_move_sets_its_seats_flags()
    {
        QFETCH(QString, before);
        QFETCH(int, kind);
        QFETCH(bool, played);
        // This copies the one seat that "before" describes; Apply_move_to_seat changes that copy
        // in place.
        protocol::Turn_seat seat = Seats(before)[0];
        protocol::Apply_move_to_seat(seat, protocol::Move_kind(kind), played);
        QTEST(Flag(seat), "after");
    }

    void a_clock_that_runs_out_forces_its_seats_move_data()
    {
        // The flags before the forced move of `mover`, and what follows it.
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("mover");
        QTest::addColumn<int>("forced");
        QTest::addColumn<bool>("game_over");
        QTest::addColumn<int>("seat");
        const int resign = int(protocol::MOVE_RESIGN);
        const int pass_all = int(protocol::MOVE_PASS_ALL);
        // Two seats expect resignation and three seats expect a pass for good, because
        // Clock_expired_move is given only the seat count.
        QTest::newRow("2: the seat resigns, which ends the game") << ".." << 0 << resign << true << 0;
        QTest::newRow("2: the second seat too") << "p." << 1 << resign << true << 1;
        QTest::newRow("3: the seat passes for good, the game goes on") << "..." << 1 << pass_all << false << 2;
        // From seat 1 in "..a", seat 1 passes for good, seat 2 has already passed for good and is
        // stepped over, so seat 0 moves.
        QTest::newRow("3: past a seat that passed for good") << "..a" << 1 << pass_all << false << 0;
        QTest::newRow("3: after two passes it ends the game") << "pp." << 2 << pass_all << true << 2;
        // In "ra." seat 2 passes for good; seat 0 has resigned and seat 1 has passed for good, so
        // no seat is left to move.
        QTest::newRow("3: the last seat in play ends it") << "ra." << 2 << pass_all << true << 2;
    }

    void a_clock_that_runs_out_forces_its_seats_move()
    {
        QFETCH(QString, flags);
        QFETCH(int, mover);
        QList<protocol::Turn_seat> seats = Seats(flags);
        const protocol::Move_kind forced = protocol::Clock_expired_move(int(seats.size()));
        QTEST(int(forced), "forced");
        // The forced move is applied to the mover before the turn rule runs, just as a chosen move
        // would be.
        protocol::Apply_move_to_seat(seats[mover], forced);
        const protocol::Next_turn next = protocol::Next_turn_after(seats, mover);
        QTEST(next.game_over, "game_over");
        QTEST(next.seat, "seat");
    }

    void moves_no_client_can_play_do_not_keep_the_game_going_data()
    {
        // The flags before the move of `mover`, a piece move that no client can play.
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("mover");
        QTest::addColumn<bool>("game_over");
        // The unplayable move counts as seat 1's pass, so both seats have passed and the game
        // ends.
        QTest::newRow("2: the answer to a pass ends the game") << "p." << 1 << true;
        QTest::newRow("2: the first move of a round hands the turn on") << ".." << 0 << false;
        // Seat 0's counted pass leaves only seat 1, which has passed for good, so the game ends.
        QTest::newRow("2: the only seat in play ends it") << ".a" << 0 << true;
        QTest::newRow("3: the answer to two passes ends it") << "pp." << 2 << true;
        // Here only two of the three seats have passed, so seat 2 still moves.
        QTest::newRow("3: the answer to one pass hands the turn on") << "p.." << 1 << false;
    }

    void moves_no_client_can_play_do_not_keep_the_game_going()
    {
        QFETCH(QString, flags);
        QFETCH(int, mover);
        QList<protocol::Turn_seat> seats = Seats(flags);
        protocol::Apply_move_to_seat(seats[mover], protocol::MOVE_PIECE, false);
        QTEST(protocol::Next_turn_after(seats, mover).game_over, "game_over");
    }
};

QTEST_APPLESS_MAIN(TurnRuleTest)
#include "tst_turn_rule.moc"
