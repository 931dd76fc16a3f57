// The row records of a lobby table, counted in a Fenwick tree over the slots the
// entries were appended in.
#include "client/lobby_rows.h"

#include <algorithm>

namespace {

// The lowest set bit of i, which is the step between Fenwick nodes: 12 gives 4, 6 gives 2.
int Lowest_bit(int i)
{
    return i & -i;
}

}  // namespace

// Counts the shown entries in slots 0 to slot - 1, and that count is the row of the entry at
// `slot`. Node i sits at tree[i - 1] and covers the Lowest_bit(i) slots ending at slot i - 1, so
// slot 6 sums node 6 (slots 4 and 5) and node 4 (slots 0 to 3).
int Lobby_rows::Listed_before(int slot) const
{
    int count = 0;
    for (int i = slot; i > 0; i -= Lowest_bit(i))
        count += tree[size_t(i - 1)];
    return count;
}

void Lobby_rows::Add_to_count(int slot, int delta)
{
    // Starts at the node that ends with this slot and climbs through every node whose range covers
    // it.
    for (int i = slot + 1; i <= int(tree.size()); i += Lowest_bit(i))
        tree[size_t(i - 1)] += delta;
}

int Lobby_rows::value(int id, int fallback) const
{
    const auto found = slot_of.constFind(id);
    return found == slot_of.constEnd() ? fallback : Listed_before(found.value());
}

void Lobby_rows::clear()
{
    slot_of.clear();
    id_in_slot.clear();
    slot_state.clear();
    retired_slots.clear();
    tree.clear();
}

void Lobby_rows::Append_slot(int id, Slot state)
{
    // A new slot always goes after the last, so its index is the count of slots so far; a retired
    // slot counts as shown but is kept out of slot_of.
    const int slot = int(id_in_slot.size());
    id_in_slot.push_back(id);
    slot_state.push_back(state);
    if (state == Slot::retired)
        retired_slots.push_back(slot);
    else
        slot_of.insert(id, slot);
    // The new node counts its own slot and the slots its range covers before it.
    const int node = slot + 1;
    // For slot 5, node 6 covers slots 4 and 5, so it stores 1 plus the count of slot 4 alone.
    tree.push_back(1 + Listed_before(slot) - Listed_before(node - Lowest_bit(node)));
}

void Lobby_rows::Append(int id)
{
    if (!slot_of.contains(id))
        Append_slot(id, Slot::listed);
}

int Lobby_rows::Take(int id)
{
    const auto found = slot_of.constFind(id);
    if (found == slot_of.constEnd())
        return -1;
    const int slot = found.value();
    // Read before compaction, which renumbers the slots; the count before the slot never includes
    // the slot itself, so the decrement below cannot change it.
    const int row = Listed_before(slot);
    slot_of.erase(found);
    slot_state[size_t(slot)] = Slot::removed;
    Add_to_count(slot, -1);
    Compact_when_sparse();
    return row;
}

void Lobby_rows::Retire(int id)
{
    const auto found = slot_of.constFind(id);
    if (found == slot_of.constEnd())
        return;
    // The tree is left as it is, so the row stays counted.
    slot_state[size_t(found.value())] = Slot::retired;
    retired_slots.push_back(found.value());
    slot_of.erase(found);
}

QList<int> Lobby_rows::Retired_rows() const
{
    QList<int> rows;
    rows.reserve(qsizetype(retired_slots.size()));
    for (int slot : retired_slots)
        rows << Listed_before(slot);
    return rows;
}

QList<int> Lobby_rows::Take_retired()
{
    // Every row is read before any is uncounted, so each is the row as the table stood before this
    // call.
    const QList<int> rows = Retired_rows();
    for (int slot : retired_slots) {
        slot_state[size_t(slot)] = Slot::removed;
        Add_to_count(slot, -1);
    }
    retired_slots.clear();
    Compact_when_sparse();
    return rows;
}

QList<QPair<int, int>> Lobby_rows::Entries() const
{
    QList<QPair<int, int>> entries;
    entries.reserve(size());
    int row = 0;
    for (size_t slot = 0; slot < id_in_slot.size(); ++slot) {
        if (slot_state[slot] == Slot::removed)
            continue;
        if (slot_state[slot] == Slot::listed)
            entries.append({id_in_slot[slot], row});
        // Retired entries take a row too, though they are not listed.
        ++row;
    }
    return entries;
}

void Lobby_rows::Reorder(QList<QPair<int, int>> id_rows, const QList<int>& retired_rows)
{
    struct Placed {
        int row;
        int id;
        Slot state;
    };
    std::vector<Placed> placed;
    placed.reserve(size_t(id_rows.size() + retired_rows.size()));
    for (const auto& [id, row] : std::as_const(id_rows))
        placed.push_back({row, id, Slot::listed});
    for (int row : retired_rows)
        placed.push_back({row, 0, Slot::retired});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.row < b.row; });
    // Appending in row order makes each slot equal to the row it was given. A repeated id keeps
    // only the first of its rows in that order, and retired entries are recorded with id 0 outside
    // slot_of.
    clear();
    for (const Placed& entry : placed)
        if (entry.state == Slot::retired || !slot_of.contains(entry.id))
            Append_slot(entry.id, entry.state);
}

void Lobby_rows::Compact_when_sparse()
{
    // Removed slots are given back once they outnumber the shown ones, so the tree
    // stays within twice the table and the cost of that stays linear overall.
    const size_t shown = size_t(size()) + retired_slots.size();
    // With 100 slots and 40 shown, the table is rebuilt with 40 slots; at 64 slots or fewer it is
    // never rebuilt.
    if (id_in_slot.size() <= 64 || shown * 2 >= id_in_slot.size())
        return;
    std::vector<int> ids;
    std::vector<Slot> states;
    ids.reserve(shown);
    states.reserve(shown);
    for (size_t slot = 0; slot < id_in_slot.size(); ++slot) {
        if (slot_state[slot] == Slot::removed)
            continue;
        ids.push_back(id_in_slot[slot]);
        states.push_back(slot_state[slot]);
    }
    // The kept entries are appended in their old order, so every row stays the same.
    clear();
    for (size_t i = 0; i < ids.size(); ++i)
        Append_slot(ids[i], states[i]);
}
