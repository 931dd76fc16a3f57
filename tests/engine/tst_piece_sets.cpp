// Dealing the piece sets: how many pieces a share gives on each shape, the strict
// thresholds, the copies of the large pieces, the ids in dealing order, the sort
// keys and rotations of a dealt piece, the tray order, and deleting the sets.
#include <QtTest>

#include "engine/piece_catalogue.h"
#include "frontend/renderarea.h"
#include "tests/engine/boards_directory.h"
#include "tests/test_main.h"

namespace {

// Grows a large board of the shape, then sizes the removed list so that the share
// of each of two players is exactly `share`: dealing counts the distinct board tiles
// the lists name, not the tiles' states.
void Grow_with_share(RenderArea& area, int shape, int share)
{
    // Board_holds_piece_walks must hold, or no pieces would be dealt at all. Ids 0 upward are
    // listed, tiles − 2·share of them; for instance a board of 400 tiles with share 30 lists ids 0
    // to 339.
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.player_count = 2;
    area.current_board->shape = shape;
    area.current_board->tiles_count = 1000;
    area.current_board->tiling_size = 8;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QVERIFY(area.Board_holds_piece_walks());
    area.current_board->removed_tile_ids.clear();
    const int removed = int(area.tiles.size()) - 2 * share;
    for (int i = 0; i < removed; ++i)
        area.current_board->removed_tile_ids.append(i);
}

QStringList Names(const QList<TilingSequence*>& pieces)
{
    QStringList names;
    for (const TilingSequence* piece : pieces)
        names << piece->name;
    return names;
}

// Any name other than the first three selects the neutral list.
QList<int>* Tile_id_list(BoardPiecesSpec* board, const QString& list)
{
    if (list == QLatin1String("omitted"))
        return &board->omitted_tile_ids;
    if (list == QLatin1String("removed"))
        return &board->removed_tile_ids;
    if (list == QLatin1String("restored"))
        return &board->restored_tile_ids;
    return &board->neutral_tile_ids;
}

TilingSequence* Deal_one(RenderArea& area, int walk)
{
    // Deals one copy of the catalogue walk for owner 2 and returns the newest piece.
    area.Deal_catalogue_piece(1, 2, walk);
    return area.pieces.last();
}

}  // namespace

class TestPieceSets : public QObject {
    Q_OBJECT

private slots:
    void two_players_share_108_on_hexagons();
    void pieces_per_seat_data();
    void pieces_per_seat();
    void sort_keys_data();
    void sort_keys();
    void rotations_add_to_every_step();
    void copies_are_separate_pieces();
    void tray_order();
    void deleting_the_sets_empties_them();
    void board_too_small_for_the_walks_deals_nothing_data();
    void board_too_small_for_the_walks_deals_nothing();
    void lists_count_distinct_tiles_of_the_board_data();
    void lists_count_distinct_tiles_of_the_board();
};

void TestPieceSets::two_players_share_108_on_hexagons()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.player_count = 2;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));  // the default board: 217 tiles
    QCOMPARE(area.tiles.size(), 217);

    // 76 is 2 seats of 38. Ids 0 to 37 belong to owner 2 and 38 to 75 to owner 3, so seat 0 is
    // dealt whole before seat 1.
    QCOMPARE(area.pieces.size(), 76);
    for (int id = 0; id < area.pieces.size(); ++id) {
        QCOMPARE(area.pieces[id]->id, id);
        QCOMPARE(area.pieces[id]->owner, id < 38 ? 2 : 3);
    }
    for (int seat = 0; seat < 2; ++seat) {
        QCOMPARE(area.player_pieces[seat].size(), 38);
        for (const TilingSequence* piece : std::as_const(area.player_pieces[seat]))
            QVERIFY(piece->id >= 38 * seat && piece->id < 38 * (seat + 1));
    }
    // With two players the third seat stays empty.
    QVERIFY(area.player_pieces[2].isEmpty());

    // Dealing order: the two large pieces, then four hexagon batches.
    const QStringList batch{"piece_hex_u",          "piece_hex_tri",        "piece_hex_str8_str8",
                            "piece_hex_str8_RIGHT", "piece_hex_right_str8", "piece_hex_str8",
                            "piece_hex_str8",       "piece_hex_right",      "piece_hex_right"};
    // 38 = 2 large pieces + 4 batches of 9.
    const QStringList expected = QStringList{"piece_hex_x", "piece_hex_v"} + batch + batch + batch
                                 + batch;
    QCOMPARE(Names(area.pieces.mid(0, 38)), expected);
    QCOMPARE(Names(area.pieces.mid(38, 38)), expected);
}

