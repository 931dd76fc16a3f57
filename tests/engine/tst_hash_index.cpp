// Hash_index, the open-addressing set the loop search keeps its candidates, cycles
// and keys in: items are found by hash and told apart by the caller's `same`.
#include <QtTest>

#include <vector>

#include "engine/hash_index.h"

class TestHashIndex : public QObject {
    Q_OBJECT

private slots:
    void items_are_found_by_hash_and_confirmation();
    void clearing_forgets_every_item_and_keeps_working();
};

void TestHashIndex::items_are_found_by_hash_and_confirmation()
{
    // Many items, the table grown several times; every third shares its hash with the
    // one before, and hashes differ only in their high bits, as sums do.
    Hash_index index;
    std::vector<quint64> hashes;
    for (int item = 0; item < 5000; ++item) {
        const quint64 hash = item % 3 == 2 ? hashes.back() : quint64(item) << 40;
        hashes.push_back(hash);
        QCOMPARE(index.Find(hash, [item](int other) { return other == item; }), -1);
        index.Add(hash, item);
    }
    for (int item = 0; item < 5000; ++item)
        QCOMPARE(index.Find(hashes[size_t(item)], [item](int other) { return other == item; }),
                 item);
    // A held hash that `same` does not confirm, and a hash never added.
    QCOMPARE(index.Find(hashes[7], [](int) { return false; }), -1);
    QCOMPARE(index.Find(quint64(123457) << 40 | 1, [](int) { return true; }), -1);
}

void TestHashIndex::clearing_forgets_every_item_and_keeps_working()
{
    Hash_index index;
    QCOMPARE(index.Find(1, [](int) { return true; }), -1);
    for (int round = 0; round < 3; ++round) {
        for (int item = 0; item < 3000; ++item)
            index.Add(quint64(item) * 0x9E3779B97F4A7C15ull, item + round);
        QCOMPARE(index.Find(quint64(2999) * 0x9E3779B97F4A7C15ull, [](int) { return true; }),
                 2999 + round);
        index.Clear();
        for (int item = 0; item < 3000; ++item)
            QCOMPARE(index.Find(quint64(item) * 0x9E3779B97F4A7C15ull, [](int) { return true; }),
                     -1);
    }
}

QTEST_GUILESS_MAIN(TestHashIndex)
#include "tst_hash_index.moc"
