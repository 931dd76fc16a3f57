// Saved games: the file as written, byte for byte; opening it for review; the line
// ends and endings it tolerates; and damaged files, each refused with a message
// while the open document stays exactly as it was.
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace game_fixture;

namespace {

// A two-player game in the file format. It starts with the board block: BOARD_BEGIN, a name line
// ending in END, a line whose first two numbers are the tile shape and tile count, and four tile
// lists each holding only -1. Then come the player count, one line per move with eight comma-ended
// fields in Fields' order, and -1 with no line end. The moves are seat 0 playing piece 14 by its
// tile 0, turned 2, on board tile 37, then a pass by each seat.
const char example_game[] =
    "BOARD_BEGIN\n"
    "default END\n"
    "6,1000,8,0,0,1\n"
    "-1\n-1\n-1\n-1\n"
    "2\n"
    "0,14,0,2,37,0,0,0,\n"
    "1,-1,-1,-1,-1,1,0,0,\n"
    "0,-1,-1,-1,-1,1,0,0,\n"
    "-1";

// The same board block with a leading blank in its name, as a loaded board is saved. Tests append
// a player count and moves to it.
const char example_board[] = "BOARD_BEGIN\n default END\n6,1000,8,0,0,1\n-1\n-1\n-1\n-1\n";

QString Write_file(const QTemporaryDir& dir, const QByteArray& contents)
{
    // A static counter gives every call its own file name, so no data row reuses another row's
    // file.
    static int count = 0;
    const QString name = dir.filePath(QStringLiteral("game%1.txt").arg(++count));
    QFile file(name);
    // An empty name means the file could not be opened or written in full.
    if (!file.open(QFile::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    return name;
}

QByteArray Read_file(const QString& name)
{
    QFile file(name);
    // An unreadable file yields an empty array, so a byte comparison against it simply fails.
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

// Flattens every move into its eight fields in file order, with the three flags as 0 or 1. A whole
// move list then compares with one QCOMPARE against the numbers written in a file.
QList<int> Fields(const RenderArea& area)
{
    QList<int> fields;
    for (const PlayerMove* move : area.moves)
        fields << move->seat << move->piece << move->tile << move->rotation << move->board_tile
               << move->pass << move->pass_all << move->resign;
    return fields;
}

// A piece move of seat 0 that would put its first piece partly off the board.
QByteArray Move_off_the_board()
{
    // A separate, freshly started game supplies the board and pieces for the search.
    RenderArea area;
    if (!Start_game(area, 2))
        return QByteArray();
    TilingSequence* piece = area.pieces.first();
    // Scans board tiles from the last id down and each rotation the piece has. It returns the
    // first pair whose walk, held by tile 0, leaves the board, written as a move line of seat 0
    // playing piece 0.
    for (int board_tile = int(area.tiles.size()) - 1; board_tile >= 0; --board_tile)
        for (int rotation = 0; rotation < piece->sides; ++rotation)
            if (!area.Piece_walk_is_on_board(piece, 0, rotation, area.tiles[board_tile]))
                return QStringLiteral("0,0,0,%1,%2,0,0,0,\n").arg(rotation).arg(board_tile).toLatin1();
    // Empty when the game could not start or every placement fits.
    return QByteArray();
}

// The example board with the ids of one of its lists (in file order, omitted 0 to
// neutral 3) written as `ids`.
QByteArray Board_with_list(int list, const QByteArray& ids)
{
    // The name line keeps its leading blank, as in example_board, and no player count follows, so
    // callers append it.
    QByteArray board = "BOARD_BEGIN\n default END\n6,1000,8,0,0,1\n";
    for (int i = 0; i < 4; ++i)
        board += (i == list ? ids : QByteArray("-1")) + '\n';
    return board;
}

// What the widget reports to a window around it, in order, one text per signal.
struct Reports_to_window {
    QStringList events;

    // Each handler is connected with the widget as its context, so Qt drops it when the widget is
    // destroyed. A replaced board is logged only as whether it is the widget's first board.
    explicit Reports_to_window(RenderArea* area)
    {
        QObject::connect(area, &RenderArea::Status_message, area,
                         [this](const QString& text, int milliseconds) {
                             events << QStringLiteral("status %1 for %2 ms").arg(text).arg(milliseconds);
                         });
        QObject::connect(area, &RenderArea::Game_file_named, area,
                         [this](const QString& file_name) { events << "file " + file_name; });
        QObject::connect(area, &RenderArea::Working_board_replaced, area,
                         [this, area](BoardPiecesSpec* definition) {
                             events << (definition == area->boards[0] ? QStringLiteral("working board")
                                                                      : QStringLiteral("another board"));
                         });
    }
};

}  // namespace

// The temporary directory is created once with the test object and shared by every slot, so each
// file stays until the object is destroyed.
class TestSavedGame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void example_game_is_written_byte_for_byte();
    void example_game_opens_for_review();
    void tolerated_files_data();
    void tolerated_files();
    void aborted_game_has_no_move_lines();
    void a_captured_piece_played_again_opens();
    void damaged_files_are_refused_data();
    void damaged_files_are_refused();
    void a_file_that_cannot_be_opened_is_reported();
    void a_file_that_cannot_be_written_is_reported();
    void saving_and_opening_are_reported_to_the_window();

private:
    QTemporaryDir dir;
};

void TestSavedGame::initTestCase()
{
    // Every slot writes into this directory, and a failure in initTestCase stops the whole run
    // before any test.
    QVERIFY(dir.isValid());
}

void TestSavedGame::example_game_is_written_byte_for_byte()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    // Plays the file's first move directly. The two passes that follow end the game, which the
    // check on GAME_FINISHED confirms.
    area.Game_make_next_move(new PlayerMove{0, 14, 0, 2, 37, false, false, false}, true, true);
    area.Player_pass();
    area.Player_pass();
    QCOMPARE(area.game_state, int(GAME_FINISHED));

    const QString name = dir.filePath(QStringLiteral("example.txt"));
    // A freshly started game's board name is written without a leading blank, which is why the
    // bytes match example_game.
    QVERIFY(area.Save_game(name));
    QCOMPARE(Read_file(name), QByteArray(example_game));
}

void TestSavedGame::example_game_opens_for_review()
{
    RenderArea area;
    // Gives the widget a size and three players before loading, so the check below shows that the
    // player count of 2 comes from the file.
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    area.player_count = 3;
    area.Load_game(Write_file(dir, example_game));

    // Opening enters review at move 0 with the moves listed but none applied, and the board's name
    // is read with a leading blank.
    QCOMPARE(area.game_state, int(GAME_REVIEWING));
    QCOMPARE(area.review_move_index, 0);
    QCOMPARE(area.player_count, 2);
    QCOMPARE(area.boards[0]->name, QStringLiteral(" default"));
    QCOMPARE(area.current_board, area.boards[0]);
    QCOMPARE(Fields(area), (QList<int>{0, 14, 0, 2, 37, 0, 0, 0, 1, -1, -1, -1, -1, 1, 0, 0,
                                       0, -1, -1, -1, -1, 1, 0, 0}));
    // Review shows the next-move and restart buttons and hides the pass buttons.
    QVERIFY(!area.next_move_button->isHidden());
    QVERIFY(!area.restart_button->isHidden());
    QVERIFY(area.pass_buttons[0]->isHidden());
    // Nothing is applied until "Next move".
    for (const TilingSequence* piece : std::as_const(area.pieces))
        QVERIFY(!piece->placed_on);

    // Three clicks replay all three moves. After the last pass the game is finished and piece 14
    // lies on board tile 37.
    for (int i = 0; i < 3; ++i)
        area.next_move_button->click();
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    QCOMPARE(area.pieces[14]->placed_on, area.tiles[37]);

    // Saved again, the board's name keeps its one leading blank.
    const QString name = dir.filePath(QStringLiteral("again.txt"));
    QVERIFY(area.Save_game(name));
    QCOMPARE(Read_file(name), QByteArray(example_game).replace("\ndefault", "\n default"));
}

void TestSavedGame::tolerated_files_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QList<int>>("fields");

