// Hash_index: a set of numbered items by a 64-bit hash, open addressing in one
// array, emptied in constant time and keeping its memory from one use to the next.
//
// Assumption: the index holds hashes and item numbers only; whether two items with
// the same hash are the same is for the caller to say, in Find's `same`.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

// The loop search looks up every candidate it meets, tens of thousands a move, and a
// node-based hash spends most of that time allocating and freeing its nodes.
class Hash_index {
public:
    // Empties the set, keeping its memory.
    void Clear()
    {
        held = 0;
        if (++generation == 0) {
            // Stamps of earlier generations could read as current again.
            std::fill(table.begin(), table.end(), Slot{});
            generation = 1;
        }
    }

    // The item of this hash that `same(item)` confirms, -1 when none is held.
    template <class Same>
    int Find(quint64 hash, Same&& same) const
    {
        if (table.empty())
            return -1;
        for (size_t at = Bucket(hash); table[at].generation == generation; at = Next(at))
            if (table[at].hash == hash && same(table[at].item))
                return table[at].item;
        return -1;
    }

    // Adds an item that Find does not hold.
    void Add(quint64 hash, int item)
    {
        // At most half full, so that a probe ends after a slot or two.
        if (2 * (held + 1) > table.size())
            Grow();
        size_t at = Bucket(hash);
        while (table[at].generation == generation)
            at = Next(at);
        table[at] = {hash, item, generation};
        ++held;
    }

private:
    struct Slot {
        quint64 hash = 0;
        int item = -1;
        quint32 generation = 0;  // the slot is held in this generation only
    };

    // The table's size is a power of two, so a bucket is the mixed hash's low bits.
    // Callers' hashes may vary mostly in their high bits (sums, polynomial hashes),
    // so they are mixed first: the high half is folded onto the low one, the
    // product with a large odd constant carries every bit upward (an odd factor
    // loses nothing: it is invertible modulo 2^64), and the second fold brings the
    // high bits back down, so every low bit depends on every bit of the hash.
    size_t Bucket(quint64 hash) const
    {
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        return size_t(hash) & (table.size() - 1);
    }
    // Linear probing: the next slot, wrapping round.
    size_t Next(size_t at) const { return (at + 1) & (table.size() - 1); }

    void Grow()
    {
        std::vector<Slot> old(std::max<size_t>(1024, table.size() * 2));
        old.swap(table);
        for (const Slot& slot : old) {
            if (slot.generation != generation)
                continue;
            size_t at = Bucket(slot.hash);
            while (table[at].generation == generation)
                at = Next(at);
            table[at] = slot;
        }
    }

    std::vector<Slot> table;
    size_t held = 0;
    quint32 generation = 1;
};
