// The move string in both directions, and a move received from the server: every
// kind survives the round trip, texts that name no move give none, a received move
// that breaks a rule of the position is ignored with a diagnostic and leaves the
// position as it was, and a legal one gives the receiving client the same position
// as the client that played it.
#include <QtTest>

#include <QRandomGenerator>

#include "engine/player_move.h"
#include "engine/tile.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

using namespace game_fixture;

namespace {

// Both clients of a test grow the same small board, so that ids match.
bool Start_small_game(RenderArea& area, int players)
{
    Stay_offline(area);
    area.game_id = 57;  // the game the texts of these tests are for
    return Start_game(area, players, SHAPE_HEX, 200, 3);
}

// QString::section with start 1 and no end keeps everything after the first "::", so
// "player_move::57=pass,1," gives "57=pass,1,". A text with no "::" gives an empty string.
QString Argument_text(const QString& message)
{
    return message.section(QStringLiteral("::"), 1);
}

// The eight fields in a fixed order let two moves be compared with a single QCOMPARE. The decoding
// table writes its expected rows in the same order: seat, piece, tile, rotation, board tile, pass,
// pass all, resign.
QList<int> Fields_of(const PlayerMove& move)
{
    return {move.seat,       move.piece, move.tile,           move.rotation,
            move.board_tile, move.pass,  move.pass_all,       move.resign};
}

// A free board tile where the piece, held and turned as given, may not be dropped.
Tile* Refused_drop_tile(RenderArea& area, TilingSequence* piece)
{
    // Each free tile is tried through the same check a mouse drop uses, by setting the two drag
    // fields it reads. Both fields are cleared before the next tile or the return, so the caller
    // finds them null afterwards. Null comes back when every free tile accepts the drop.
    for (Tile* tile : std::as_const(area.tiles)) {
        if (tile->state != TILE_FREE)
            continue;
        area.dragged_piece = piece;
        area.hover_tile = tile;
        const bool legal = area.Dragged_piece_can_be_played();
        area.dragged_piece = nullptr;
        area.hover_tile = nullptr;
        if (!legal)
            return tile;
    }
    return nullptr;
}

// Tiles are scanned in board order, and null is returned when no tile is free.
Tile* First_free_tile(const RenderArea& area)
{
    for (Tile* tile : area.tiles)
        if (tile->state == TILE_FREE)
            return tile;
    return nullptr;
}

// Builds only the argument part, without the "player_move::" prefix, always for game 57. For
// example, Piece_text(0, 3, 0, 0, 12) gives "57=piece,0,3,0,0,12".
QString Piece_text(int seat, int piece, int anchor, int rotation, int board_tile)
{
    return QStringLiteral("57=piece,%1,%2,%3,%4,%5")
        .arg(seat)
        .arg(piece)
        .arg(anchor)
        .arg(rotation)
        .arg(board_tile);
}

}  // namespace

class TestMoveString : public QObject {
    Q_OBJECT

private slots:
    void every_kind_round_trips_data();
    void every_kind_round_trips();
    void decoding_data();
    void decoding();
    void received_moves_that_break_a_rule_are_ignored_data();
    void received_moves_that_break_a_rule_are_ignored();
    void received_moves_give_the_same_position_data();
    void received_moves_give_the_same_position();
    void an_echo_of_a_move_played_here_is_not_applied_again();
};

void TestMoveString::every_kind_round_trips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("message");  // empty: a piece move, checked field by field
    // A move without a piece is written as word, seat and a trailing comma, with no further
    // fields.
    QTest::newRow("pass") << int(MOVE_PASS) << 1 << "player_move::57=pass,1,";
    QTest::newRow("pass for the rest of the game") << int(MOVE_PASS_ALL) << 0
                                                   << "player_move::57=pass_all,0,";
    QTest::newRow("resign") << int(MOVE_RESIGN) << 2 << "player_move::57=resign,2,";
    // The seat column is not read for the piece row, since the move comes from
    // Random_legal_piece_move.
    QTest::newRow("piece") << int(MOVE_PIECE) << 0 << "";
}

