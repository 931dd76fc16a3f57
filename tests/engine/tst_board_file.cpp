// The board block as text and the boards file: the lines written, what lines read
// as, the whole file read and appended to, damaged files, and the shipped boards.
#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>
#include <QSet>
#include <QStatusBar>

#include "tests/support/game_fixture.h"
#include "engine/board_file_reader.h"
#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"
#include "tests/engine/boards_directory.h"
#include "tests/test_main.h"

namespace {

// The default board as the writer puts it: a marker line, the name and " END", then shape, tile
// count, tiling size, distance, steps and copies, then the omitted, removed, restored and neutral
// lists, each ended by -1.
const QByteArray default_block = "BOARD_BEGIN\ndefault END\n6,1000,8,0,0,1\n-1\n-1\n-1\n-1\n";

// One block with empty lists; the default parameters describe a quad board of 1000 tiles.
QByteArray Block(const char* name, const char* parameters = "4,1000,4,0,0,1")
{
    return QByteArray("BOARD_BEGIN\n") + name + " END\n" + parameters + "\n-1\n-1\n-1\n-1\n";
}

// Captures what Write_file_board writes for one definition; the flush is needed before the text is
// read.
QString Written(const RenderArea& area, const BoardPiecesSpec* definition)
{
    QString text;
    QTextStream out(&text);
    area.Write_file_board(&out, definition);
    out.flush();
    return text;
}

// A plain bool over every field, for use inside QVERIFY where a QCOMPARE helper would not stop the
// test.
bool Same_definition(const BoardPiecesSpec& a, const BoardPiecesSpec& b)
{
    return a.name == b.name && a.shape == b.shape && a.tiles_count == b.tiles_count
           && a.tiling_size == b.tiling_size
           && a.tiles_omit_max_distance == b.tiles_omit_max_distance
           && a.tiles_omit_max_steps == b.tiles_omit_max_steps
           && a.large_piece_copies == b.large_piece_copies
           && a.omitted_tile_ids == b.omitted_tile_ids && a.removed_tile_ids == b.removed_tile_ids
           && a.restored_tile_ids == b.restored_tile_ids
           && a.neutral_tile_ids == b.neutral_tile_ids;
}

// Named in the file order of the lists; faulty-list reports use these names.
const char* const list_names[] = {"omitted", "removed", "restored", "neutral"};

// A block whose list `list` (its file order: omitted 0 to neutral 3) is `ids`, the
// other lists empty.
QByteArray Block_with_list(const char* name, int list, const QByteArray& ids)
{
    // The parameters are those of the default block, so only the chosen list differs.
    QByteArray block = QByteArray("BOARD_BEGIN\n") + name + " END\n6,1000,8,0,0,1\n";
    for (int i = 0; i < 4; ++i)
        block += (i == list ? ids : QByteArray("-1")) + '\n';
    return block;
}

// Stands in for the widget's warning callback: each report is kept as "title|text" rather than
// shown.
struct Reports {
    QStringList texts;
    void Watch(RenderArea& area)
    {
        area.report_warning = [this](QWidget*, const QString& title, const QString& text) {
            texts << title + QLatin1Char('|') + text;
        };
    }
};

}  // namespace

class TestBoardFile : public QObject {
    Q_OBJECT

private slots:
    void default_board_writes_the_example_lines();
    void default_board_reads_back_with_a_leading_blank();
    void lines_read_as_data();
    void lines_read_as();
    void distances_are_written_like_g_data();
    void distances_are_written_like_g();
    void save_then_load_round_trip();
    void save_failure_is_reported();
    void saved_board_is_confirmed_in_the_status_bar();
    void three_blocks_give_four_definitions();
    void empty_file_gives_the_default_board_alone();
    void missing_file_is_reported_in_a_box();
    void missing_file_on_reload_goes_on_with_the_default_board();
    void damaged_files_keep_the_blocks_before_the_damage_data();
    void damaged_files_keep_the_blocks_before_the_damage();
    void damaged_definitions_grow_within_bounds_data();
    void damaged_definitions_grow_within_bounds();
    void faulty_lists_stop_the_block_data();
    void faulty_lists_stop_the_block();
    void faulty_ids_are_left_out_data();
    void faulty_ids_are_left_out();
    void shipped_boards_cover_every_shape();
    void shipped_boards_grow_and_deal_data();
    void shipped_boards_grow_and_deal();
};

