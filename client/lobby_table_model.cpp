// A lobby table's model: rows rearranged by handing contents along between cells
// that stay in place, or by taking cells out and setting them back at their new
// place; either way each cell's note of its place stays right.
#include "client/lobby_table_model.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Where the persistent indexes wait while their cells are out of the model: taking a
// cell out invalidates whatever points at its place.
const char parking_place = 0;

}  // namespace

void Lobby_table_model::Rearrange(const QList<int>& order, int kept)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const int rows = rowCount();
    QList<int> new_row_of(rows);
    for (int row = 0; row < rows; ++row)
        new_row_of[order[row]] = row;
    // The rows before the first one that moves stay where they are.
    int first = 0;
    while (first < rows && order[first] == first)
        ++first;

    const QModelIndexList pointed_at = persistentIndexList();
    const bool in_place = Contents_can_move(order, first);
    QModelIndexList parked;
    if (!in_place) {
        parked.reserve(pointed_at.size());
        for (const QModelIndex& index : pointed_at)
            parked << createIndex(index.row(), index.column(), &parking_place);
        changePersistentIndexList(pointed_at, parked);
    }
    {
        // The cells' own notices of each move are the layout change's to give.
        const QSignalBlocker quiet(this);
        if (in_place)
            Move_contents(order, first, kept);
        else
            Move_cells(order, first);
    }

    QModelIndexList placed;
    placed.reserve(pointed_at.size());
    for (const QModelIndex& was : pointed_at) {
        const int row = new_row_of[was.row()];
        placed << (row < kept ? index(row, was.column()) : QModelIndex());
    }
    changePersistentIndexList(in_place ? pointed_at : parked, placed);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool Lobby_table_model::Contents_can_move(const QList<int>& order, int first) const
{
    const int columns = columnCount();
    for (int row = first; row < rowCount(); ++row)
        for (int column = 0; column < columns; ++column) {
            const QStandardItem* here = item(row, column);
            const QStandardItem* coming = item(order[row], column);
            if (!here != !coming || (here && here->type() != Lobby_cell::cell_type))
                return false;
        }
    return true;
}

void Lobby_table_model::Move_contents(const QList<int>& order, int first, int kept)
{
    const int rows = rowCount();
    const int columns = columnCount();
    const auto cell = [this](int row, int column) {
        return static_cast<Lobby_cell*>(item(row, column));
    };
    // Rows about to go need no content: the kept ones, in their order, move up
    // in one pass from the top (each takes a row below it, not yet written).
    if (kept < rows) {
        for (int row = first; row < kept; ++row)
            for (int column = 0; column < columns; ++column)
                if (Lobby_cell* here = cell(row, column))
                    here->Take_content_of(*cell(order[row], column));
        return;
    }
    // Otherwise the permutation goes cycle by cycle, each cell's content taken by
    // the cell whose row it moves to; a spare cell holds the content the cycle
    // started with.
    std::vector<bool> done(size_t(rows), false);
    Lobby_cell spare;
    for (int start = first; start < rows; ++start) {
        if (done[size_t(start)] || order[start] == start)
            continue;
        for (int column = 0; column < columns; ++column) {
            if (!cell(start, column))
                continue;
            spare.Take_content_of(*cell(start, column));
            int row = start;
            while (order[row] != start) {
                cell(row, column)->Take_content_of(*cell(order[row], column));
                row = order[row];
            }
            cell(row, column)->Take_content_of(spare);
        }
        for (int row = start; !done[size_t(row)]; row = order[row])
            done[size_t(row)] = true;
    }
}

void Lobby_table_model::Move_cells(const QList<int>& order, int first)
{
    const int rows = rowCount();
    const int columns = columnCount();
    std::vector<QStandardItem*> cells(size_t(rows - first) * size_t(columns));
    for (int row = first; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            cells[size_t(row - first) * columns + column] = takeItem(row, column);
    for (int row = first; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (QStandardItem* moved = cells[size_t(order[row] - first) * columns + column])
                setItem(row, column, moved);
}

void Lobby_table_model::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    std::vector<std::pair<const QStandardItem*, int>> sortable;
    QList<int> unsortable;
    for (int row = 0; row < rowCount(); ++row) {
        if (const QStandardItem* cell = item(row, column))
            sortable.emplace_back(cell, row);
        else
            unsortable << row;
    }
    using Entry = std::pair<const QStandardItem*, int>;
    if (order == Qt::AscendingOrder)
        std::stable_sort(sortable.begin(), sortable.end(),
                         [](const Entry& a, const Entry& b) { return *a.first < *b.first; });
    else
        std::stable_sort(sortable.begin(), sortable.end(),
                         [](const Entry& a, const Entry& b) { return *b.first < *a.first; });
    QList<int> new_order;
    new_order.reserve(rowCount());
    for (const Entry& entry : sortable)
        new_order << entry.second;
    new_order << unsortable;
    Rearrange(new_order, int(new_order.size()));
}

void Lobby_table_model::Remove_rows(QList<int> rows)
{
    const int count = rowCount();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [count](int row) { return row < 0 || row >= count; }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    const int removed = int(rows.size());
    // Only the last rows go by the toolkit's removal alone: it leaves every cell
    // below the removed ones with a stale note of its place.
    if (rows.first() == count - removed) {
        removeRows(rows.first(), removed);
        return;
    }
    std::vector<bool> goes(size_t(count), false);
    for (int row : std::as_const(rows))
        goes[size_t(row)] = true;
    QList<int> order;
    order.reserve(count);
    for (int row = 0; row < count; ++row)
        if (!goes[size_t(row)])
            order << row;
    order << rows;
    Rearrange(order, count - removed);
    removeRows(count - removed, removed);
}