void TestMoveString::every_kind_round_trips()
{
    QFETCH(int, kind);
    QFETCH(int, seat);
    QFETCH(QString, message);
    RenderArea area;
    QVERIFY(Start_small_game(area, 3));
    area.game_id = 57;

    PlayerMove* move = nullptr;
    if (kind == MOVE_PIECE) {
        // A fixed seed draws the same legal piece move on every run.
        QRandomGenerator random(7);
        move = Random_legal_piece_move(area, random);
        QVERIFY(move);
        // The expected text is built from the drawn move's own fields, so the row checks the
        // format and not particular numbers.
        message = QStringLiteral("player_move::57=piece,%1,%2,%3,%4,%5")
                      .arg(move->seat)
                      .arg(move->piece)
                      .arg(move->tile)
                      .arg(move->rotation)
                      .arg(move->board_tile);
    } else {
        move = New_move_without_piece(seat, Move_kind(kind));
    }
    QCOMPARE(area.Get_player_move_as_string(move), message);

    // The decoder takes the text after the message kind, so the "player_move::" prefix is cut off
    // first.
    PlayerMove* decoded = area.Get_player_move_from_string(Argument_text(message));
    QVERIFY(decoded);
    // Comparing all eight fields, flags included, shows that decoding gives back the same kind as
    // well as the same numbers.
    QCOMPARE(Fields_of(*decoded), Fields_of(*move));
    // The test deletes both the move it built and the decoded one.
    delete decoded;
    delete move;
}

void TestMoveString::decoding_data()
{
    // Placeholders stand for the document's sizes: P pieces, N tiles of piece 0,
    // S its sides, T board tiles.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("gives_move");
    QTest::addColumn<QList<int>>("fields");
    // Rows that expect no move carry this empty list; the fields are compared only when a move
    // comes back.
    const QList<int> none;
    // A pass of seat 1 has -1 for the four piece fields and its pass flag set to 1.
    QTest::newRow("57=pass,1, is a pass of seat 1")
        << "57=pass,1," << true << QList<int>{1, -1, -1, -1, -1, 1, 0, 0};
    QTest::newRow("fields after those named are not read")
        << "57=pass,1,9,9" << true << QList<int>{1, -1, -1, -1, -1, 1, 0, 0};
    // The area's game id is 57, yet 99 still decodes.
    QTest::newRow("the game id is not compared")
        << "99=resign,0," << true << QList<int>{0, -1, -1, -1, -1, 0, 0, 1};
    QTest::newRow("a seat that is no number reads 0")
        << "57=pass,x," << true << QList<int>{0, -1, -1, -1, -1, 1, 0, 0};
    QTest::newRow("a piece move") << "57=piece,1,0,0,1,5" << true
                                  << QList<int>{1, 0, 0, 1, 5, 0, 0, 0};
    // The word is followed by only four numbers here, one short of what a piece move needs.
    QTest::newRow("five fields of a piece move") << "57=piece,0,14,0,2" << false << none;
    QTest::newRow("an unknown word") << "57=skip,1," << false << none;
    QTest::newRow("words are compared exactly") << "57=Pass,1," << false << none;
    QTest::newRow("no =") << "57pass,1," << false << none;
    QTest::newRow("no seat") << "57=pass" << false << none;
    // The game has two players, so seat 1 is the highest one accepted.
    QTest::newRow("a seat not below the player count") << "57=pass,2," << false << none;
    QTest::newRow("a negative seat") << "57=resign,-1," << false << none;
    // With P pieces the ids run from 0 to P-1, so P is the first id past the end. The same holds
    // for N, S and T below.
    QTest::newRow("a piece id past the pieces") << "57=piece,0,P,0,0,0" << false << none;
    QTest::newRow("a negative piece id") << "57=piece,0,-1,0,0,0" << false << none;
    QTest::newRow("an anchor past the piece's tiles") << "57=piece,0,0,N,0,0" << false << none;
    QTest::newRow("a negative anchor") << "57=piece,0,0,-1,0,0" << false << none;
    QTest::newRow("a rotation not below the sides") << "57=piece,0,0,0,S,0" << false << none;
    QTest::newRow("a negative rotation") << "57=piece,0,0,0,-1,0" << false << none;
    QTest::newRow("a board tile past the tiles") << "57=piece,0,0,0,0,T" << false << none;
    QTest::newRow("a negative board tile") << "57=piece,0,0,0,0,-1" << false << none;
}