    // The fields of a pass by seat 1 followed by a pass by seat 0, shared by the rows that end
    // there.
    const QList<int> pass_pass{1, -1, -1, -1, -1, 1, 0, 0, 0, -1, -1, -1, -1, 1, 0, 0};
    const QByteArray board(example_board);
    QTest::newRow("line ends of two characters")
        << QByteArray(example_game).replace("\n", "\r\n")
        << (QList<int>{0, 14, 0, 2, 37, 0, 0, 0} + pass_pass);
    // Without the -1 marker, reading stops at the end of the file and keeps every complete move
    // line.
    QTest::newRow("no end marker: every complete line")
        << board + "2\n1,-1,-1,-1,-1,1,0,0,\n0,-1,-1,-1,-1,1,0,0,\n" << pass_pass;
    QTest::newRow("no end marker and no last line end")
        << board + "2\n1,-1,-1,-1,-1,1,0,0,\n0,-1,-1,-1,-1,1,0,0" << pass_pass;
    // A last line with fewer than eight fields is dropped without a report.
    QTest::newRow("a last line cut short is dropped")
        << board + "2\n1,-1,-1,-1,-1,1,0,0,\n0,-1,-1,-1,-1,1,0,0,\n1,-1,-1,-1" << pass_pass;
    // A seat of -7 ends the list just as -1 does, and the text after it is ignored.
    QTest::newRow("any negative seat ends the list")
        << board + "2\n1,-1,-1,-1,-1,1,0,0,\n0,-1,-1,-1,-1,1,0,0,\n-7\nrest" << pass_pass;
    // A flag written as 2 reads as set and comes back as 1 from Fields.
    QTest::newRow("a flag written as 2 reads as set")
        << board + "2\n1,-1,-1,-1,-1,0,2,0,\n-1" << (QList<int>{1, -1, -1, -1, -1, 0, 1, 0});
    QTest::newRow("three players and no moves") << board + "3\n-1" << QList<int>{};
}

