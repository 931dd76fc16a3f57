// The row records of one lobby table: which model row shows each listed id, kept
// right at every moment while rows are appended and removed one at a time.
//
// Assumption to keep in mind: rows are only ever appended after the last or removed;
// a user's sort reorders them all at once through Reorder. A removal must not
// renumber every row below it (a busy lobby removes tens of thousands one by one),
// so each entry keeps the slot it was appended in, and its row is the number of
// entries still shown in the slots before it (a Fenwick tree counts them). An entry
// retired is no longer listed, but its row still counts until the model loses it.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>

#include <vector>

class Lobby_rows {
public:
    // The row that shows `id`, or `fallback` when it is not recorded.
    int value(int id, int fallback = -1) const;
    bool contains(int id) const { return slot_of.contains(id); }
    int size() const { return int(slot_of.size()); }
    bool isEmpty() const { return slot_of.isEmpty(); }
    void clear();

    // Records `id` in the row after the last; an id already recorded leaves its row.
    void Append(int id);
    // Forgets `id` and gives the row it had, so the rows below move up by one; -1
    // when it was not recorded.
    int Take(int id);
    // Forgets `id` (an id not recorded is left alone), while the row it had stays
    // counted until Take_retired: the model still shows it.
    void Retire(int id);
    // The rows of the retired entries, in no order; the rows below stay counted
    // as they were.
    QList<int> Retired_rows() const;
    bool Has_retired() const { return !retired_slots.empty(); }
    // Gives the rows of the retired entries, as Retired_rows, and stops counting
    // them, so the rows below each move up.
    QList<int> Take_retired();
    // Every recorded (id, row), in row order.
    QList<QPair<int, int>> Entries() const;
    // Records the rows anew, as a sort left them: each id at its given row, and the
    // retired entries at `retired_rows`; together they are the rows 0 to size -
    // 1 + retired in some order.
    void Reorder(QList<QPair<int, int>> id_rows, const QList<int>& retired_rows = {});

private:
    enum class Slot : char { listed, retired, removed };
    int Listed_before(int slot) const;
    void Add_to_count(int slot, int delta);
    void Append_slot(int id, Slot state);
    void Compact_when_sparse();

    QHash<int, int> slot_of;
    std::vector<int> id_in_slot;
    std::vector<Slot> slot_state;
    std::vector<int> retired_slots;
    std::vector<int> tree;  // Fenwick tree over the slots still shown, 1-based
};