void TestMoveString::decoding()
{
    QFETCH(QString, text);
    QFETCH(bool, gives_move);
    QFETCH(QList<int>, fields);
    RenderArea area;
    QVERIFY(Start_small_game(area, 2));
    // The sizes are only known once Start_small_game has grown the board and pieces, so the
    // placeholders are filled in here.
    text.replace(QLatin1Char('P'), QString::number(area.pieces.size()))
        .replace(QLatin1Char('N'), QString::number(area.pieces[0]->tiles.size()))
        .replace(QLatin1Char('S'), QString::number(area.pieces[0]->sides))
        .replace(QLatin1Char('T'), QString::number(area.tiles.size()));

    PlayerMove* move = area.Get_player_move_from_string(text);
    // Only whether a move came back is checked first; its fields are compared only when there is
    // one.
    QCOMPARE(move != nullptr, gives_move);
    if (move)
        QCOMPARE(Fields_of(*move), fields);
    delete move;
}

void TestMoveString::received_moves_that_break_a_rule_are_ignored_data()
{
    QTest::addColumn<QString>("rule");
    // The server hands the turn on after any piece move of the seat to move: one
    // that cannot be played still ends that seat's turn, with the board unchanged,
    // and counts as its pass.
    QTest::addColumn<bool>("turn_ends");
    // Each rule key is matched in the test body, where it picks the text that breaks exactly that
    // rule.
    QTest::newRow("no game is being played or observed") << "no game" << false;
    QTest::newRow("the move's seat is not the seat to move") << "not to move" << false;
    QTest::newRow("a piece of another seat") << "other seat" << true;
    QTest::newRow("a piece already on the board") << "placed" << true;
    QTest::newRow("an occupied board tile") << "occupied" << true;
    QTest::newRow("a drop the mouse could not make") << "refused drop" << true;
    QTest::newRow("a move that names nothing of this game") << "names nothing" << true;
    // The move names a board tile past the end and comes from seat 1 while seat 0 is to move. The
    // seat check wins, so the turn does not end.
    QTest::newRow("a piece move of another seat that names nothing") << "names nothing, not to move"
                                                                     << false;
}