void TestSavedGame::tolerated_files()
{
    QFETCH(QByteArray, contents);
    QFETCH(QList<int>, fields);

    RenderArea area;
    QStringList reports;
    Catch_reports(area, &reports);
    area.Load_game(Write_file(dir, contents));
    // Every tolerated file must open with no report at all.
    QCOMPARE(reports, QStringList());
    QCOMPARE(area.game_state, int(GAME_REVIEWING));
    QCOMPARE(Fields(area), fields);
}

void TestSavedGame::aborted_game_has_no_move_lines()
{
    RenderArea area;
    QVERIFY(Start_game(area, 3));
    // Aborting a three-player game finishes it without adding a move line, so the file is just the
    // board block, 3 and -1.
    area.Player_abort();
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    const QString name = dir.filePath(QStringLiteral("aborted.txt"));
    QVERIFY(area.Save_game(name));
    QCOMPARE(Read_file(name), QByteArray(example_board).replace(" default", "default") + "3\n-1");

    RenderArea review;
    // A second widget opens the file, so nothing carries over from the game that wrote it.
    review.Load_game(name);
    QCOMPARE(review.game_state, int(GAME_REVIEWING));
    QCOMPARE(review.player_count, 3);
    QVERIFY(review.moves.isEmpty());
}

void TestSavedGame::a_captured_piece_played_again_opens()
{
    // The seeded game on a hexagon board of four rings plays a piece, sees it
    // captured, and plays it again.
    RenderArea area;
    QVERIFY(Start_game(area, 2, SHAPE_HEX, 1000, 4));
    // The loop below checks that this seeded game really played one piece id twice, which the rest
    // of the test depends on.
    QVERIFY(Play_random_game(area, 15));
    QSet<int> played;
    bool played_again = false;
    for (const PlayerMove* move : std::as_const(area.moves)) {
        if (move->Kind() != MOVE_PIECE)
            continue;
        // A piece id already seen in an earlier piece move marks a replay.
        played_again = played_again || played.contains(move->piece);
        played.insert(move->piece);
    }
    QVERIFY(played_again);
    const QString name = dir.filePath(QStringLiteral("played_again.txt"));
    QVERIFY(area.Save_game(name));

    RenderArea review;
    QStringList reports;
    Catch_reports(review, &reports);
    review.Load_game(name);
    // The loader accepts the replay without a report, unlike the refused row that plays a piece
    // still on the board.
    QCOMPARE(reports, QStringList());
    QCOMPARE(review.game_state, int(GAME_REVIEWING));
    QCOMPARE(review.moves.size(), area.moves.size());
}

