// The lobby's table model: its sort puts rows in the order the toolkit's own sort
// gives, and many rows go at once with what points at the others following them;
// a view keeps its selection, its scroll position and its column widths.
#include <QtTest>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>

#include "client/lobby_table_model.h"
#include "tests/test_main.h"

namespace {

constexpr int columns = 3;

// Row r: its id (r + 1) in every cell, texts from `cells` ("" leaves no cell). The
// cells are the lobby's own (`lobby_cells`) or the toolkit's, as a test may add.
void Fill(QStandardItemModel* model, const QList<QStringList>& rows, bool lobby_cells = true)
{
    // The column count is set before any row goes in, so the model has all three columns from the
    // start, whatever cells the rows bring.
    model->setColumnCount(columns);
    for (int row = 0; row < rows.size(); ++row) {
        QList<QStandardItem*> cells;
        for (int column = 0; column < columns; ++column) {
            // value() gives an empty string for a column past the end of a shorter list. An empty
            // text leaves a null entry in the row, so that row has no cell in that column.
            const QString text = rows[row].value(column);
            QStandardItem* cell = nullptr;
            if (!text.isEmpty()) {
                cell = lobby_cells ? new Lobby_cell(text) : new QStandardItem(text);
                // Ids start at 1 (row + 1) because Ids reads 0 as a row with no cell at all. For
                // example, the third row of `rows` carries 3 in each of its cells.
                cell->setData(row + 1, Qt::UserRole);
            }
            cells << cell;
        }
        model->appendRow(cells);
    }
}

// The id each row shows, read from its first cell that exists.
QList<int> Ids(const QStandardItemModel& model)
{
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The scan stops at the first nonzero id. A row whose first cell is missing, such as the
        // one with an empty name in the sort test, still reports its id from its second cell.
        int id = 0;
        for (int column = 0; column < model.columnCount() && !id; ++column)
            if (const QStandardItem* cell = model.item(row, column))
                id = cell->data(Qt::UserRole).toInt();
        ids << id;
    }
    return ids;
}

// 7919 and 1009 are both prime, so (i * 7919) % 1009 gives a distinct name for each i below 1009.
// Row 1 gets P856, row 2 gets P703 and row 0 gets P0. Sorting by name therefore moves nearly every
// row, while the rank cycles through 1200..1206.
QList<QStringList> Numbered_rows(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows << QStringList{QStringLiteral("P%1").arg((i * 7919) % 1009),
                            QString::number(1200 + i % 7), QStringLiteral("yes")};
    return rows;
}

}  // namespace

