// Parallel_run: items numbered 0 to count - 1, worked on by the calling thread and
// helper threads of a pool of its own, and joined on the calling thread.
//
// Assumption: `work` may run for different items at once; its `worker` argument
// numbers the thread (0 for the calling one, below Max_workers()), so that each
// thread can use scratch memory of its own without a lock.
#pragma once

#include <QSemaphore>

#include <atomic>
#include <cstddef>
#include <functional>

class Parallel_run {
public:
    using Work = std::function<void(size_t item, size_t worker)>;

    // The most threads one run uses, the calling one included.
    static size_t Max_workers();

    // Starts the helpers at once; the calling thread joins in at Finish(), so it can
    // do other work in between.
    Parallel_run(size_t count, Work work);
    // The helpers work on this object: it never ends before they do.
    ~Parallel_run() { Finish(); }
    Parallel_run(const Parallel_run&) = delete;
    Parallel_run& operator=(const Parallel_run&) = delete;

    // Works on the items left on this thread and returns when every item is done.
    void Finish();

private:
    void Run(size_t worker);

    const size_t count;
    const Work work;
    std::atomic<size_t> next{0};
    QSemaphore helpers_done;
    size_t helpers = 0;
    bool finished = false;
};