void TestMoveString::received_moves_that_break_a_rule_are_ignored()
{
    QFETCH(QString, rule);
    QFETCH(bool, turn_ends);
    RenderArea area;
    QVERIFY(Start_small_game(area, 2));
    // With seat 1 local, seat 0 is the remote side whose moves arrive from the server.
    area.local_seat = 1;
    // Each seat has a piece on the board: seat 0 is to move again.
    QRandomGenerator random(11);
    PlayerMove* first = Random_legal_piece_move(area, random);
    QVERIFY(first);
    // Seat 0's first piece is kept to name both a piece already on the board and an occupied tile.
    TilingSequence* placed = area.pieces[first->piece];
    area.Game_make_next_move(first, true, false);
    PlayerMove* second = Random_legal_piece_move(area, random);
    QVERIFY(second);
    area.Game_make_next_move(second, true, false);
    // After one move by each of the two seats, the turn is back with seat 0.
    QCOMPARE(area.player_to_move, 0);

    TilingSequence* in_tray = nullptr;
    // The loop keeps overwriting, so in_tray ends as the last unplaced piece in seat 0's list.
    for (TilingSequence* piece : std::as_const(area.player_pieces[0]))
        if (!piece->placed_on)
            in_tray = piece;
    QVERIFY(in_tray);
    Tile* free_tile = First_free_tile(area);
    QVERIFY(free_tile);

    QString text;
    if (rule == QLatin1String("no game")) {
        // A finished game is neither played nor observed.
        area.game_state = GAME_FINISHED;
        text = QStringLiteral("57=pass,0,");
    } else if (rule == QLatin1String("not to move")) {
        // A pass by seat 1 while seat 0 is to move.
        text = QStringLiteral("57=pass,1,");
    } else if (rule == QLatin1String("other seat")) {
        // Seat 0 claims the first piece of seat 1, dropped on a free tile.
        text = Piece_text(0, area.player_pieces[1][0]->id, 0, 0, free_tile->id);
    } else if (rule == QLatin1String("placed")) {
        text = Piece_text(0, placed->id, 0, 0, free_tile->id);
    } else if (rule == QLatin1String("occupied")) {
        // The target is the tile where seat 0's first piece already lies.
        text = Piece_text(0, in_tray->id, 0, 0, placed->placed_on->id);
    } else if (rule == QLatin1String("refused drop")) {
        // The tile is found by the same check the mouse drop uses, so the text carries a drop that
        // check refuses.
        Tile* tile = Refused_drop_tile(area, in_tray);
        QVERIFY(tile);
        text = Piece_text(0, in_tray->id, 0, 0, tile->id);
    } else if (rule == QLatin1String("names nothing")) {
        // A piece id equal to the piece count names no piece.
        text = Piece_text(0, int(area.pieces.size()), 0, 0, 0);
    } else {
        // Seat 1 is not to move, and a board tile id equal to the tile count names no tile.
        text = Piece_text(1, 0, 0, 0, int(area.tiles.size()));
    }
    // Everything the checks below compare is captured just before the message arrives.
    const int state = area.game_state;
    const QList<int> position = Position(area);
    const qsizetype recorded = area.moves.size();
    TilingSequence* const held_piece = area.dragged_piece;
    Tile* const hover_tile = area.hover_tile;

    // The warning tells the two outcomes apart: "cannot be played" when the turn ends, "Ignored"
    // otherwise. QtTest fails the test if the expected warning never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(turn_ends ? QStringLiteral("^A move from the server cannot be played")
                                                      : QStringLiteral("^Ignored a move from the server")));
    area.Handle_server_message(QStringLiteral("player_move::") + text);
    QCOMPARE(Position(area), position);
    QCOMPARE(area.moves.size(), recorded);
    // When the turn ends it passes from seat 0 to seat 1. Otherwise seat 0 keeps it.
    QCOMPARE(area.player_to_move, turn_ends ? 1 : 0);
    QCOMPARE(area.game_state, state);
    // A move that cannot be played counts as a pass of the seat whose turn it ends.
    QCOMPARE(area.passed[0], turn_ends);
    // The check leaves the local drag state as it found it.
    QCOMPARE(in_tray->anchor_index, 0);
    QCOMPARE(area.dragged_piece, held_piece);
    QCOMPARE(area.hover_tile, hover_tile);
}

void TestMoveString::received_moves_give_the_same_position_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("local_seat");
    QTest::addColumn<bool>("observing");
    // Every row expects the move to be recorded, including the local seat's own moves when the
    // server makes them.
    QTest::addColumn<bool>("recorded");
    QTest::newRow("an opponent's piece move") << int(MOVE_PIECE) << 1 << false << true;
    QTest::newRow("an opponent's pass") << int(MOVE_PASS) << 1 << false << true;
    QTest::newRow("an opponent's pass for the rest of the game") << int(MOVE_PASS_ALL) << 1
                                                                 << false << true;
    QTest::newRow("an opponent resigns") << int(MOVE_RESIGN) << 1 << false << true;
    // Seat -1 together with the observing state stands for a watched game.
    QTest::newRow("an observed game's piece move") << int(MOVE_PIECE) << -1 << true << true;
    QTest::newRow("the local seat's move made by the server: applied and recorded")
        << int(MOVE_PIECE) << 0 << false << true;
    QTest::newRow("the local seat's resignation made by the server") << int(MOVE_RESIGN) << 0
                                                                     << false << true;
}