class TestLobbyTableModel : public QObject {
    Q_OBJECT

private slots:
    // Twelve rows: each column, ascending and descending, once with Lobby_cell items and once with
    // plain QStandardItem. This compares the lobby model's sort with QStandardItemModel::sort for
    // both kinds of cell.
    void the_sort_gives_the_toolkits_order_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("lobby_cells");
        for (bool lobby_cells : {true, false})
            for (int column = 0; column < columns; ++column) {
                const char* cells = lobby_cells ? "lobby cells" : "toolkit cells";
                QTest::addRow("column %d ascending, %s", column, cells)
                    << column << int(Qt::AscendingOrder) << lobby_cells;
                QTest::addRow("column %d descending, %s", column, cells)
                    << column << int(Qt::DescendingOrder) << lobby_cells;
            }
    }
    void the_sort_gives_the_toolkits_order()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(bool, lobby_cells);
        // Ties, rows without a cell in the sorted column, case and digits as text.
        const QList<QStringList> rows{{"Bob", "1500", "yes"}, {"ann", "1500", ""},
                                      {"Ann", "900", "no"},   {"", "1500", "yes"},
                                      {"Cyd", "", "no"},      {"Bob", "1600", ""},
                                      {"Ann", "1500", "yes"}};
        // The reference model always holds plain items, so whatever the row asks for, the lobby
        // model is held to the toolkit's order.
        QStandardItemModel toolkit;
        Lobby_table_model lobby;
        Fill(&toolkit, rows, false);
        Fill(&lobby, rows, lobby_cells);
        // Sorted twice, so that the second sort starts from an order of its own.
        for (int pass = 0; pass < 2; ++pass) {
            // Both models are sorted the same way, then compared by the ids their rows show rather
            // than by text, so rows with equal text must also land in the same places.
            toolkit.sort(column, Qt::SortOrder(order));
            lobby.sort(column, Qt::SortOrder(order));
            QCOMPARE(Ids(lobby), Ids(toolkit));
            // The next column is sorted in the other order (1 - order swaps Qt::AscendingOrder and
            // Qt::DescendingOrder). For example, column 2 descending is followed by column 0
            // ascending. Ties in that column then keep the order the previous sort left, and the
            // two models must agree on that too.
            toolkit.sort((column + 1) % columns, Qt::SortOrder(1 - order));
            lobby.sort((column + 1) % columns, Qt::SortOrder(1 - order));
            QCOMPARE(Ids(lobby), Ids(toolkit));
        }
    }

    // Eight persistent indexes sit at rows 0, 7, ..., 49, in column row % 3. Each records its text
    // joined with its id. After one descending sort, which must emit exactly one layoutChanged,
    // each index must still show that same text and id.
    void what_points_at_a_cell_follows_the_sort()
    {
        Lobby_table_model model;
        Fill(&model, Numbered_rows(50));
        QList<QPersistentModelIndex> pointers;
        QStringList texts;
        for (int row = 0; row < 50; row += 7) {
            pointers << QPersistentModelIndex(model.index(row, row % columns));
            texts << pointers.last().data().toString() + QString::number(row + 1);
        }
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(layouts.count(), 1);
        for (int i = 0; i < pointers.size(); ++i) {
            QVERIFY(pointers[i].isValid());
            QCOMPARE(pointers[i].data().toString()
                         + QString::number(pointers[i].data(Qt::UserRole).toInt()),
                     texts[i]);
        }
    }

    // layout_changes is 0 exactly where no kept row changes position: nothing goes, only the tail
    // goes, or everything goes. In every other case the kept rows move up. The scattered case
    // repeats row 2 and lists 40 and -1, and it still expects a single removal.
    void many_rows_go_at_once_data()
    {
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<int>("layout_changes");
        QTest::addColumn<int>("cells");  // 0 lobby cells, 1 the toolkit's, 2 some rows short
        // all_but_one leaves out row 10 only. all lists every row from the last down, so the order
        // of the list must not matter.
        const QList<int> all_but_one{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        const QList<int> all{19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        for (int cells = 0; cells < 3; ++cells) {
            const char* kind = cells == 0 ? "lobby cells" : cells == 1 ? "toolkit cells" : "rows short";
            QTest::addRow("none, %s", kind) << QList<int>{} << 0 << cells;
            QTest::addRow("one, %s", kind) << QList<int>{4} << 1 << cells;
            QTest::addRow("rows that follow one another, in any order, %s", kind)
                << QList<int>{5, 3, 4, 6} << 1 << cells;
            QTest::addRow("the last rows, %s", kind) << QList<int>{18, 16, 19, 17} << 0 << cells;
            QTest::addRow("the first and the last, %s", kind) << QList<int>{0, 19} << 1 << cells;
            QTest::addRow("scattered, with repeats and rows past the end, %s", kind)
                << QList<int>{17, 2, 9, 2, 11, 40, -1, 10} << 1 << cells;
            QTest::addRow("all but one, %s", kind) << all_but_one << 1 << cells;
            QTest::addRow("all, %s", kind) << all << 0 << cells;
        }
    }
    void many_rows_go_at_once()
    {
        QFETCH(QList<int>, removed);
        QFETCH(int, layout_changes);
        QFETCH(int, cells);
        Lobby_table_model model;
        QList<QStringList> rows = Numbered_rows(20);
        // Rows without a cell in the last column, among the others.
        if (cells == 2)
            for (int row = 0; row < 20; row += 3)
                rows[row][columns - 1].clear();
        // Kinds 0 and 2 build Lobby_cell items and kind 1 builds the toolkit's own items.
        Fill(&model, rows, cells != 1);
        // Sorted by the user first: every cell has moved since it was made.
        model.sort(0);
        const QList<int> before = Ids(model);
        QList<QPersistentModelIndex> pointers;
        for (int row = 0; row < 20; ++row)
            pointers << QPersistentModelIndex(model.index(row, row % (columns - 1)));
        // left holds the ids of the rows that survive, in their sorted order. Entries such as 40
        // or -1, which name no row, simply never match.
        QList<int> left;
        for (int row = 0; row < 20; ++row)
            if (!removed.contains(row))
                left << before[row];

        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        model.Remove_rows(removed);
        // The survivors must keep their relative order.
        QCOMPARE(Ids(model), left);
        // Every row shows its own cells, none where it had none.
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < columns; ++column) {
                const QStandardItem* cell = model.item(row, column);
                // An id is its row's place in `rows` plus one, so left[row] - 1 finds the texts
                // that row was built from.
                const QString text = rows[left[row] - 1][column];
                QCOMPARE(cell ? cell->text() : QString(), text);
                QCOMPARE(cell == nullptr, text.isEmpty());
                if (cell)
                    QCOMPARE(cell->data(Qt::UserRole).toInt(), left[row]);
            }
        // A single rowsRemoved signal per call, however many rows go. There is none when nothing
        // goes, but there is one even when every row goes.
        QCOMPARE(removals.count(), left.size() < 20 ? 1 : 0);
        QCOMPARE(layouts.count(), layout_changes);
        for (int row = 0; row < 20; ++row) {
            // Pointers at removed rows become invalid. The others must still reach their own row's
            // data and keep their column.
            QCOMPARE(pointers[row].isValid(), !removed.contains(row));
            if (pointers[row].isValid()) {
                QCOMPARE(pointers[row].data(Qt::UserRole).toInt(), before[row]);
                QCOMPARE(pointers[row].column(), row % (columns - 1));
            }
        }
        // And the table sorts and empties afterwards as before.
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(model.rowCount(), int(left.size()));
        model.removeRows(0, model.rowCount());
        QCOMPARE(model.rowCount(), 0);
    }

    // The view sorts by a header click, so the model goes through the view's own sort path before
    // the removal.
    void a_view_keeps_its_selection_scroll_position_and_widths()
    {
        Lobby_table_model model;
        Fill(&model, Numbered_rows(400));
        QTableView view;
        view.setModel(&model);
        view.setSortingEnabled(true);
        view.setColumnWidth(0, 133);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // This sets the header's sort indicator on column 0, which must still be there after the
        // removal.
        view.sortByColumn(0, Qt::AscendingOrder);
        const QList<int> before = Ids(model);

        // Rows 200, 210, ... selected, the view scrolled to row 150, current row 205.
        QItemSelection selection;
        // Selected rows are 200, 210, 220, 230, 240 and 250. Rows 210 and 240 are multiples of 3
        // and go, so 200, 220, 230 and 250 must stay selected.
        for (int row = 200; row < 260; row += 10)
            selection.select(model.index(row, 0), model.index(row, columns - 1));
        view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        view.selectionModel()->setCurrentIndex(model.index(205, 1), QItemSelectionModel::NoUpdate);
        // The position is taken after scrolling so that it can be compared once 134 rows have
        // gone, many of them above row 150.
        view.scrollTo(model.index(150, 0), QAbstractItemView::PositionAtTop);
        const int scrolled = view.verticalScrollBar()->value();

        // Every third row goes, among them the selected row 210 and rows above.
        QList<int> removed;
        // Rows 0, 3, ..., 399 make 134 removals, which leaves 266 rows.
        for (int row = 0; row < 400; row += 3)
            removed << row;
        model.Remove_rows(removed);

        QList<int> selected_ids;
        for (const QModelIndex& row : view.selectionModel()->selectedRows())
            selected_ids << row.data(Qt::UserRole).toInt();
        std::sort(selected_ids.begin(), selected_ids.end());
        QList<int> kept_ids;
        for (int row = 200; row < 260; row += 10)
            if (row % 3)
                kept_ids << before[row];
        std::sort(kept_ids.begin(), kept_ids.end());
        QCOMPARE(selected_ids, kept_ids);
        // Row 205 is not a multiple of 3, so it survives. The current index must follow it and
        // keep column 1.
        QCOMPARE(view.currentIndex().data(Qt::UserRole).toInt(), before[205]);
        QCOMPARE(view.currentIndex().column(), 1);
        QCOMPARE(view.verticalScrollBar()->value(), scrolled);
        QCOMPARE(view.columnWidth(0), 133);
        // The view's row count must agree with the model's 266 rows.
        QCOMPARE(view.verticalHeader()->count(), model.rowCount());
        QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), 0);
        // The rows the view shows are the model's.
        const QModelIndex top = view.indexAt(QPoint(5, 5));
        QCOMPARE(top.row(), view.rowAt(5));
        QVERIFY(top.isValid());
    }
};

QUORBEL_TEST_MAIN(TestLobbyTableModel)
#include "tst_lobby_table_model.moc"