void TestBoardFile::default_board_writes_the_example_lines()
{
    // The widget's constructor reads the boards file, so a known file is written first; boards[0]
    // is the built-in default.
    BoardsDirectory directory(&default_block);
    RenderArea area;
    QCOMPARE(Written(area, area.boards[0]), QString::fromLatin1(default_block));
}

void TestBoardFile::default_board_reads_back_with_a_leading_blank()
{
    BoardsDirectory directory(&default_block);
    RenderArea area;
    QString text = Written(area, area.boards[0]);
    QTextStream in(&text);
    BoardPiecesSpec read;
    QVERIFY(area.Read_file_board(&in, &read));

    BoardPiecesSpec expected = *area.boards[0];
    // Reading puts one blank before the name: "default" is read back as " default".
    expected.name = QStringLiteral(" default");
    QVERIFY(Same_definition(read, expected));

    // Written again, the name keeps its one leading blank.
    QString again = Written(area, &read);
    QVERIFY(again.startsWith(QLatin1String("BOARD_BEGIN\n default END\n")));
    QTextStream in_again(&again);
    BoardPiecesSpec reread;
    QVERIFY(area.Read_file_board(&in_again, &reread));
    QCOMPARE(reread.name, QStringLiteral(" default"));
}

void TestBoardFile::lines_read_as_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("omitted");
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QList<int>>("restored");
    QTest::addColumn<QList<int>>("neutral");
    QTest::addColumn<bool>("writes_the_same_lists");

    // Every row uses the default parameters, so the checks below on shape, count and copies hold
    // for each.
    const QString parameters = QStringLiteral("6,1000,8,0,0,1\n");
    // "My  big board" is read as " My big board": the run of two blanks collapses and one blank
    // leads.
    QTest::newRow("runs of blanks in a name become one blank")
        << QStringLiteral("BOARD_BEGIN\nMy  big board END\n") + parameters + "-1\n-1\n-1\n-1\n"
        << QStringLiteral(" My big board") << QList<int>() << QList<int>() << QList<int>()
        << QList<int>() << true;
    // A name line with nothing before " END" gives an empty name, not a single blank.
    QTest::newRow("a blank and END is an empty name")
        << QStringLiteral("BOARD_BEGIN\n END\n") + parameters + "-1\n-1\n-1\n-1\n" << QString()
        << QList<int>() << QList<int>() << QList<int>() << QList<int>() << true;
    QTest::newRow("lists come omitted, removed, restored, neutral")
        << QStringLiteral("BOARD_BEGIN\nLists END\n") + parameters + "12,5,-1\n-1\n-1\n3,-1\n"
        << QStringLiteral(" Lists") << QList<int>{12, 5} << QList<int>() << QList<int>()
        << QList<int>{3} << true;
    // -2 is kept in the list and ends it like -1. The writer adds a -1 after it, so the written
    // lines differ.
    QTest::newRow("another negative value is stored and ends the list")
        << QStringLiteral("BOARD_BEGIN\nMinus END\n") + parameters + "4,7,-2,\n-1\n-1\n-1\n"
        << QStringLiteral(" Minus") << QList<int>{4, 7, -2} << QList<int>() << QList<int>()
        << QList<int>() << false;
    // 5004 is read as a valid id, and tile 0 may appear in two lists at once.
    QTest::newRow("the largest tile id a board can have, and one tile in two lists")
        << QStringLiteral("BOARD_BEGIN\nLargest END\n") + parameters + "5004,0,-1\n0,-1\n-1\n-1\n"
        << QStringLiteral(" Largest") << QList<int>{5004, 0} << QList<int>{0} << QList<int>()
        << QList<int>() << true;
}

