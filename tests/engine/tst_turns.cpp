// Turns and moves: the turn rule after passes, passes for the rest of the game,
// resignations, piece moves and piece moves no client can play; seat buttons out of turn; which seat buttons are
// enabled offline and online; and what an online client sends, in which order.
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"


using namespace game_fixture;

// Each test starts a fresh game through game_fixture's Start_game and drives it through RenderArea
// slots, buttons and moves.
class TestTurns : public QObject {
    Q_OBJECT

private slots:
    void turn_rule_data();
    void turn_rule();
    void seat_buttons_out_of_turn_do_nothing_data();
    void seat_buttons_out_of_turn_do_nothing();
    void seat_buttons_make_their_move_data();
    void seat_buttons_make_their_move();
    void button_rule_data();
    void button_rule();
    void a_two_seat_game_leaves_seat_2_buttons_alone();
    void game_ending_move_is_sent_after_the_score();
    void replayed_and_received_moves_are_never_sent();
};

// Before each move the seat to move is recorded and compared with the seats column, so a row
// checks the turn order as well as the end. In "p m p" with two seats, seat 0 passes, seat 1 plays
// and seat 0 passes again: the game goes on with seat 1 to move.
void TestTurns::turn_rule_data()
{
    // Moves in turn order: p pass, a pass all, r resign, m a legal piece move, u a
    // piece move received from the server that no client can play.
    QTest::addColumn<int>("players");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("seats");  // the seat that made each move
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("to_move");

    QTest::newRow("two players: pass, pass ends the game with the last mover to move")
        << 2 << "p p" << "0 1" << true << 1;
    QTest::newRow("two players: one resignation ends the game at once")
        << 2 << "r" << "0" << true << 0;
    QTest::newRow("two players: a piece after a pass goes on")
        << 2 << "p m" << "0 1" << false << 0;
    QTest::newRow("two players: pass, then the same seat passes again after a piece")
        << 2 << "p m p" << "0 1 0" << false << 1;
    // Seat 0 passes all and is skipped from then on: seats 1 and 2 alternate until seat 1's pass
    // leaves seat 2 to move.
    QTest::newRow("three players: a seat that passed all never moves again")
        << 3 << "a m m m m p" << "0 1 2 1 2 1" << false << 2;
    QTest::newRow("three players: passed all, then the other two pass: over")
        << 3 << "a m m p p" << "0 1 2 1 2" << true << 2;
    // Seat 0 passes, both others play, seat 0 resigns and seat 1 passes; seat 2 is still to move,
    // so the game goes on.
    QTest::newRow("three players: pass, resign, pass leaves seat 2 to move")
        << 3 << "p m m r p" << "0 1 2 0 1" << false << 2;
    QTest::newRow("three players: ... and seat 2's pass ends it")
        << 3 << "p m m r p p" << "0 1 2 0 1 2" << true << 2;
    QTest::newRow("three players: ... or seat 1's resignation ends it")
        << 3 << "p m m r r" << "0 1 2 0 1" << true << 1;
    QTest::newRow("three players: two resignations end it at once")
        << 3 << "r r" << "0 1" << true << 1;
    QTest::newRow("three players: a pass is lost by playing a piece")
        << 3 << "p m p m p" << "0 1 2 0 1" << false << 2;
    // The unplayable piece from seat 0 counts as its pass and completes the round of passes.
    QTest::newRow("two players: a pass answered by a piece no client can play ends it")
        << 2 << "m p u" << "0 1 0" << true << 0;
    QTest::newRow("two players: such a piece counts as a pass the next pass completes")
        << 2 << "u p" << "0 1" << true << 1;
    QTest::newRow("two players: such a piece's pass is lost by playing a piece")
        << 2 << "u m m p" << "0 1 0 1" << false << 0;
    QTest::newRow("three players: two passes and such a piece end it")
        << 3 << "p p u" << "0 1 2" << true << 2;
}

