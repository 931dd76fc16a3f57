// The server's game follows the shared turn rule over a sequence of moves: each
// kind sets its seat's flags (a piece clears a pass), then the end or the next seat.
#include <QtTest>

#include "server/game.h"

namespace {

// One letter per move, each made by the seat to move: 'P' a piece, 'p' a pass, 'a' a
// pass for the rest of the game, 'r' a resignation.
Move_kind Kind(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'p': return protocol::MOVE_PASS;
    case 'a': return protocol::MOVE_PASS_ALL;
    case 'r': return protocol::MOVE_RESIGN;
    default: return protocol::MOVE_PIECE;
    }
}

}  // namespace

class GameTurnsTest : public QObject {
    Q_OBJECT

private slots:
    void moves_hand_the_turn_on_until_the_end_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("ended_after");  // moves until the end; -1: the game goes on
        QTest::addColumn<int>("to_move");

        QTest::newRow("2: pieces alternate") << 2 << "PPP" << -1 << 1;
        QTest::newRow("2: pass and pass ends it") << 2 << "pp" << 2 << 1;
        QTest::newRow("2: a piece clears its seat's pass") << 2 << "pPPp" << -1 << 0;
        QTest::newRow("2: passes after a cleared pass end it") << 2 << "pPPpp" << 5 << 0;
        QTest::newRow("2: a resignation ends it") << 2 << "Pr" << 2 << 1;
        QTest::newRow("2: the other seat plays on alone after a pass for good") << 2 << "aPP" << -1 << 1;
        QTest::newRow("2: ... until it passes too") << 2 << "aPPp" << 4 << 1;
        QTest::newRow("3: a pass for good is stepped over") << 3 << "PaPP" << -1 << 2;
        QTest::newRow("3: a resigned seat is stepped over") << 3 << "rPPP" << -1 << 2;
        QTest::newRow("3: two resignations end it") << 3 << "rr" << 2 << 1;
        QTest::newRow("3: every seat passed ends it") << 3 << "ppp" << 3 << 2;
        QTest::newRow("3: passed, resigned and passed for good end it") << 3 << "pra" << 3 << 2;
    }

    void moves_hand_the_turn_on_until_the_end()
    {
        QFETCH(int, players);
        QFETCH(QString, moves);
        QFETCH(int, ended_after);
        Game game;
        game.players = players;
        game.seats.resize(players);
        int made = 0;
        bool ended = false;
        for (const QChar move : moves) {
            QVERIFY2(!ended, "a move after the end");
            ended = game.Apply_move(Kind(move));
            ++made;
        }
        QCOMPARE(ended, ended_after == made);
        QCOMPARE(game.phase == Game_phase::Ended, ended);
        QTEST(game.to_move, "to_move");
    }
};

QTEST_GUILESS_MAIN(GameTurnsTest)
#include "tst_game_turns.moc"
