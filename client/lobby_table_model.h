// The model of one lobby table: a standard item model whose user sort and whose
// removal of many rows at once each cost one pass over the table.
//
// Assumption to keep in mind: the toolkit's own sort leaves every cell with a stale
// note of where it stands, and each later removal or lookup of that cell searches
// the table from there, so a sorted table of tens of thousands of rows took seconds
// to lose them. Here the lobby's cells stay where they are and their contents move
// (other cells are moved so that each knows its place again); cells have no
// children.
#pragma once

#include <QList>
#include <QStandardItemModel>

// A cell of a lobby table: its content can be handed to another cell in place, so
// that rows are rearranged without moving cells.
class Lobby_cell : public QStandardItem {
public:
    using QStandardItem::QStandardItem;
    static constexpr int cell_type = QStandardItem::UserType + 1;
    int type() const override { return cell_type; }
    // Every role and the flags of `other`, and nothing else.
    void Take_content_of(const Lobby_cell& other) { QStandardItem::operator=(other); }
};

class Lobby_table_model : public QStandardItemModel {
    Q_OBJECT

public:
    using QStandardItemModel::QStandardItemModel;

    // The same order as the toolkit's sort gives (a stable sort of the column's
    // cells, rows without a cell in that column last), in one layout change.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Removes the given rows, given in any order (repeats and rows past the end are
    // ignored). The last rows go in one removal; others are first gathered at the
    // end in one layout change, so a view hears of the whole set twice rather than
    // once per row. What points at a removed row becomes invalid (a view's current
    // cell there is then unset rather than moved to a neighbour).
    void Remove_rows(QList<int> rows);

private:
    // Shows old row order[i] at row i, for every row; what points at a row from
    // `kept` on becomes invalid, as those rows are about to go. When some are to go,
    // the kept rows must keep their order (order[i] < order[i + 1] below `kept`),
    // and the rows from `kept` on may show anything until they go.
    void Rearrange(const QList<int>& order, int kept);
    // The two ways of it from row `first` on: contents handed along between lobby
    // cells that stay in place, when every row moved has its cells in the columns
    // of the row it goes to; otherwise the cells themselves taken out and set back.
    bool Contents_can_move(const QList<int>& order, int first) const;
    void Move_contents(const QList<int>& order, int first, int kept);
    void Move_cells(const QList<int>& order, int first);
};