void TestBoardFile::lines_read_as()
{
    QFETCH(QString, block);
    QFETCH(QString, name);
    QFETCH(QList<int>, omitted);
    QFETCH(QList<int>, removed);
    QFETCH(QList<int>, restored);
    QFETCH(QList<int>, neutral);
    QFETCH(bool, writes_the_same_lists);

    BoardsDirectory directory(&default_block);
    RenderArea area;
    QTextStream in(&block);
    BoardPiecesSpec read;
    QVERIFY(area.Read_file_board(&in, &read));
    QCOMPARE(read.name, name);
    QCOMPARE(read.shape, 6);
    QCOMPARE(read.tiles_count, 1000);
    QCOMPARE(read.tiling_size, 8);
    QCOMPARE(read.large_piece_copies, 1);
    QCOMPARE(read.omitted_tile_ids, omitted);
    QCOMPARE(read.removed_tile_ids, removed);
    QCOMPARE(read.restored_tile_ids, restored);
    QCOMPARE(read.neutral_tile_ids, neutral);
    if (writes_the_same_lists) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        const QStringList written = Written(area, &read).split(QLatin1Char('\n'));
        QCOMPARE(written.mid(3, 4), lines.mid(3, 4));
    }
}

void TestBoardFile::distances_are_written_like_g_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<QString>("parameters");
    // The distance is written in %g style: 0 without a fraction, 12.5 as it is, and 1e7 in
    // exponent form.
    QTest::newRow("0 is written as 0") << 0.0f << QStringLiteral("6,1000,8,0,0,1");
    QTest::newRow("12.5 keeps its fraction") << 12.5f << QStringLiteral("6,1000,8,12.5,0,1");
    QTest::newRow("ten million is scientific") << 1e7f << QStringLiteral("6,1000,8,1e+07,0,1");
}

void TestBoardFile::distances_are_written_like_g()
{
    QFETCH(float, distance);
    QFETCH(QString, parameters);
    BoardsDirectory directory(&default_block);
    RenderArea area;
    area.boards[0]->tiles_omit_max_distance = distance;
    QCOMPARE(Written(area, area.boards[0]).split(QLatin1Char('\n')).value(2), parameters);
}

void TestBoardFile::save_then_load_round_trip()
{
    BoardsDirectory directory(&default_block);
    RenderArea area;
    // The default plus the one block in the file.
    QCOMPARE(area.boards.size(), 2);

    BoardPiecesSpec* working = area.boards[0];
    working->name = QStringLiteral("Quad Saved");
    working->shape = 4;
    working->tiles_count = 500;
    working->tiling_size = 6;
    working->tiles_omit_max_distance = 7.25f;
    working->tiles_omit_max_steps = 5;
    working->large_piece_copies = 2;
    working->omitted_tile_ids = {40, 41};
    working->removed_tile_ids = {7};
    working->restored_tile_ids = {41};
    working->neutral_tile_ids = {3, 9, 12};
    const BoardPiecesSpec saved = *working;

    Reports reports;
    reports.Watch(area);
    area.Save_board();
    QVERIFY(reports.texts.isEmpty());
    // Saving appends the working copy after the file's existing contents.
    QVERIFY(directory.Read().startsWith(default_block + "BOARD_BEGIN\nQuad Saved END\n"));

    // Reloading rebuilds the list from the file: the default, the original block and the saved
    // one, which comes back with a leading blank.
    area.Load_boards();
    QCOMPARE(area.boards.size(), 3);
    QCOMPARE(area.boards[0]->name, QStringLiteral("default"));
    QCOMPARE(area.current_board, area.boards[0]);
    BoardPiecesSpec expected = saved;
    expected.name = QStringLiteral(" Quad Saved");
    QVERIFY(Same_definition(*area.boards[2], expected));
}

void TestBoardFile::save_failure_is_reported()
{
    BoardsDirectory directory(&default_block);
    RenderArea area;
    Reports reports;
    reports.Watch(area);
    // A relative path into a directory that does not exist, so the file cannot be opened for
    // appending.
    area.boards_file_name = QStringLiteral("no/such/directory/boards.txt");
    area.Save_board();
    QCOMPARE(reports.texts.size(), 1);
    QVERIFY(reports.texts[0].startsWith(
        QLatin1String("Quorbel|Cannot append to file no/such/directory/boards.txt:\n")));
    // Exactly one report, with the title and the file name; nothing is created.
    QVERIFY(!QFile::exists(area.boards_file_name));
}

void TestBoardFile::saved_board_is_confirmed_in_the_status_bar()
{
    BoardsDirectory directory(&default_block);
    MainWindow window;
    RenderArea* area = window.render_area;
    // The window's render area is linked back to it; that link is what lets it reach the status
    // bar.
    QCOMPARE(area->main_window, &window);
    area->Save_board();
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Board saved"));
    // The unchanged default board is appended, so the file now holds the default block twice.
    QCOMPARE(directory.Read(), default_block + default_block);
}