void TestMoveString::received_moves_give_the_same_position()
{
    QFETCH(int, kind);
    QFETCH(int, local_seat);
    QFETCH(bool, observing);
    QFETCH(bool, recorded);
    // Two clients of one game; seat 0 plays at the first, the second receives it.
    RenderArea player;
    RenderArea receiver;
    QVERIFY(Start_small_game(player, 2));
    QVERIFY(Start_small_game(receiver, 2));
    // Both boards start equal, because their growth depends only on the arguments Start_small_game
    // passes.
    QCOMPARE(Position(receiver), Position(player));
    receiver.local_seat = local_seat;
    if (observing)
        receiver.game_state = GAME_OBSERVING;
    player.game_id = 57;

    // A few moves first, so that the position is not the opening one.
    QRandomGenerator random(3);
    // Each move is encoded and handed to the receiver before the player applies it, so the text is
    // made from the position the move was chosen in.
    for (int i = 0; i < 4; ++i) {
        PlayerMove* move = Random_legal_piece_move(player, random);
        QVERIFY(move);
        receiver.Handle_server_message(player.Get_player_move_as_string(move));
        player.Game_make_next_move(move, true, false);
    }
    QCOMPARE(Position(receiver), Position(player));

    // A move without a piece is built for the seat the player has to move.
    PlayerMove* move = kind == MOVE_PIECE
                           ? Random_legal_piece_move(player, random)
                           : New_move_without_piece(player.player_to_move, Move_kind(kind));
    QVERIFY(move);
    const qsizetype before = receiver.moves.size();
    const QList<int> position_before = Position(receiver);
    receiver.Handle_server_message(player.Get_player_move_as_string(move));
    player.Game_make_next_move(move, true, false);

    QCOMPARE(Position(receiver), Position(player));
    // A piece move has to change the position, so the equality is not simply two unchanged boards.
    if (kind == MOVE_PIECE)
        QVERIFY(Position(receiver) != position_before);
    QCOMPARE(receiver.player_to_move, player.player_to_move);
    // After four moves between two seats, seat 0 is to move, so the last move is seat 0's and its
    // flags are the ones compared.
    QCOMPARE(receiver.passed[0], player.passed[0]);
    QCOMPARE(receiver.passed_all[0], player.passed_all[0]);
    QCOMPARE(receiver.resigned[0], player.resigned[0]);
    QCOMPARE(receiver.moves.size(), before + (recorded ? 1 : 0));
    if (recorded)
        QCOMPARE(Fields_of(*receiver.moves.last()), Fields_of(*move));
}

void TestMoveString::an_echo_of_a_move_played_here_is_not_applied_again()
{
    RenderArea area;
    QVERIFY(Start_small_game(area, 2));
    // Seat 0 is local here, so the message below is the echo of this client's own move. The data
    // row with local seat 0 instead receives a move this client never played.
    area.local_seat = 0;
    area.game_id = 57;
    QRandomGenerator random(5);
    PlayerMove* move = Random_legal_piece_move(area, random);
    QVERIFY(move);
    // The text is encoded before the move is applied, just as the move would come back from the
    // server.
    const QString echo = area.Get_player_move_as_string(move);
    area.Game_make_next_move(move, true, false);
    const QList<int> position = Position(area);
    const qsizetype recorded = area.moves.size();

    area.Handle_server_message(echo);

    QCOMPARE(Position(area), position);
    QCOMPARE(area.moves.size(), recorded);
    // Seat 1 keeps the turn, as after a single application of the move.
    QCOMPARE(area.player_to_move, 1);
}

QUORBEL_TEST_MAIN(TestMoveString)
#include "tst_move_string.moc"
