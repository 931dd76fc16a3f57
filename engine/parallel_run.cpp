// The helper threads of Parallel_run and how the items are shared out among them.
#include "engine/parallel_run.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

// A pool of its own, so that nothing else queued on a shared pool can hold up a
// run: a move waits for its run to finish.
QThreadPool& Helper_threads()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

}  // namespace

size_t Parallel_run::Max_workers()
{
    return size_t(Helper_threads().maxThreadCount()) + 1;
}

Parallel_run::Parallel_run(size_t count, Work work) : count(count), work(std::move(work))
{
    // A helper for every 64 items at the most: handing out a few items costs more
    // than working on them here.
    const size_t wanted = std::min(Max_workers(), (count + 63) / 64);
    QThreadPool& pool = Helper_threads();
    for (size_t worker = 1; worker < wanted; ++worker, ++helpers)
        pool.start([this, worker] {
            Run(worker);
            helpers_done.release();
        });
}

void Parallel_run::Finish()
{
    if (finished)
        return;
    finished = true;
    Run(0);
    helpers_done.acquire(int(helpers));
}

void Parallel_run::Run(size_t worker)
{
    // Items are taken in chunks, so that threads seldom contend for the counter.
    constexpr size_t chunk = 16;
    for (size_t from = next.fetch_add(chunk); from < count; from = next.fetch_add(chunk))
        for (size_t k = from; k < std::min(count, from + chunk); ++k)
            work(k, worker);
}