void TestBoardFile::three_blocks_give_four_definitions()
{
    // Three blocks of shape 6, 4 and 3; together with the built-in default they give four entries,
    // in file order.
    const QByteArray file = Block("Hex One", "6,1000,4,0,0,1") + Block("Quad Two")
                            + Block("Tri Three", "3,1000,2,0,0,1");
    BoardsDirectory directory(&file);
    RenderArea area;
    QCOMPARE(area.boards.size(), 4);
    QCOMPARE(area.boards[0]->name, QStringLiteral("default"));
    QCOMPARE(area.boards[1]->name, QStringLiteral(" Hex One"));
    QCOMPARE(area.boards[2]->name, QStringLiteral(" Quad Two"));
    QCOMPARE(area.boards[3]->name, QStringLiteral(" Tri Three"));
    QCOMPARE(area.boards[3]->shape, 3);
    QCOMPARE(area.current_board, area.boards[0]);
}

void TestBoardFile::empty_file_gives_the_default_board_alone()
{
    const QByteArray empty;
    BoardsDirectory directory(&empty);
    RenderArea area;
    QCOMPARE(area.boards.size(), 1);
    QCOMPARE(area.boards[0]->name, QStringLiteral("default"));
    // An empty file is not an error: no box is opened.
    QVERIFY(area.findChildren<QMessageBox*>().isEmpty());
}

void TestBoardFile::missing_file_is_reported_in_a_box()
{
    // No boards file at all in the working directory.
    BoardsDirectory directory;
    RenderArea area;
    game_fixture::Stay_offline(area);
    QCOMPARE(area.boards.size(), 1);
    QCOMPARE(area.current_board, area.boards[0]);

    // The box is up while construction went on; the test closes it.
    const QList<QMessageBox*> boxes = area.findChildren<QMessageBox*>();
    // The warning is a box parented to the widget, still visible after the constructor has
    // returned.
    QCOMPARE(boxes.size(), 1);
    QMessageBox* box = boxes[0];
    QVERIFY(box->isVisible());
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), QStringLiteral("Quorbel"));
    QVERIFY(box->text().startsWith(QLatin1String("Cannot read file boards.txt:\n")));
    QVERIFY(box->text().endsWith(QLatin1Char('.')));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    // After the click, QTRY_VERIFY keeps processing events until the box is no longer a child of
    // the widget.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(area.findChildren<QMessageBox*>().isEmpty());
}

void TestBoardFile::missing_file_on_reload_goes_on_with_the_default_board()
{
    const QByteArray file = Block("Quad Gone");
    BoardsDirectory directory(&file);
    RenderArea area;
    QCOMPARE(area.boards.size(), 2);
    Reports reports;
    reports.Watch(area);
    // The file goes after construction, so only the reload meets it missing.
    QVERIFY(QFile::remove(QStringLiteral("boards.txt")));
    area.Load_boards();
    QCOMPARE(reports.texts.size(), 1);
    QVERIFY(reports.texts[0].startsWith(QLatin1String("Quorbel|Cannot read file boards.txt:\n")));
    // A failed reload reports through the callback rather than a box, and leaves only the default
    // board.
    QCOMPARE(area.boards.size(), 1);
    QCOMPARE(area.current_board, area.boards[0]);
}