void TestSavedGame::damaged_files_are_refused_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");

    const QByteArray board(example_board);
    // One pass by seat 1 and the end marker; chopped(2) removes the -1 so that more lines can
    // follow.
    const QByteArray tail("1,-1,-1,-1,-1,1,0,0,\n-1");
    // 4096 bytes from a fixed seed, so the same noise is written on every run.
    QByteArray noise(4096, '\0');
    QRandomGenerator bytes(1127);
    for (char& byte : noise)
        byte = char(bytes.bounded(256));

    // Each reason is matched as part of the report, so some rows give only its opening words.
    QTest::newRow("an empty file") << QByteArray() << "it does not begin with a board block";
    QTest::newRow("random bytes") << noise << "it does not begin with a board block";
    // A second board block stands where the player count belongs.
    QTest::newRow("a boards file") << board + board
                                   << "its board block is not followed by the number of players";
    QTest::newRow("a board block cut short") << QByteArray("BOARD_BEGIN\n default")
                                             << "its board block is cut short";
    QTest::newRow("a letter among the board's numbers")
        << QByteArray(example_game).replace("6,1000", "6,x000")
        << "its board block holds something that is not a number";
    // Only shapes 3, 4 and 6 are grown, so 5 is refused with that list.
    QTest::newRow("a tile shape that cannot be grown")
        << QByteArray(example_game).replace("6,1000", "5,1000")
        << "its board has tile shape 5, but only 3, 4 and 6 can be grown";
    // The count of 2000000 is over the 5000 tiles the loader will grow.
    QTest::newRow("a board of more tiles than can be grown")
        << QByteArray(example_game).replace("6,1000", "6,2000000")
        << "its board asks for 2000000 tiles, but at most 5000 can be grown";
    QTest::newRow("four players") << board + "4\n-1" << "it is a game of 4 players, but a game has 2 or 3";
    QTest::newRow("one player") << board + "1\n-1" << "it is a game of 1 players, but a game has 2 or 3";
    QTest::newRow("no player count") << board + "two\n-1"
                                     << "its board block is not followed by the number of players";
    // Seats run from 0 to one less than the player count, so seat 2 does not exist with two
    // players.
    QTest::newRow("seat 2 in a two-player game") << board + "2\n2,-1,-1,-1,-1,1,0,0,\n-1"
                                                 << "move 1 is made by seat 2, which a game of 2 players does not have";
    // Two seats of 38 pieces make ids 0 to 75, so 76 and -3 are both out of range.
    QTest::newRow("a piece the board does not deal") << board + "2\n0,76,0,0,37,0,0,0,\n-1"
                                                     << "move 1 plays piece 76, but the board deals pieces 0 to 75";
    QTest::newRow("a negative piece id") << board + "2\n0,-3,0,0,37,0,0,0,\n-1"
                                         << "move 1 plays piece -3, but the board deals pieces 0 to 75";
    // Only the start of this message is matched, so the piece's tile count is left open here.
    QTest::newRow("an anchor tile the piece does not have") << board + "2\n0,14,9,0,37,0,0,0,\n-1"
                                                            << "move 1 holds piece 14 by its tile 9, but it has";
    // Hexagons have rotations 0 to 5, so 6 is one too many.
    QTest::newRow("a rotation hexagons do not have") << board + "2\n0,14,0,6,37,0,0,0,\n-1"
                                                     << "move 1 turns piece 14 by 6 steps, but it has 6 rotations";
    // The example board has 217 tiles, ids 0 to 216.
    QTest::newRow("a board tile the board does not have") << board + "2\n0,14,0,0,217,0,0,0,\n-1"
                                                          << "move 1 plays on board tile 217, but the board has tiles 0 to 216";
    // The move comes from Move_off_the_board, so it leaves the board for whatever tile and
    // rotation the search found.
    QTest::newRow("a walk that leaves the board") << board + "2\n" + Move_off_the_board() + "-1"
                                                  << "move 1 puts piece 0 partly off the board";
    // The first move, a pass, is good, so the report names move 2.
    QTest::newRow("a bad move after good ones") << board + "2\n" + tail.chopped(2) + "0,14,0,2,999,0,0,0,\n-1"
                                                << "move 2 plays on board tile 999";
    QTest::newRow("a letter in a move") << board + "2\n0,14,x,2,37,0,0,0,\n-1"
                                        << "move 1 holds something that is not a number";
    // A line that does not start with a number is refused rather than taken as the end of the
    // list.
    QTest::newRow("a move that does not begin with a number") << board + "2\n" + tail.chopped(2) + "pass\n-1"
                                                              << "move 2 does not begin with a seat number";

    // Tile id lists that would deal pieces for tiles the board does not have.
    const QByteArray tile_0_many_times = QByteArray("0,").repeated(100000);
    const char* const list_names[] = {"omitted", "removed", "restored", "neutral"};
    for (int list = 0; list < 4; ++list) {
        const char* name = list_names[list];
        QTest::addRow("a %s list repeating tile 0", name)
            << Board_with_list(list, tile_0_many_times + "-1") + "2\n-1"
            << QStringLiteral("its board's %1 list holds more than 5005 ids (line %2)").arg(name).arg(4 + list);
        QTest::addRow("a %s list repeating a tile among others", name)
            << Board_with_list(list, "30,31,30,-1") + "2\n" + tail
            << QStringLiteral("its board's %1 list names tile 30 twice (line %2)").arg(name).arg(4 + list);
        QTest::addRow("a %s list naming a tile no board has", name)
            << Board_with_list(list, "30,5005,-1") + "2\n-1"
            << QStringLiteral("its board's %1 list names tile 5005, which no board has (line %2)")
                   .arg(name).arg(4 + list);
        QTest::addRow("a %s list naming a tile past this board", name)
            << Board_with_list(list, "30,217,-1") + "2\n-1"
            << QStringLiteral("its board's %1 list names tile 217, but the board has tiles 0 to 216")
                   .arg(name);
        // This list has no -1, and -2 is reported as a tile rather than ending the list.
        QTest::addRow("a %s list naming a negative tile", name)
            << Board_with_list(list, "30,-2,") + "2\n-1"
            << QStringLiteral("its board's %1 list names tile -2, but the board has tiles 0 to 216")
                   .arg(name);
    }

    // 10000 copies of 5005 pass the 5005-id limit, and the report names the count, not the
    // out-of-range id.
    const QByteArray far_tile_many_times = QByteArray("5005,").repeated(10000);
    QTest::newRow("a neutral list of a tile no board has, many times")
        << Board_with_list(3, far_tile_many_times + "-1") + "2\n-1"
        << "its board's neutral list holds more than 5005 ids (line 7)";
    // 50001 passes are one more than the 50000-move limit.
    const QByteArray passes = QByteArray("0,-1,-1,-1,-1,1,0,0,\n").repeated(50001);
    QTest::newRow("more moves than any game has")
        << board + "2\n" + passes + "-1" << "it holds more than 50000 moves, more than any game has";

    // Games that could not have been played: seat 0 deals pieces 0 to 37, seat 1 the
    // same pieces as 38 to 75, so piece 52 is seat 1's copy of seat 0's piece 14.
    QTest::newRow("a piece over another")
        << board + "2\n0,14,0,2,37,0,0,0,\n1,52,0,2,37,0,0,0,\n-1"
        << "move 2 puts piece 52 over piece 14";
    // Piece 14 is still on the board when seat 0 plays it again after seat 1's pass.
    QTest::newRow("one piece on the board twice")
        << board + "2\n0,14,0,2,37,0,0,0,\n1,-1,-1,-1,-1,1,0,0,\n0,14,0,0,0,0,0,0,\n-1"
        << "move 3 plays piece 14, which is on the board already";
    QTest::newRow("a seat playing the other seat's piece")
        << board + "2\n0,52,0,2,37,0,0,0,\n-1"
        << "move 1 is made by seat 0 with piece 52, which is a piece of seat 1";
    // example_game ends with both seats passing, which finishes the game, so a fourth move is
    // refused.
    QTest::newRow("a piece placed after the end of the game")
        << QByteArray(example_game).chopped(2) + "1,52,0,0,0,0,0,0,\n-1"
        << "move 4 comes after the end of the game";
}