void TestPieceSets::pieces_per_seat_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("share");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("pieces");

    // The counts: 38 = 2 + 4·9; 10 is piece_hex_v and one batch; 11 adds piece_hex_x; 31 = two
    // copies of each large piece + 3·9; 29 = 2 + 3·9, while copies 0 at the same share 100 still
    // give 38.
    QTest::newRow("hex share 108: two large pieces and four batches") << 6 << 108 << 1 << 38;
    QTest::newRow("hex share 30 deals no piece_hex_x, one batch") << 6 << 30 << 1 << 10;
    QTest::newRow("hex share 31 deals piece_hex_x") << 6 << 31 << 1 << 11;
    QTest::newRow("hex share 0 still deals piece_hex_v") << 6 << 0 << 1 << 1;
    QTest::newRow("hex copies 2 count 22 tiles before the batches") << 6 << 108 << 2 << 31;
    QTest::newRow("hex copies 0 deal one of each, counting from 0") << 6 << 100 << 0 << 38;
    QTest::newRow("hex copies 1, share 100: three batches") << 6 << 100 << 1 << 29;
    // 13 and 10 differ by three, the large pieces besides piece_quad_u that share 24 no longer
    // receives.
    QTest::newRow("quad share 25: four large pieces and one batch") << 4 << 25 << 1 << 13;
    QTest::newRow("quad share 24 deals only piece_quad_u as large piece") << 4 << 24 << 1 << 10;
    QTest::newRow("quad share 0 still deals piece_quad_u") << 4 << 0 << 1 << 1;
    // Triangles come in batches of seven, and between share 31 and 32 the count goes from one
    // batch to two.
    QTest::newRow("tri share 31 is one batch") << 3 << 31 << 1 << 7;
    QTest::newRow("tri share 32 is two batches") << 3 << 32 << 1 << 14;
    QTest::newRow("tri share 0 deals nothing") << 3 << 0 << 1 << 0;
    QTest::newRow("tri share below 0 deals nothing") << 3 << -5 << 1 << 0;
}

void TestPieceSets::pieces_per_seat()
{
    QFETCH(int, shape);
    QFETCH(int, share);
    QFETCH(int, copies);
    QFETCH(int, pieces);

    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    Grow_with_share(area, shape, share);
    area.Create_players_pieces(copies);
    QCOMPARE(area.player_pieces[0].size(), pieces);
    QCOMPARE(area.player_pieces[1].size(), pieces);
    QCOMPARE(area.pieces.size(), 2 * pieces);
    // Ids run on from seat 0 to seat 1, so seat 1's first id equals seat 0's piece count.
    if (pieces > 0)
        QCOMPARE(area.player_pieces[1].first()->id, pieces);
}

void TestPieceSets::sort_keys_data()
{
    QTest::addColumn<int>("walk");
    QTest::addColumn<QString>("key");
    QTest::newRow("piece_hex_x") << int(PIECE_HEX_X) << QStringLiteral("UAFCBADC");
    QTest::newRow("piece_hex_v") << int(PIECE_HEX_V) << QStringLiteral("VAAEE");
    QTest::newRow("piece_hex_right") << int(PIECE_HEX_RIGHT) << QStringLiteral("XAB");
    QTest::newRow("piece_quad_x") << int(PIECE_QUAD_X) << QStringLiteral("VACBDCADB");
    QTest::newRow("piece_quad_s") << int(PIECE_QUAD_S) << QStringLiteral("WADA");
    QTest::newRow("piece_tri_f") << int(PIECE_TRI_F) << QStringLiteral("TCABBABCCBC");
    QTest::newRow("piece_tri_e counts 5 though it covers 7") << int(PIECE_TRI_E)
                                                               << QStringLiteral("VAAABBB");
    QTest::newRow("piece_tri_a") << int(PIECE_TRI_A) << QStringLiteral("XAA");
}

void TestPieceSets::sort_keys()
{
    QFETCH(int, walk);
    QFETCH(QString, key);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.next_piece_id = 0;
    // Dealing needs no grown board.
    const TilingSequence* piece = Deal_one(area, walk);
    QCOMPARE(piece->sort_key, key);
    QCOMPARE(piece->name, QString::fromLatin1(Catalogue_piece(walk).name));
    QCOMPARE(piece->first_tile_orientation, 0);
    QCOMPARE(piece->anchor_index, 0);
    QCOMPARE(piece->rotation, 0);
    QVERIFY(!piece->placed_on);
    QVERIFY(!piece->recapture_protected);
    // A dealt piece has no tiles until it is built at a radius.
    QVERIFY(piece->tiles.isEmpty());
    area.Delete_player_piece_sets();
}