void TestBoardFile::damaged_files_keep_the_blocks_before_the_damage_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("other_report");  // a report of another damage

    const QByteArray good = Block("Quad Good");
    const QStringList kept{QStringLiteral(" Quad Good")};
    // 2048 bytes of arbitrary data, built as 8 rounds of 256.
    QByteArray binary;
    for (int round = 0; round < 8; ++round)
        for (int byte = 0; byte < 256; ++byte)
            binary.append(char(byte ^ (round * 37)));

    // reported says whether the "ends inside a board block" warning is expected; other_report is
    // one more expected warning.
    QTest::newRow("whitespace after the last block is no block")
        << good + "\n\n   \n\t" << kept << false << QString();
    QTest::newRow("a block cut inside its name") << good + "BOARD_BEGIN\nHalf a na" << kept << true << QString();
    QTest::newRow("a block cut inside its parameters")
        << good + "BOARD_BEGIN\nCut END\n6,1000" << kept << true << QString();
    QTest::newRow("a block cut between its lists")
        << good + "BOARD_BEGIN\nCut END\n6,1000,8,0,0,1\n-1\n-1\n" << kept << true << QString();
    QTest::newRow("an unterminated list") << good + "BOARD_BEGIN\nOpen END\n6,1000,8,0,0,1\n1,2,3,4"
                                          << kept << true << QString();
    QTest::newRow("a marker alone") << good + "BOARD_BEGIN" << kept << true << QString();
    // Letters in numeric fields read as 0 without stopping the block, so the good block after it
    // is read too.
    QTest::newRow("letters where numbers stand read as 0, and the next block still loads")
        << "BOARD_BEGIN\nLetters END\nsix,many,8,0,0,1\n1,a,b,-1\n-1\n-1\n-1\n" + good
        << QStringList{QStringLiteral(" Letters"), QStringLiteral(" Quad Good")} << false << QString();
    // Huge and negative values are still read as whole blocks; the growth bounds them later.
    QTest::newRow("huge numbers")
        << good
               + "BOARD_BEGIN\nHuge END\n6,99999999999999999999,99999999999,1e999,"
                 "-99999999999,99999999999\n99999999999999999999,-1\n-1\n-1\n-1\n"
        << QStringList{QStringLiteral(" Quad Good"), QStringLiteral(" Huge")} << false << QString();
    QTest::newRow("negative counts")
        << good + "BOARD_BEGIN\nNegative END\n6,-5,-3,-1,-2,-7\n-1\n-1\n-1\n-1\n"
        << QStringList{QStringLiteral(" Quad Good"), QStringLiteral(" Negative")} << false << QString();
    // Bytes after a good block keep that block and warn about a cut block. A file with no block at
    // all keeps none.
    QTest::newRow("a binary file") << good + binary << kept << true << QString();
    QTest::newRow("a binary file alone") << binary << QStringList() << true << QString();
    QTest::newRow("a word that is no block") << QByteArray("hello") << QStringList() << true << QString();

    // A list longer than any board has tiles stops the reading; the faulty block
    // starts on line 8.
    const QByteArray tile_0_many_times = QByteArray("0,").repeated(100000);
    const QByteArray far_tile_many_times = QByteArray("5005,").repeated(100000);
    const QByteArray after = Block("Quad After");
    QTest::newRow("a restored list repeating tile 0")
        << good + Block_with_list("Hex Twice", 2, tile_0_many_times + "-1") + after << kept << false
        << QStringLiteral("^Board \" Hex Twice\" of the boards file lists more than 5005 ids in "
                          "its restored list \\(line 13\\); reading stops there, and the 1 "
                          "complete blocks before it are kept\\.$");
    QTest::newRow("a removed list naming a tile no board has, many times")
        << good + Block_with_list("Hex Long", 1, far_tile_many_times + "-1") + after << kept << false
        << QStringLiteral("^Board \" Hex Long\" of the boards file lists more than 5005 ids in "
                          "its removed list \\(line 12\\); reading stops there, and the 1 "
                          "complete blocks before it are kept\\.$");
}

void TestBoardFile::damaged_files_keep_the_blocks_before_the_damage()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, names);
    QFETCH(bool, reported);
    QFETCH(QString, other_report);

    // Warnings named in the row are expected; any cut-block warning in a row that expects none
    // fails the test.
    if (!other_report.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(other_report));
    const QRegularExpression cut_block(QStringLiteral("^The boards file ends inside a board block"));
    if (reported)
        QTest::ignoreMessage(QtWarningMsg, cut_block);
    else
        QTest::failOnWarning(cut_block);

    BoardsDirectory directory(&contents);
    RenderArea area;
    QStringList read;
    // Index 0 is the built-in default, so the names read from the file start at 1.
    for (int i = 1; i < area.boards.size(); ++i)
        read << area.boards[i]->name;
    QCOMPARE(read, names);
    QCOMPARE(area.boards[0]->name, QStringLiteral("default"));
    // Damaged files warn through messages, never through a box.
    QVERIFY(area.findChildren<QMessageBox*>().isEmpty());
}

