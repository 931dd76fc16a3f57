// A hostile client in a three-player game with two honest board widgets, through
// the real server: moves for another seat and out of turn (the server drops them),
// in its own turn a piece already placed and a tile that does not exist (relayed,
// since the server cannot see the board: the honest clients end that seat's turn as
// the server does), and finally a damaged frame (the server closes it, its seat
// passes for the rest of the game). The honest clients stay in step with each other
// and with the server, and the game goes on to its end.
#include <QtTest>

#include "tests/online/online_fixture.h"
#include "tests/test_main.h"

using namespace online_fixture;

namespace {

constexpr int hostile_seat = 2;

// Moves of the honest players until the hostile seat is to move; false when the
// game ended first or the clients fell out of step.
bool Play_until_hostile_turn(const QList<RenderArea*>& honest, QRandomGenerator& random)
{
    for (int i = 0; i < 10; ++i) {
        if (!In_step(honest) || honest[0]->game_state != GAME_PLAYING)
            return false;
        if (honest[0]->player_to_move == hostile_seat)
            return true;
        if (Play_moves(honest, honest, random, 1, 0) != 1)
            return false;
    }
    return false;
}

}  // namespace

class TestHostileClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Prepare_test_program()); }
    void cleanupTestCase() { Release_private_stores(); }
    void the_honest_clients_stay_in_step_and_the_game_goes_on();
};

void TestHostileClient::the_honest_clients_stay_in_step_and_the_game_goes_on()
{
    Server_process server;
    QVERIFY(server.Start());
    auto users = Register_players(server.Port(), {"Ann", "Bob"});
    QVERIFY(users[0] && users[1]);
    Player& ann = *users[0];
    Player& bob = *users[1];
    Protocol_client hal;
    QVERIFY(hal.Register_and_login("Hal", server.Port()));

    // Ann seeks three seats, Bob takes the second, Hal the third.
    ann.Seek("Hex Tiny", 3);
    QVERIFY(bob.Join(1));
    QTRY_VERIFY_WITH_TIMEOUT(ann.Join_cell_game(1) == 0 && ann.Join_cell_game(hostile_seat) > 0, wait_ms);
    const int id = ann.Join_cell_game(hostile_seat);
    hal.Send(QStringLiteral("accept_game::%1,%2").arg(id).arg(hostile_seat));
    QVERIFY(hal.Next("game_begin"));
    QTRY_VERIFY_WITH_TIMEOUT(ann.Area().game_state == GAME_PLAYING && bob.Area().game_state == GAME_PLAYING,
                             wait_ms);
    const QList<RenderArea*> honest{&ann.Area(), &bob.Area()};
    RenderArea& reference = ann.Area();
    auto send = [&](const QString& move) { hal.Send(QStringLiteral("player_move::%1=").arg(id) + move); };
    auto piece_text = [](int piece, int board_tile, int anchor = 0, int rotation = 0) {
        return QStringLiteral("piece,%1,%2,%3,%4,%5")
            .arg(hostile_seat)
            .arg(piece)
            .arg(anchor)
            .arg(rotation)
            .arg(board_tile);
    };
    auto tray_piece = [&]() {
        for (TilingSequence* piece : std::as_const(reference.player_pieces[hostile_seat]))
            if (!piece->placed_on)
                return piece->id;
        return -1;
    };

    // Out of turn: for its own seat and for the seat to move. The server drops both,
    // so seat 0's move that follows is the next move everywhere.
    QCOMPARE(reference.player_to_move, 0);
    send(piece_text(tray_piece(), 0));
    send(QStringLiteral("pass,0,"));
    QRandomGenerator random(13);
    QVERIFY(Play_until_hostile_turn(honest, random));

    // In its turn, a move for another seat (dropped), then a legal piece move.
    send(QStringLiteral("pass,0,"));
    PlayerMove* legal = game_fixture::Random_legal_piece_move(reference, random);
    QVERIFY(legal);
    const int placed_piece = legal->piece;
    send(piece_text(legal->piece, legal->board_tile, legal->tile, legal->rotation));
    delete legal;
    QTRY_VERIFY_WITH_TIMEOUT(reference.pieces[placed_piece]->placed_on != nullptr, wait_ms);
    QVERIFY(In_step(honest));
    QCOMPARE(reference.player_to_move, 0);

    // The same piece again, then a tile that does not exist: each ends the seat's
    // turn on every honest client, as it does on the server.
    const QStringList unplayable{piece_text(placed_piece, 0),
                                 piece_text(tray_piece(), int(reference.tiles.size()) + 5)};
    for (const QString& move : unplayable) {
        QVERIFY(Play_until_hostile_turn(honest, random));
        const QList<int> before = game_fixture::Position(reference);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A move from the server cannot be played"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A move from the server cannot be played"));
        send(move);
        QTRY_VERIFY_WITH_TIMEOUT(reference.player_to_move != hostile_seat
                                     && bob.Area().player_to_move != hostile_seat,
                                 wait_ms);
        QVERIFY(In_step(honest));
        QCOMPARE(game_fixture::Position(reference), before);
        // The server agrees whose turn it is: the next honest move is relayed.
        QCOMPARE(Play_moves(honest, honest, random, 1, 0), 1);
    }

    // A damaged frame: the server closes the hostile connection, and its seat passes
    // for the rest of the game on its turn.
    QVERIFY(Play_until_hostile_turn(honest, random));
    hal.Send_bytes(QByteArray("\0\0\0\0\0\0\0\3abc", 11));
    QVERIFY(hal.Wait_disconnected());
    QTRY_VERIFY_WITH_TIMEOUT(reference.passed_all[hostile_seat], wait_ms);
    QVERIFY(Play_to_end(honest, honest, random, 10));
    QTRY_VERIFY_WITH_TIMEOUT(ann.Console().contains("Rating adjustment")
                                 && bob.Console().contains("Rating adjustment"),
                             wait_ms);
    Database database(server.Database_file());
    QCOMPARE(database.Games(), 1);
    server.Stop();
}

QUORBEL_TEST_MAIN(TestHostileClient)
#include "tst_hostile_client.moc"
