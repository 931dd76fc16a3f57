// Parallel_run, which shares the loop tests of a move among the calling thread and
// its helpers: every item once, each worker number on one thread at a time.
#include <QtTest>

#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/parallel_run.h"

class TestParallelRun : public QObject {
    Q_OBJECT

private slots:
    void every_item_runs_once_data();
    void every_item_runs_once();
    void ending_the_run_finishes_it();
};

void TestParallelRun::every_item_runs_once_data()
{
    QTest::addColumn<int>("count");
    // None, fewer than one helper's share, about one share, many.
    for (const int count : {0, 1, 63, 65, 20000})
        QTest::addRow("%d items", count) << count;
}

void TestParallelRun::every_item_runs_once()
{
    QFETCH(int, count);
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[size_t(count) + 1]);
    for (int k = 0; k <= count; ++k)
        runs[size_t(k)] = 0;
    // The thread each worker number ran on: one only, so that per-worker scratch
    // memory is never shared.
    const size_t workers = Parallel_run::Max_workers();
    QVERIFY(workers >= 1);
    std::vector<std::atomic<Qt::HANDLE>> thread_of(workers);
    for (auto& thread : thread_of)
        thread = nullptr;
    std::atomic<bool> shared_worker{false};
    std::atomic<bool> worker_out_of_range{false};
    std::atomic<bool> calling_thread_is_not_worker_0{false};
    const Qt::HANDLE calling_thread = QThread::currentThreadId();

    Parallel_run run(size_t(count), [&](size_t item, size_t worker) {
        ++runs[item];
        if (worker >= workers) {
            worker_out_of_range = true;
            return;
        }
        Qt::HANDLE expected = nullptr;
        const Qt::HANDLE self = QThread::currentThreadId();
        if (!thread_of[worker].compare_exchange_strong(expected, self) && expected != self)
            shared_worker = true;
        if ((worker == 0) != (self == calling_thread))
            calling_thread_is_not_worker_0 = true;
    });
    run.Finish();
    // Once finished, nothing runs again.
    run.Finish();

    for (int k = 0; k < count; ++k)
        QCOMPARE(runs[size_t(k)].load(), 1);
    QCOMPARE(runs[size_t(count)].load(), 0);
    QVERIFY(!worker_out_of_range);
    QVERIFY(!shared_worker);
    QVERIFY(!calling_thread_is_not_worker_0);
}

void TestParallelRun::ending_the_run_finishes_it()
{
    // The helpers work on the run: it waits for them, and does what is left itself.
    std::vector<std::atomic<int>> runs(5000);
    for (auto& item : runs)
        item = 0;
    {
        Parallel_run run(runs.size(), [&](size_t item, size_t) { ++runs[item]; });
    }
    for (const auto& item : runs)
        QCOMPARE(item.load(), 1);
}

QTEST_GUILESS_MAIN(TestParallelRun)
#include "tst_parallel_run.moc"