void TestBoardFile::damaged_definitions_grow_within_bounds_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("report");
    // Each row expects one warning from the growth, not from the read: too many tiles, too small a
    // board for the pieces, too many copies, or an unknown shape.
    QTest::addRow("huge numbers: the growth refuses the tile count")
        << QByteArray("BOARD_BEGIN\nHuge END\n6,99999999999999999999,99999999999,1e999,"
                      "-99999999999,99999999999\n99999999999999999999,-1\n-1\n-1\n-1\n")
        << QStringLiteral("^Board \" Huge\" asks for \\d+ tiles; at most 5000 can be grown\\.$");
    QTest::addRow("negative counts: the centre alone holds no piece")
        << QByteArray("BOARD_BEGIN\nNegative END\n6,-5,-3,-1,-2,-7\n-1\n-1\n-1\n-1\n")
        << QStringLiteral("^Board \" Negative\" is too small to hold every piece around its "
                          "centre tile; no pieces are dealt\\.$");
    QTest::addRow("a million copies of the large pieces are bounded")
        << QByteArray("BOARD_BEGIN\nCopies END\n4,1000,8,0,0,1000000\n-1\n-1\n-1\n-1\n")
        << QStringLiteral("^Board \" Copies\" asks for 1000000 copies of the large pieces; "
                          "100 are dealt\\.$");
    QTest::addRow("an unknown shape is not grown")
        << QByteArray("BOARD_BEGIN\nPenta END\n5,1000,8,0,0,1\n-1\n-1\n-1\n-1\n")
        << QStringLiteral("^Board \" Penta\" has tile shape 5; only 3, 4 and 6 can be grown\\.$");
}

void TestBoardFile::damaged_definitions_grow_within_bounds()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, report);
    BoardsDirectory directory(&block);
    RenderArea area;
    QCOMPARE(area.boards.size(), 2);
    // The growth needs an area to lay the tiles out in.
    area.widget_rect = QRect(0, 0, 1000, 700);
    for (int players : {2, 3}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(report));
        area.player_count = players;
        // Set_board(1) copies the damaged definition into the working copy that the growth reads.
        area.Set_board(1);
        area.Generate_tiling_and_player_pieces(false);
        // Whatever the damage, the tile count and each seat's piece count stay within these
        // bounds.
        QVERIFY(area.tiles.size() <= RenderArea::max_growth_tiles + 5);
        for (int seat = 0; seat < players; ++seat)
            QVERIFY(area.player_pieces[seat].size()
                    <= 4 * RenderArea::max_large_piece_copies + area.tiles.size());
    }
}

void TestBoardFile::faulty_lists_stop_the_block_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("list");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");

    using Kind = Board_list_fault_kind;
    // Lists longer than any board has tiles. Every id from 0 below max_board_tile_ids makes the
    // longest list that is still accepted.
    const QByteArray tile_0_many_times = QByteArray("0,").repeated(100000);
    const QByteArray far_tile_many_times = QByteArray("5005,").repeated(100000);
    QByteArray every_tile;
    QList<int> every_id;
    for (int id = 0; id < max_board_tile_ids; ++id) {
        every_tile += QByteArray::number(id) + ',';
        every_id << id;
    }
    for (int list = 0; list < 4; ++list) {
        const char* name = list_names[list];
        QTest::addRow("%s list repeating tile 0", name)
            << Block_with_list("Twice", list, tile_0_many_times + "-1") << list << QList<int>{0}
            << int(Kind::too_long) << 0;
        // The repeated 9 is kept once and the others keep their order. The fault names 9, but
        // reading goes on.
        QTest::addRow("%s list repeating a tile among others", name)
            << Block_with_list("Twice", list, "4,9,12,9,3,-1") << list << QList<int>{4, 9, 12, 3}
            << int(Kind::repeated) << 9;
        // Ids no board has are left out: 5005 is the first of them and the one the fault names.
        QTest::addRow("%s list naming tiles no board has", name)
            << Block_with_list("Far", list, "3,5005,4,70000,-1") << list << QList<int>{3, 4}
            << int(Kind::off_every_board) << 5005;
        QTest::addRow("%s list naming the largest int", name)
            << Block_with_list("Far", list, "2147483647,-1") << list << QList<int>()
            << int(Kind::off_every_board) << INT_MAX;
        // Only the first fault is recorded: 6000 comes before the repeated 2, and the 2 is still
        // kept once.
        QTest::addRow("%s list repeating a tile after one no board has", name)
            << Block_with_list("Both", list, "6000,2,2,-1") << list << QList<int>{2}
            << int(Kind::off_every_board) << 6000;
        // Ids left out still count toward the length, so this list is too long and keeps nothing.
        QTest::addRow("%s list of a tile no board has, many times", name)
            << Block_with_list("Long", list, far_tile_many_times + "-1") << list << QList<int>()
            << int(Kind::too_long) << 5005;
        // One id past the limit is a too_long fault, even though it also repeats 0; the ids before
        // it are kept.
        QTest::addRow("%s list naming every tile a board can have, then one more", name)
            << Block_with_list("Long", list, every_tile + "0,-1") << list << every_id
            << int(Kind::too_long) << 0;
        QTest::addRow("%s list naming every tile a board can have", name)
            << Block_with_list("Every", list, every_tile + "-1") << list << every_id
            << int(Kind::none) << 0;
    }
}