void TestPieceSets::rotations_add_to_every_step()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.next_piece_id = 0;
    const TilingSequence* hex = Deal_one(area, PIECE_HEX_X);
    // Each rotation r adds r to every step modulo six: 5 + 2 = 7 gives 1, and 3 + 5 = 8 gives 2.
    QCOMPARE(hex->sequences[0], QVector<int>({0, 5, 2, 1, 0, 3, 2}));
    QCOMPARE(hex->sequences[2], QVector<int>({2, 1, 4, 3, 2, 5, 4}));
    QCOMPARE(hex->sequences[5], QVector<int>({5, 4, 1, 0, 5, 2, 1}));

    const TilingSequence* tri = Deal_one(area, PIECE_TRI_D);
    // Triangles wrap modulo three: 2 + 2 = 4 gives 1, and rotations from 3 on stay empty.
    QCOMPARE(tri->sequences[1], QVector<int>({1, 1, 0, 1}));
    QCOMPARE(tri->sequences[2], QVector<int>({2, 2, 1, 2}));
    for (int r = 3; r < TilingSequence::max_rotations; ++r)
        QVERIFY(tri->sequences[r].isEmpty());
    area.Delete_player_piece_sets();
}

void TestPieceSets::copies_are_separate_pieces()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.next_piece_id = 5;
    // Three copies for owner 3, then copies 0, which still give one piece; ids run 5 to 8 and
    // next_piece_id ends at 9. Owner 3 lands in seat 1.
    area.Create_tiling_pieces(3, 3, QStringLiteral("piece_quad_u"), 4, 0,
                              area.piece_sequences[PIECE_QUAD_U], 5);
    area.Create_tiling_pieces(0, 3, QStringLiteral("piece_quad_x"), 4, 0,
                              area.piece_sequences[PIECE_QUAD_X], 5);
    QCOMPARE(area.player_pieces[1].size(), 4);  // copies 0 still make one piece
    QCOMPARE(area.next_piece_id, 9);
    for (int i = 0; i < 4; ++i) {
        const TilingSequence* piece = area.player_pieces[1][i];
        QCOMPARE(piece->id, 5 + i);
        QCOMPARE(piece->owner, 3);
        // Rotation 3 of a four-sided walk adds 3 modulo four to each step.
        QCOMPARE(piece->sequences[3], i < 3 ? QVector<int>({3, 0, 0, 1})
                                            : QVector<int>({3, 1, 0, 2, 1, 3, 2, 0}));
    }
    QVERIFY(area.player_pieces[1][0] != area.player_pieces[1][1]);
    area.Delete_player_piece_sets();
}

void TestPieceSets::tray_order()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.next_piece_id = 0;
    TilingSequence* small = Deal_one(area, PIECE_TRI_A);
    TilingSequence* large = Deal_one(area, PIECE_TRI_F);
    area.Create_tiling_pieces(1, 2, QStringLiteral("piece_tri_a"), 3, 1,
                              area.piece_sequences[PIECE_TRI_A], 3);
    TilingSequence* down = area.pieces.last();

    // Larger first; of one key, a triangle of orientation 0 before one of 1.
    QVERIFY(TilingSequenceSort(large, small));
    QVERIFY(!TilingSequenceSort(small, large));
    QVERIFY(TilingSequenceSort(small, down));
    QVERIFY(!TilingSequenceSort(down, small));
    // A piece never sorts before itself, as std::sort requires of a comparison.
    QVERIFY(!TilingSequenceSort(small, small));

    // A placed piece goes after every unplaced one.
    Tile board_tile(3, 0);
    large->placed_on = &board_tile;
    QVERIFY(TilingSequenceSort(small, large));
    QVERIFY(!TilingSequenceSort(large, small));

    std::sort(area.player_pieces[0].begin(), area.player_pieces[0].end(), TilingSequenceSort);
    // Sorting puts the two unplaced pieces first, orientation 0 before 1, and the placed piece
    // last.
    QCOMPARE(area.player_pieces[0], (QList<TilingSequence*>{small, down, large}));
    large->placed_on = nullptr;
    area.Delete_player_piece_sets();
}

