// The row records of a lobby table, counted in a Fenwick tree over the slots the
// entries were appended in.
#include "client/lobby_rows.h"

#include <algorithm>

namespace {

constexpr int removed = -1;

int Lowest_bit(int i)
{
    return i & -i;
}

}  // namespace

int Lobby_rows::Listed_before(int slot) const
{
    int count = 0;
    for (int i = slot; i > 0; i -= Lowest_bit(i))
        count += tree[size_t(i - 1)];
    return count;
}

void Lobby_rows::Add_to_count(int slot, int delta)
{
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
    tree.clear();
}

void Lobby_rows::Append(int id)
{
    if (slot_of.contains(id))
        return;
    const int slot = int(id_in_slot.size());
    id_in_slot.push_back(id);
    slot_of.insert(id, slot);
    // The new node counts its own slot and the slots its range covers before it.
    const int node = slot + 1;
    tree.push_back(1 + Listed_before(slot) - Listed_before(node - Lowest_bit(node)));
}

int Lobby_rows::Take(int id)
{
    const auto found = slot_of.constFind(id);
    if (found == slot_of.constEnd())
        return -1;
    const int slot = found.value();
    const int row = Listed_before(slot);
    slot_of.erase(found);
    id_in_slot[size_t(slot)] = removed;
    Add_to_count(slot, -1);
    // Removed slots are given back once they outnumber the listed ones, so the
    // tree stays within twice the table and the cost of that stays linear overall.
    if (id_in_slot.size() > 64 && size_t(size()) * 2 < id_in_slot.size())
        Compact();
    return row;
}

QList<QPair<int, int>> Lobby_rows::Entries() const
{
    QList<QPair<int, int>> entries;
    entries.reserve(size());
    for (int id : id_in_slot)
        if (id != removed)
            entries.append({id, int(entries.size())});
    return entries;
}

void Lobby_rows::Reorder(QList<QPair<int, int>> id_rows)
{
    std::stable_sort(id_rows.begin(), id_rows.end(),
                     [](const QPair<int, int>& a, const QPair<int, int>& b) {
                         return a.second < b.second;
                     });
    clear();
    for (const auto& [id, row] : std::as_const(id_rows))
        Append(id);
}

void Lobby_rows::Compact()
{
    QList<QPair<int, int>> entries = Entries();
    clear();
    for (const auto& [id, row] : std::as_const(entries))
        Append(id);
}