void TestBoardFile::faulty_lists_stop_the_block()
{
    QFETCH(QByteArray, block);
    QFETCH(int, list);
    QFETCH(QList<int>, kept);
    QFETCH(int, kind);
    QFETCH(int, id);

    // Lines before the block, so that the line counts from the start of the text.
    QString text = QStringLiteral("\n\n") + QString::fromLatin1(block + default_block);
    // The two blank lines come before the block, so fault.line counts from the start of the text:
    // marker on 3, name 4, parameters 5, omitted 6.
    QTextStream in(&text, QIODevice::ReadOnly);
    BoardPiecesSpec read;
    Board_list_fault fault;
    // Only a list that is too long stops the block; the other faults still give a whole block.
    const bool stops = kind == int(Board_list_fault_kind::too_long);
    QCOMPARE(Read_board_block(&in, &read, &fault),
             stops ? Board_block_read::faulty_list : Board_block_read::whole);
    const QList<int>* lists[] = {&read.omitted_tile_ids, &read.removed_tile_ids,
                                 &read.restored_tile_ids, &read.neutral_tile_ids};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(*lists[i], i == list ? kept : QList<int>());
    QCOMPARE(int(fault.kind), kind);
    if (kind != int(Board_list_fault_kind::none)) {
        QCOMPARE(fault.list, QString::fromLatin1(list_names[list]));
        QCOMPARE(fault.id, id);
        // Worked out for the restored list (2): 2 + 4 + 2 = 8, the line that list sits on.
        QCOMPARE(fault.line, 2 + 4 + list);
    }
    // A block read whole leaves the stream at the next one.
    if (!stops) {
        BoardPiecesSpec next;
        QCOMPARE(Read_board_block(&in, &next), Board_block_read::whole);
        QCOMPARE(next.name, QStringLiteral(" default"));
    }
}

void TestBoardFile::faulty_ids_are_left_out_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<QString>("report");

    QTest::newRow("a tile no board has")
        << QByteArray("1,2,70000,-1") << QList<int>{1, 2}
        << QStringLiteral("^Board \" Hex Faulty\" of the boards file lists tile 70000 in its "
                          "neutral list, which no board has \\(line 14\\); such ids are left "
                          "out\\.$");
    QTest::newRow("a tile listed twice")
        << QByteArray("1,2,\n3,2,-1") << QList<int>{1, 2, 3}
        << QStringLiteral("^Board \" Hex Faulty\" of the boards file lists tile 2 twice in its "
                          "neutral list \\(line 15\\); repeated ids are counted once\\.$");
}

void TestBoardFile::faulty_ids_are_left_out()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<int>, kept);
    QFETCH(QString, report);

    // The faulty block sits between two good ones, so dropping the bad ids does not stop the
    // reading.
    const QByteArray contents =
        Block("Quad Good") + Block_with_list("Hex Faulty", 3, list) + Block("Quad After");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(report));
    BoardsDirectory directory(&contents);
    RenderArea area;
    // The default, Quad Good, Hex Faulty and Quad After.
    QCOMPARE(area.boards.size(), 4);
    QCOMPARE(area.boards[2]->name, QStringLiteral(" Hex Faulty"));
    QCOMPARE(area.boards[2]->neutral_tile_ids, kept);
    QCOMPARE(area.boards[3]->name, QStringLiteral(" Quad After"));
}