// Seed 7 makes the random piece moves repeat on every run. recorded counts only the moves expected
// in area.moves, because an unplayable move leaves nothing there.
void TestTurns::turn_rule()
{
    QFETCH(int, players);
    QFETCH(QString, kinds);
    QFETCH(QString, seats);
    QFETCH(bool, finished);
    QFETCH(int, to_move);

    RenderArea area;
    QVERIFY(Start_game(area, players));
    QRandomGenerator random(7);
    QStringList movers;
    qsizetype recorded = 0;
    for (const QString& kind : kinds.split(QLatin1Char(' '))) {
        QCOMPARE(area.game_state, int(GAME_PLAYING));
        movers << QString::number(area.player_to_move);
        // The game must still be playing before every move, so a row cannot go on after the game
        // has ended.
        if (kind == QLatin1String("u")) {
            // A piece the game does not have: the turn ends, nothing is recorded.
            area.game_id = 57;  // the server's number, which the move names
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A move from the server cannot be played"));
            // The piece index is pieces.size(), one past the last piece, so no client can place
            // it.
            area.Handle_received_move(QStringLiteral("%1=piece,%2,%3,0,0,0")
                                          .arg(area.game_id)
                                          .arg(area.player_to_move)
                                          .arg(area.pieces.size()));
            // Skips ++recorded, since Handle_received_move records nothing for this move.
            continue;
        }
        ++recorded;
        PlayerMove* move = nullptr;
        if (kind == QLatin1String("m"))
            move = Random_legal_piece_move(area, random);
        else
            move = New_move_without_piece(area.player_to_move,
                                          kind == QLatin1String("p")   ? MOVE_PASS
                                          : kind == QLatin1String("a") ? MOVE_PASS_ALL
                                                                       : MOVE_RESIGN);
        QVERIFY(move);
        area.Game_make_next_move(move, true, true);
    }
    QCOMPARE(movers.join(QLatin1Char(' ')), seats);
    QCOMPARE(area.game_state, int(finished ? GAME_FINISHED : GAME_PLAYING));
    QCOMPARE(area.player_to_move, to_move);
    QCOMPARE(area.moves.size(), recorded);
    if (finished)
        QVERIFY(area.game_over_highlight);  // scored
}

// Slot names count seats from 1: Player_2 is seat 1, as the row names show.
void TestTurns::seat_buttons_out_of_turn_do_nothing_data()
{
    QTest::addColumn<int>("to_move");
    QTest::addColumn<QString>("slot");
    QTest::newRow("seat 1's Pass while seat 0 is to move") << 0 << "Player_2_pass";
    QTest::newRow("seat 2's Pass All while seat 0 is to move") << 0 << "Player_3_pass_all";
    QTest::newRow("seat 1's Resign while seat 0 is to move") << 0 << "Player_2_resign";
    QTest::newRow("seat 1's Abort while seat 0 is to move") << 0 << "Player_2_abort";
    QTest::newRow("seat 0's Pass while seat 2 is to move") << 2 << "Player_1_pass";
    QTest::newRow("seat 0's Abort while seat 1 is to move") << 1 << "Player_1_abort";
}

// Invokes the named slot for a seat that is not to move. Nothing may change: no move is made, turn
// and state stay, and no seat's flags are set.
void TestTurns::seat_buttons_out_of_turn_do_nothing()
{
    QFETCH(int, to_move);
    QFETCH(QString, slot);

    RenderArea area;
    QVERIFY(Start_game(area, 3));
    // Turn is set directly, without any moves.
    area.player_to_move = to_move;
    Invoke(area, slot.toLatin1().constData());
    QVERIFY(area.moves.isEmpty());
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    QCOMPARE(area.player_to_move, to_move);
    for (int seat = 0; seat < 3; ++seat)
        QVERIFY(!area.passed[seat] && !area.passed_all[seat] && !area.resigned[seat]);
}

void TestTurns::seat_buttons_make_their_move_data()
{
    QTest::addColumn<int>("button");  // 0 Pass, 1 Pass All, 2 Resign
    QTest::addColumn<int>("kind");
    QTest::newRow("Pass") << 0 << int(MOVE_PASS);
    QTest::newRow("Pass All") << 1 << int(MOVE_PASS_ALL);
    QTest::newRow("Resign") << 2 << int(MOVE_RESIGN);
}

// Seat 0 passes through its own slot first, so moves holds one entry before the click, and seat
// 1's buttons are the ones to press.
void TestTurns::seat_buttons_make_their_move()
{
    QFETCH(int, button);
    QFETCH(int, kind);

    RenderArea area;
    QVERIFY(Start_game(area, 3));
    Invoke(area, "Player_1_pass");  // seat 1 is to move now
    QPushButton* buttons[3] = {area.pass_buttons[1], area.pass_all_buttons[1],
                               area.resign_buttons[1]};
    QVERIFY(buttons[button]->isEnabled());
    buttons[button]->click();

    // The pass by seat 0 plus the clicked move.
    QCOMPARE(area.moves.size(), qsizetype(2));
    const PlayerMove* move = area.moves.last();
    QCOMPARE(move->seat, 1);
    QCOMPARE(int(move->Kind()), kind);
    // A move without a piece carries -1 in all four piece fields.
    QCOMPARE(move->piece, -1);
    QCOMPARE(move->tile, -1);
    QCOMPARE(move->rotation, -1);
    QCOMPARE(move->board_tile, -1);
    // The turn passes on to seat 2 after seat 1's move.
    QCOMPARE(area.player_to_move, 2);
}