void TestSavedGame::damaged_files_are_refused()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    // An offline game in progress, which the refused file must leave alone.
    RenderArea area;
    // A three-player game with one random legal piece move and a pass gives the refused file a
    // game in progress to disturb.
    QVERIFY(Start_game(area, 3));
    QRandomGenerator random(5);
    area.Game_make_next_move(Random_legal_piece_move(area, random), true, true);
    area.Player_pass();
    // Snapshot of everything the load could change. The moves are kept as pointers, so the check
    // below requires the very same move objects.
    const QList<int> position = Position(area);
    const QList<PlayerMove*> moves = area.moves;
    const QString board_name = area.boards[0]->name;
    const int to_move = area.player_to_move;
    const qsizetype piece_count = area.pieces.size();

    QStringList reports;
    Catch_reports(area, &reports);
    Reports_to_window window(&area);
    const QString name = Write_file(dir, contents);
    area.Load_game(name);
    // A refused file emits none of the window signals, not even a status message.
    QCOMPARE(window.events, QStringList());

    // Exactly one report, opened with the file's name and containing the row's reason.
    QCOMPARE(reports.size(), qsizetype(1));
    QVERIFY2(reports.first().startsWith(
                 QStringLiteral("File %1 is not a saved game that can be replayed:\n").arg(name)),
             qPrintable(reports.first()));
    QVERIFY2(reports.first().contains(reason), qPrintable(reports.first()));
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    QCOMPARE(area.player_count, 3);
    QCOMPARE(area.player_to_move, to_move);
    QCOMPARE(area.moves, moves);
    QCOMPARE(area.boards[0]->name, board_name);
    QCOMPARE(area.current_board, area.boards[0]);
    QCOMPARE(Position(area), position);
    QCOMPARE(area.pieces.size(), piece_count);
}