void TestBoardFile::shipped_boards_cover_every_shape()
{
    const QByteArray shipped = BoardsDirectory::Shipped_boards();
    BoardsDirectory directory(&shipped);
    RenderArea area;
    QHash<QString, int> per_shape;
    QSet<QString> names;
    for (int i = 1; i < area.boards.size(); ++i) {
        const QString name = area.boards[i]->name;
        // Shipped names must be unique, and a failure names the duplicate.
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        for (const QString& word : {QStringLiteral("Hex"), QStringLiteral("Quad"), QStringLiteral("Tri")})
            if (name.contains(word))
                ++per_shape[word];
    }
    QVERIFY(per_shape.value(QStringLiteral("Quad")) >= 6);  // the seek dialog starts on row 5
    QVERIFY(per_shape.value(QStringLiteral("Hex")) >= 3);
    QVERIFY(per_shape.value(QStringLiteral("Tri")) >= 1);
}

void TestBoardFile::shipped_boards_grow_and_deal_data()
{
    QTest::addColumn<int>("index");
    const QByteArray shipped = BoardsDirectory::Shipped_boards();
    // Fails the data step if the shipped boards file could not be read.
    QVERIFY(!shipped.isEmpty());
    BoardsDirectory directory(&shipped);
    RenderArea area;
    for (int i = 1; i < area.boards.size(); ++i)
        QTest::addRow("%s", qPrintable(area.boards[i]->name.trimmed())) << i;
}

void TestBoardFile::shipped_boards_grow_and_deal()
{
    QFETCH(int, index);
    // Loading and growing a shipped board reports nothing at all.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    const QByteArray shipped = BoardsDirectory::Shipped_boards();
    BoardsDirectory directory(&shipped);
    RenderArea area;
    QVERIFY(area.findChildren<QMessageBox*>().isEmpty());
    area.widget_rect = QRect(0, 0, 1000, 700);

    const QString name = area.boards[index]->name;
    const int shape = area.boards[index]->shape;
    // A shipped name must name its shape, and a name with no shape word expects -1 and so fails.
    const int expected_shape = name.contains(QLatin1String("Hex"))    ? SHAPE_HEX
                               : name.contains(QLatin1String("Quad")) ? SHAPE_QUAD
                               : name.contains(QLatin1String("Tri"))  ? SHAPE_TRI
                                                                      : -1;
    QCOMPARE(shape, expected_shape);

    for (int players : {2, 3}) {
        area.player_count = players;
        area.Set_board(index);
        // Every shipped board has to grow, for both 2 and 3 players.
        QVERIFY(area.Generate_tiling_and_player_pieces(false));
        QVERIFY(area.Board_holds_piece_walks());
        QVERIFY(!area.player_pieces[0].isEmpty());

        QStringList seat_0_names;
        for (const TilingSequence* piece : std::as_const(area.player_pieces[0]))
            seat_0_names << piece->name;
        // Each seat is dealt the same pieces, by name and order, as seat 0.
        for (int seat = 1; seat < players; ++seat) {
            QStringList names;
            for (const TilingSequence* piece : std::as_const(area.player_pieces[seat]))
                names << piece->name;
            QCOMPARE(names, seat_0_names);
        }

        // Every kind of piece dealt can be dropped somewhere on the empty board.
        QSet<QString> checked;
        // Each kind of piece is tried once; it passes if some free tile and rotation lets it be
        // played.
        for (TilingSequence* piece : std::as_const(area.player_pieces[0])) {
            if (checked.contains(piece->name))
                continue;
            checked.insert(piece->name);
            area.dragged_piece = piece;
            bool legal = false;
            for (Tile* tile : std::as_const(area.tiles)) {
                if (tile->state != TILE_FREE)
                    continue;
                area.hover_tile = tile;
                // Tries rotations 0 up to the piece's number of sides less one, stopping at the
                // first legal one.
                for (int rotation = 0; rotation < piece->sides && !legal; ++rotation) {
                    piece->rotation = rotation;
                    legal = area.Dragged_piece_can_be_played();
                }
                if (legal)
                    break;
            }
            // The rotation is reset so that later kinds and players start from 0.
            piece->rotation = 0;
            QVERIFY2(legal, qPrintable(piece->name));
        }
        area.dragged_piece = nullptr;
        area.hover_tile = nullptr;
    }
}

QUORBEL_TEST_MAIN(TestBoardFile)
#include "tst_board_file.moc"
