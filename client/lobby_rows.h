// The row records of one lobby table: which model row shows each listed id, kept
// right at every moment while rows are appended and removed one at a time.
//
// Assumption to keep in mind: rows are only ever appended after the last or removed;
// a user's sort reorders them all at once through Reorder. A removal must not
// renumber every row below it (a busy lobby removes tens of thousands one by one),
// so each entry keeps the slot it was appended in, and its row is the number of
// entries still listed in the slots before it (a Fenwick tree counts them).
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
    // Every recorded (id, row), in row order.
    QList<QPair<int, int>> Entries() const;
    // Records the rows anew, as a sort left them: each id at its given row, which
    // are the rows 0 to size - 1 in some order.
    void Reorder(QList<QPair<int, int>> id_rows);

private:
    int Listed_before(int slot) const;
    void Add_to_count(int slot, int delta);
    void Compact();

    QHash<int, int> slot_of;
    std::vector<int> id_in_slot;  // -1 where the entry was removed
    std::vector<int> tree;        // Fenwick tree over the listed slots, 1-based
};