void TestSavedGame::a_file_that_cannot_be_opened_is_reported()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    QStringList reports;
    Catch_reports(area, &reports);
    const QString name = dir.filePath(QStringLiteral("missing.txt"));
    area.Load_game(name);
    QCOMPARE(reports.size(), qsizetype(1));
    // A missing file is reported with "Cannot read", and the game in progress goes on.
    QVERIFY(reports.first().startsWith(QStringLiteral("Cannot read file %1:\n").arg(name)));
    QCOMPARE(area.game_state, int(GAME_PLAYING));

    // Far too large for a saved game: refused before it is read.
    QFile huge(dir.filePath(QStringLiteral("huge.txt")));
    // The example board block, grown to 17 << 20 bytes (17 MiB), is refused by size as the second
    // report, and the state stays at playing.
    QVERIFY(huge.open(QFile::WriteOnly) && huge.write(example_board) > 0 && huge.resize(17 << 20));
    huge.close();
    area.Load_game(huge.fileName());
    QCOMPARE(reports.size(), qsizetype(2));
    QVERIFY(reports.last().contains(QStringLiteral("it is larger than any saved game can be")));
    QCOMPARE(area.game_state, int(GAME_PLAYING));
}

void TestSavedGame::a_file_that_cannot_be_written_is_reported()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    QStringList reports;
    Catch_reports(area, &reports);
    Reports_to_window window(&area);
    // A directory cannot be opened as a file.
    QVERIFY(!area.Save_game(dir.path()));
    // A failed save returns false with one "Cannot write" report, and it emits neither the file
    // name nor a status message.
    QCOMPARE(window.events, QStringList());
    QCOMPARE(reports.size(), qsizetype(1));
    QVERIFY(reports.first().startsWith(QStringLiteral("Cannot write file %1:\n").arg(dir.path())));
}

void TestSavedGame::saving_and_opening_are_reported_to_the_window()
{
    RenderArea area;
    QVERIFY(Start_game(area, 2));
    // Two passes finish the game before it is saved.
    area.Player_pass();
    area.Player_pass();
    Reports_to_window window(&area);
    const QString name = dir.filePath(QStringLiteral("reported.txt"));
    QVERIFY(area.Save_game(name));
    // Saving names the file to the window, then shows a status for 2000 ms.
    QCOMPARE(window.events, (QStringList{"file " + name, "status Game saved for 2000 ms"}));

    window.events.clear();
    area.Load_game(name);
    QCOMPARE(area.game_state, int(GAME_REVIEWING));
    // Opening first replaces the working board with the widget's first board, then names the file,
    // then shows its status.
    QCOMPARE(window.events, (QStringList{"working board", "file " + name,
                                         "status Game opened for 2000 ms"}));
}

QUORBEL_TEST_MAIN(TestSavedGame)
#include "tst_saved_game.moc"