// enabled holds one character per seat, 1 for enabled. All four buttons of a seat are expected to
// share that value.
void TestTurns::button_rule_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("logged_in");
    QTest::addColumn<int>("local_seat");
    QTest::addColumn<int>("to_move");
    QTest::addColumn<QString>("enabled");  // per seat 0..2

    QTest::newRow("offline: only the seat to move")
        << int(GAME_PLAYING) << false << -1 << 1 << "010";
    QTest::newRow("online: the seat to move on its own client")
        << int(GAME_PLAYING) << true << 1 << 1 << "010";
    QTest::newRow("online: the seat to move on another client stays disabled")
        << int(GAME_PLAYING) << true << 0 << 1 << "000";
    QTest::newRow("online observer: nothing") << int(GAME_OBSERVING) << true << -1 << 2 << "000";
    QTest::newRow("review: the seat to move") << int(GAME_REVIEWING) << false << -1 << 2 << "001";
    QTest::newRow("finished: nothing") << int(GAME_FINISHED) << false << -1 << 0 << "000";
    QTest::newRow("no document: nothing") << int(GAME_NONE) << false << -1 << 0 << "000";
}

void TestTurns::button_rule()
{
    QFETCH(int, state);
    QFETCH(bool, logged_in);
    QFETCH(int, local_seat);
    QFETCH(int, to_move);
    QFETCH(QString, enabled);

    RenderArea area;
    QVERIFY(Start_game(area, 3));
    // The state fields are set directly after Start_game, then the buttons are recomputed from
    // them alone.
    area.game_state = state;
    area.logged_in = logged_in;
    area.local_seat = local_seat;
    area.player_to_move = to_move;
    area.Set_enabled_game_play_buttons();
    for (int seat = 0; seat < 3; ++seat) {
        const bool expected = enabled[seat] == QLatin1Char('1');
        for (QPushButton* button : {area.pass_buttons[seat], area.pass_all_buttons[seat],
                                    area.resign_buttons[seat], area.abort_buttons[seat]})
            QCOMPARE(button->isEnabled(), expected);
    }
}

// With two seats, seat 2's buttons keep whatever state they had. Seat 0, to move, is enabled and
// seat 1 is not.
void TestTurns::a_two_seat_game_leaves_seat_2_buttons_alone()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    // Opposite states are forced so that a change in either direction would show.
    area.pass_buttons[2]->setEnabled(true);
    area.resign_buttons[2]->setEnabled(false);
    area.Set_enabled_game_play_buttons();
    QVERIFY(area.pass_buttons[2]->isEnabled());
    QVERIFY(!area.resign_buttons[2]->isEnabled());
    QVERIFY(area.pass_buttons[0]->isEnabled());
    QVERIFY(!area.pass_buttons[1]->isEnabled());
}

// A locally made game-ending pass is sent to the server after the score frame, in that order.
void TestTurns::game_ending_move_is_sent_after_the_score()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    area.logged_in = true;
    area.local_seat = 1;
    area.game_id = 57;
    FrameCollector server;
    QVERIFY(server.Connect(area));

    // Seat 0's pass arrives from the server: recorded, not sent back.
    area.Game_make_next_move(New_move_without_piece(0, MOVE_PASS), true, false);
    QCOMPARE(area.moves.size(), qsizetype(1));
    // The local seat's pass ends the game.
    area.Player_pass();
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    // QTRY_COMPARE spins the event loop until both frames arrive or its timeout passes.
    QTRY_COMPARE(server.Frames().size(), qsizetype(2));
    QCOMPARE(server.Frames(),
             QStringList() << "player_score::57,0" << "player_move::57=pass,1,");
}

// A move made with the false flags, one made while reviewing and one made while observing must
// each send nothing to the server.
void TestTurns::replayed_and_received_moves_are_never_sent()
{
    RenderArea area;
    QVERIFY(Start_game(area, 3));
    area.logged_in = true;
    area.local_seat = 0;
    FrameCollector server;
    QVERIFY(server.Connect(area));

    auto* received = New_move_without_piece(0, MOVE_PASS);
    area.Game_make_next_move(received, false, false);
    // The test frees this move itself after the call.
    delete received;
    area.game_state = GAME_REVIEWING;
    area.Game_make_next_move(New_move_without_piece(1, MOVE_PASS_ALL), true, true);
    area.game_state = GAME_OBSERVING;
    QRandomGenerator random(3);
    PlayerMove* piece_move = Random_legal_piece_move(area, random);
    QVERIFY(piece_move);
    area.Game_make_next_move(piece_move, true, true);
    // A piece move made while observing leaves the state as it was.
    QCOMPARE(area.game_state, int(GAME_OBSERVING));

    // Everything written before the marker has arrived by the time it arrives.
    area.Write_to_server(QStringLiteral("marker::"));
    // Exactly one frame, the marker, shows that nothing was written before it.
    QTRY_COMPARE(server.Frames().size(), qsizetype(1));
    QCOMPARE(server.Frames().first(), QStringLiteral("marker::"));
}

QUORBEL_TEST_MAIN(TestTurns)
#include "tst_turns.moc"