void TestPieceSets::deleting_the_sets_empties_them()
{
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.player_count = 3;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QVERIFY(!area.player_pieces[2].isEmpty());
    QVERIFY(!area.player_pieces[2][0]->tiles.isEmpty());
    // Non-zero offsets, so that their reset can be seen.
    for (int seat = 0; seat < 3; ++seat)
        area.tray_scroll_offset[seat] = 40 + seat;

    area.Delete_player_piece_sets();
    QVERIFY(area.pieces.isEmpty());
    for (int seat = 0; seat < 3; ++seat) {
        QVERIFY(area.player_pieces[seat].isEmpty());
        QCOMPARE(area.tray_scroll_offset[seat], 0);
    }

    // After deletion, ids start again from 0.
    area.Create_players_pieces(1);
    QCOMPARE(area.pieces.first()->id, 0);
}

void TestPieceSets::board_too_small_for_the_walks_deals_nothing_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("tiling_size");
    QTest::newRow("hex with one ring") << 6 << 1;
    QTest::newRow("quad 3 x 3") << 4 << 1;
    QTest::newRow("tri with one generation") << 3 << 1;
}

void TestPieceSets::board_too_small_for_the_walks_deals_nothing()
{
    QFETCH(int, shape);
    QFETCH(int, tiling_size);
    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.current_board->shape = shape;
    area.current_board->tiling_size = tiling_size;
    // The warning must appear with exactly this text; QTest fails the test if an ignored message
    // never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         "Board \"default\" is too small to hold every piece around its centre "
                         "tile; no pieces are dealt.");
    QVERIFY(area.Generate_tiling_and_player_pieces(false));
    QVERIFY(!area.Board_holds_piece_walks());
    QVERIFY(area.pieces.isEmpty());
    QVERIFY(area.player_pieces[0].isEmpty());
    // Without pieces the board area is the whole widget.
    QCOMPARE(area.board_rect, area.widget_rect);
}

// The two slots defined below are declared in the class, so defining them after the moc include
// still registers them.
QUORBEL_TEST_MAIN(TestPieceSets)
#include "tst_piece_sets.moc"

void TestPieceSets::lists_count_distinct_tiles_of_the_board_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("distinct_tiles");  // the same tiles, each named once
    QTest::addColumn<QString>("report");

    // Twenty thousand repeats of one id must deal the same as naming it once.
    const QList<int> tile_0_many_times(20000, 0);
    const QList<int> tile_5_many_times(20000, 5);
    QList<int> ids_past_the_board;
    // Ids 217 to 20216 all lie past a board of tiles 0 to 216.
    for (int id = 217; id < 20217; ++id)
        ids_past_the_board << id;
    // The pattern is anchored at both ends; each row expects the report to name the first bad id,
    // 217 or -2.
    const QString off_the_board = QStringLiteral(
        "^Board \"default\" lists tile %1 in its %2 list, but it has tiles 0 to 216; no such "
        "id counts towards the pieces dealt\\.$");

    for (const char* list : {"omitted", "removed", "restored", "neutral"}) {
        QTest::addRow("%s list repeating tile 0", list)
            << list << tile_0_many_times << QList<int>{0} << QString();
        QTest::addRow("%s list repeating tile 5 among others", list)
            << list << QList<int>{7, 5} + tile_5_many_times + QList<int>{9} << QList<int>{7, 5, 9}
            << QString();
        QTest::addRow("%s list naming tiles past the board", list)
            << list << QList<int>{3} + ids_past_the_board << QList<int>{3}
            << off_the_board.arg(217).arg(list);
        QTest::addRow("%s list naming a negative tile", list)
            << list << QList<int>{4, -2} << QList<int>{4} << off_the_board.arg(-2).arg(list);
    }
}

void TestPieceSets::lists_count_distinct_tiles_of_the_board()
{
    QFETCH(QString, list);
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, distinct_tiles);
    QFETCH(QString, report);

    BoardsDirectory directory(BoardsDirectory::No_boards());
    RenderArea area;
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.player_count = 2;
    QVERIFY(area.Generate_tiling_and_player_pieces(false));  // the default board: 217 tiles
    QList<int>* tile_ids = Tile_id_list(area.current_board, list);
    tile_ids->clear();

    *tile_ids = distinct_tiles;
    // The first deal, with each tile named once, gives the reference count for this list.
    area.Create_players_pieces(1);
    const qsizetype dealt = area.player_pieces[0].size();

    *tile_ids = ids;
    if (!report.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(report));
    // The same deal with repeats or off-board ids must give seat 0 and seat 1 the reference count.
    area.Create_players_pieces(1);
    QCOMPARE(area.player_pieces[0].size(), dealt);
    QCOMPARE(area.player_pieces[1].size(), dealt);
}
