// The board list: the built-in default definition, copying a definition into the
// working copy that every growth reads, and freeing the list.
#include <QtTest>

#include "frontend/renderarea.h"
#include "tests/test_main.h"

namespace {

// Every field is offset by seed so that the definitions differ from one another; tile 30 sits in
// both the omitted and restored lists. The caller owns the result.
BoardPiecesSpec* Make_definition(const QString& name, int shape, int seed)
{
    auto* definition = new BoardPiecesSpec;
    definition->name = name;
    definition->shape = shape;
    definition->tiles_count = 100 + seed;
    definition->tiling_size = 3 + seed;
    definition->tiles_omit_max_distance = 4.5f + seed;
    definition->tiles_omit_max_steps = 2 + seed;
    definition->omitted_tile_ids = {40 + seed, 30};
    definition->restored_tile_ids = {30};
    definition->removed_tile_ids = {7, 8 + seed};
    definition->neutral_tile_ids = {1, 2, 3 + seed};
    definition->large_piece_copies = 2 + seed;
    return definition;
}

// Compares every field with QCOMPARE; the first mismatch records a failure and returns from this
// helper only.
void Verify_equal(const BoardPiecesSpec& a, const BoardPiecesSpec& b)
{
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.shape, b.shape);
    QCOMPARE(a.tiles_count, b.tiles_count);
    QCOMPARE(a.tiling_size, b.tiling_size);
    QCOMPARE(a.tiles_omit_max_distance, b.tiles_omit_max_distance);
    QCOMPARE(a.tiles_omit_max_steps, b.tiles_omit_max_steps);
    QCOMPARE(a.omitted_tile_ids, b.omitted_tile_ids);
    QCOMPARE(a.restored_tile_ids, b.restored_tile_ids);
    QCOMPARE(a.removed_tile_ids, b.removed_tile_ids);
    QCOMPARE(a.neutral_tile_ids, b.neutral_tile_ids);
    QCOMPARE(a.large_piece_copies, b.large_piece_copies);
}

// The default board followed by three definitions, as if read from a boards file.
void Make_board_list(RenderArea& area)
{
    // Emptying first leaves exactly four entries: the default at index 0, which serves as the
    // working copy, then the three definitions at 1 to 3.
    area.Delete_all_boards();
    area.Create_default_board();
    area.boards.append(Make_definition(QStringLiteral("first"), 4, 1));
    area.boards.append(Make_definition(QStringLiteral("second"), 3, 2));
    area.boards.append(Make_definition(QStringLiteral("third"), 6, 3));
}

}  // namespace

class TestBoardDefinitions : public QObject {
    Q_OBJECT

private slots:
    void default_board();
    void default_board_goes_to_the_front();
    void set_board_copies_into_the_working_copy();
    void set_board_zero_empties_the_lists_only();
    void delete_all_boards_empties_the_list();
};

void TestBoardDefinitions::default_board()
{
    RenderArea area;
    area.Delete_all_boards();
    area.Create_default_board();
    // After Delete_all_boards, Create_default_board gives the only entry, and it becomes current.
    QCOMPARE(area.boards.size(), 1);
    QCOMPARE(area.current_board, area.boards[0]);
    const BoardPiecesSpec& board = *area.boards[0];
    QCOMPARE(board.name, QStringLiteral("default"));
    QCOMPARE(board.shape, 6);
    QCOMPARE(board.tiles_count, 1000);
    QCOMPARE(board.tiling_size, 8);
    QCOMPARE(board.tiles_omit_max_distance, 0.0f);
    QCOMPARE(board.tiles_omit_max_steps, 0);
    QVERIFY(board.omitted_tile_ids.isEmpty());
    QVERIFY(board.restored_tile_ids.isEmpty());
    QVERIFY(board.removed_tile_ids.isEmpty());
    QVERIFY(board.neutral_tile_ids.isEmpty());
    QCOMPARE(board.large_piece_copies, 1);
}

void TestBoardDefinitions::default_board_goes_to_the_front()
{
    RenderArea area;
    Make_board_list(area);
    // Pointer to the first definition, to check that it only shifts by one.
    BoardPiecesSpec* first_file_board = area.boards[1];
    // A second call puts a new default in front of the four existing entries: 5 entries, with the
    // old ones moved up one index.
    area.Create_default_board();
    QCOMPARE(area.boards.size(), 5);
    QCOMPARE(area.current_board, area.boards[0]);
    QCOMPARE(area.boards[0]->name, QStringLiteral("default"));
    QCOMPARE(area.boards[2], first_file_board);
}

void TestBoardDefinitions::set_board_copies_into_the_working_copy()
{
    RenderArea area;
    Make_board_list(area);
    // The working copy is given a neutral list of its own, so the test can show that Set_board
    // overwrites it.
    BoardPiecesSpec* working = area.boards[0];
    working->neutral_tile_ids = {99};
    const BoardPiecesSpec file_board_before = *area.boards[2];

    // Set_board copies the definition into boards[0] in place; it leaves current_board and the
    // list's pointers unchanged.
    area.Set_board(2);

    QCOMPARE(area.current_board, working);
    QCOMPARE(area.boards[0], working);
    Verify_equal(*area.boards[0], *area.boards[2]);
    Verify_equal(*area.boards[2], file_board_before);

    // The copy owns its lists: editing them leaves the file board as it was.
    working->neutral_tile_ids.append(500);
    working->removed_tile_ids.clear();
    working->omitted_tile_ids[0] = -7;
    working->restored_tile_ids.prepend(3);
    Verify_equal(*area.boards[2], file_board_before);
}

// The seek dialog passes 0 when no board row is current.
void TestBoardDefinitions::set_board_zero_empties_the_lists_only()
{
    RenderArea area;
    Make_board_list(area);
    // Copying index 2 first makes the working copy hold "second": seed 2 gives 102 tiles, tiling
    // size 5, distance 6.5, 4 steps and 4 copies. Then copying index 0 onto itself keeps those
    // values but empties the four lists.
    area.Set_board(2);
    area.Set_board(0);
    const BoardPiecesSpec& working = *area.boards[0];
    QCOMPARE(area.current_board, area.boards[0]);
    QCOMPARE(working.name, QStringLiteral("second"));
    QCOMPARE(working.shape, 3);
    QCOMPARE(working.tiles_count, 102);
    QCOMPARE(working.tiling_size, 5);
    QCOMPARE(working.tiles_omit_max_distance, 6.5f);
    QCOMPARE(working.tiles_omit_max_steps, 4);
    QCOMPARE(working.large_piece_copies, 4);
    QVERIFY(working.omitted_tile_ids.isEmpty());
    QVERIFY(working.restored_tile_ids.isEmpty());
    QVERIFY(working.removed_tile_ids.isEmpty());
    QVERIFY(working.neutral_tile_ids.isEmpty());
}

void TestBoardDefinitions::delete_all_boards_empties_the_list()
{
    RenderArea area;
    Make_board_list(area);
    // Deleting frees every definition and also clears current_board.
    area.Delete_all_boards();
    QVERIFY(area.boards.isEmpty());
    QVERIFY(!area.current_board);
    // A growth without a definition grows nothing.
    QVERIFY(!area.Generate_tiling_and_player_pieces(false));
    QVERIFY(!area.center_tile);
}

QUORBEL_TEST_MAIN(TestBoardDefinitions)
#include "tst_board_definitions.moc"
