// The server's epoll event dispatcher, installed for this test's own main loop:
// timers of each kind, zero timers, socket notifiers, posted events, deleteLater,
// nested loops and wake-ups from other threads behave as Qt's event loop promises.
#include <QtConcurrent>
#include <QtTest>

#include <QAbstractEventDispatcher>
#include <QFutureWatcher>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <memory>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/event_dispatcher.h"

namespace {

// A connected pair of local stream sockets, closed with the object.
struct Socket_pair {
    // Both ends start at -1 so the destructor closes only descriptors that were opened; a test
    // that closes an end itself sets it back to -1, and the destructor then skips it.
    int fd[2] = {-1, -1};
    // The pair is non-blocking, so a read on an empty end returns at once instead of stalling the
    // loop the test runs on.
    Socket_pair() { QVERIFY2(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fd) == 0, "socketpair"); }
    ~Socket_pair()
    {
        for (const int f : fd)
            if (f >= 0)
                ::close(f);
    }
    // Writes into the opposite end so that `side` becomes readable: Write_to(0) writes one byte
    // into fd[1], and it arrives at fd[0].
    void Write_to(int side) { QCOMPARE(::write(fd[1 - side], "x", 1), ssize_t(1)); }
    void Read(int side)
    {
        char byte;
        // Takes at most one byte, so the end stays ready if more is queued; the result is ignored,
        // because on an empty non-blocking socket the read just fails and takes nothing.
        [[maybe_unused]] const ssize_t got = ::read(fd[side], &byte, 1);
    }
};

// Counts the timer events of its own timers, and can stop one from inside its event.
class Timer_counter : public QObject {
public:
    // Counts the events of every timer this object starts, not of one timer.
    int fired = 0;
    // At -1 no timer is killed, because `fired` counts up from 0 and never equals it.
    int stop_after = -1;
    std::function<void()> on_fire;

protected:
    // The kill comes after the count and before on_fire, so a callback sees the timer already
    // stopped in the event that matched stop_after.
    void timerEvent(QTimerEvent* event) override
    {
        ++fired;
        if (fired == stop_after)
            killTimer(event->timerId());
        if (on_fire)
            on_fire();
    }
};

}  // namespace

class Tst_event_dispatcher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void single_shot_timer_never_fires_early_data();
    void single_shot_timer_never_fires_early();
    void repeating_timer_stopped_in_its_own_event();
    void zero_timer_leaves_room_for_posted_events_and_sockets();
    void timers_of_an_object_are_listed_and_removed();
    void nested_loop_does_not_fire_the_running_timer_again();
    void notifier_fires_on_data_and_hang_up();
    void disabled_notifier_stays_quiet();
    void every_ready_socket_is_read_in_one_pass();
    void handler_may_delete_a_notifier_still_pending();
    void delete_later_deletes_on_the_loop();
    void other_thread_wakes_a_waiting_loop();
    void thread_pool_result_comes_back_to_the_loop();
};

void Tst_event_dispatcher::initTestCase()
{
    // If this cast fails, QTest runs none of the later slots, so none of them pass on some other
    // dispatcher.
    QVERIFY(qobject_cast<Epoll_event_dispatcher*>(QAbstractEventDispatcher::instance()));
}

void Tst_event_dispatcher::single_shot_timer_never_fires_early_data()
{
    QTest::addColumn<int>("interval_ms");
    QTest::addColumn<Qt::TimerType>("type");
    // For a zero interval the time check below holds at any firing; this row checks only that it
    // fires and then goes inactive.
    QTest::newRow("zero") << 0 << Qt::PreciseTimer;
    QTest::newRow("precise 30 ms") << 30 << Qt::PreciseTimer;
    QTest::newRow("coarse 30 ms") << 30 << Qt::CoarseTimer;
    QTest::newRow("very coarse 1 s") << 1000 << Qt::VeryCoarseTimer;
}

void Tst_event_dispatcher::single_shot_timer_never_fires_early()
{
    QFETCH(int, interval_ms);
    QFETCH(Qt::TimerType, type);
    QElapsedTimer clock;
    qint64 fired_after_ns = -1;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(type);
    connect(&timer, &QTimer::timeout, this, [&] { fired_after_ns = clock.nsecsElapsed(); });
    clock.start();
    timer.start(interval_ms);
    // Read right after start, the time left may not exceed the interval; for the zero row it must
    // be 0 or less.
    QVERIFY(timer.remainingTime() <= interval_ms);
    // QTRY_VERIFY spins the event loop until the slot has stored a time or its default timeout of
    // five seconds ends, which leaves room for the one-second row.
    QTRY_VERIFY(fired_after_ns >= 0);
    // Compared in nanoseconds: for the 30 ms rows the slot must run at least 30,000,000 ns after
    // the clock started, whatever the timer type.
    QVERIFY2(fired_after_ns >= qint64(interval_ms) * 1000000, qPrintable(QString::number(fired_after_ns)));
    QVERIFY(!timer.isActive());
    // A single shot that has fired is inactive, and its remaining time is reported as -1.
    QCOMPARE(timer.remainingTime(), -1);
}

void Tst_event_dispatcher::repeating_timer_stopped_in_its_own_event()
{
    Timer_counter counter;
    counter.stop_after = 5;
    QElapsedTimer clock;
    clock.start();
    // Five events due at 10, 20, 30, 40 and 50 ms after start, so at least 50 ms have passed when
    // the fifth comes.
    counter.startTimer(10, Qt::PreciseTimer);
    QTRY_COMPARE(counter.fired, 5);
    // Each interval is counted from the last deadline, none shorter than asked.
    QVERIFY(clock.elapsed() >= 50);
    // Stopped in its fifth event: a later timer comes and this one stays quiet.
    bool later = false;
    // Within 40 ms the killed 10 ms timer would have been due about four more times.
    QTimer::singleShot(40, this, [&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(counter.fired, 5);
}

void Tst_event_dispatcher::zero_timer_leaves_room_for_posted_events_and_sockets()
{
    int zero_fired = 0;
    QTimer zero;
    connect(&zero, &QTimer::timeout, this, [&] { ++zero_fired; });
    // A zero timer is due on every pass of the loop; the test needs posted and socket events to
    // get through while it keeps firing.
    zero.start(0);
    bool posted = false;
    QMetaObject::invokeMethod(this, [&] { posted = true; }, Qt::QueuedConnection);
    Socket_pair pair;
    QSocketNotifier notifier(pair.fd[0], QSocketNotifier::Read);
    bool read = false;
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        // Takes the byte so the notifier stops being ready.
        pair.Read(0);
        read = true;
    });
    pair.Write_to(0);
    // All three conditions in one wait: a loop that served only the zero timer would never set the
    // other two flags.
    QTRY_VERIFY(posted && read && zero_fired >= 3);
}

void Tst_event_dispatcher::timers_of_an_object_are_listed_and_removed()
{
    auto* dispatcher = QAbstractEventDispatcher::instance();
    Timer_counter counter;
    const int first = counter.startTimer(250, Qt::PreciseTimer);
    const int second = counter.startTimer(500, Qt::CoarseTimer);
    const QList<QAbstractEventDispatcher::TimerInfo> timers = dispatcher->registeredTimers(&counter);
    QCOMPARE(timers.size(), 2);
    for (const auto& timer : timers)
        QCOMPARE(timer.interval, timer.timerId == first ? 250 : 500);
    const int left = dispatcher->remainingTime(second);
    // Asked right after start, the 500 ms timer has more than 250 ms and at most 500 ms left.
    QVERIFY(left > 250 && left <= 500);
    QVERIFY(dispatcher->unregisterTimers(&counter));
    QVERIFY(dispatcher->registeredTimers(&counter).isEmpty());
    QCOMPARE(dispatcher->remainingTime(first), -1);
    // The second timer went with unregisterTimers, so removing it again reports false.
    QVERIFY(!dispatcher->unregisterTimer(second));
}

void Tst_event_dispatcher::nested_loop_does_not_fire_the_running_timer_again()
{
    Timer_counter counter;
    int depth = 0;
    int deepest = 0;
    bool other_fired_inside = false;
    QTimer other;
    other.setSingleShot(true);
    connect(&other, &QTimer::timeout, this, [&] { other_fired_inside = depth > 0; });
    counter.on_fire = [&] {
        // Only the first event opens a loop; later events, including any that arrive inside it,
        // return here at once.
        if (counter.fired > 1)
            return;
        // The first event runs a loop of its own while its 5 ms timer comes due
        // again and again; that timer must wait for its event to return.
        ++depth;
        deepest = qMax(deepest, depth);
        QEventLoop nested;
        // Started inside the nested loop: if it fires while depth is above 0, timers are served
        // inside that loop.
        other.start(5);
        // The nested loop runs 60 ms, in which the 5 ms timer comes due about twelve times.
        QTimer::singleShot(60, &nested, &QEventLoop::quit);
        nested.exec();
        --depth;
    };
    const int id = counter.startTimer(5, Qt::PreciseTimer);
    QTRY_VERIFY(counter.fired >= 2);
    // Stopped before `counter` goes out of scope at the end of the test.
    counter.killTimer(id);
    QCOMPARE(deepest, 1);
    QVERIFY(other_fired_inside);
}

void Tst_event_dispatcher::notifier_fires_on_data_and_hang_up()
{
    Socket_pair pair;
    QSocketNotifier notifier(pair.fd[0], QSocketNotifier::Read);
    int activations = 0;
    bool ended = false;
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        ++activations;
        char byte;
        // A read of 0 bytes means the other end has closed; the end of stream stays readable, so
        // the notifier is turned off to stop repeated activations.
        if (::read(pair.fd[0], &byte, 1) == 0) {
            ended = true;
            notifier.setEnabled(false);
        }
    });
    pair.Write_to(0);
    QTRY_COMPARE(activations, 1);
    ::close(pair.fd[1]);
    // Marked closed so the destructor does not close it again.
    pair.fd[1] = -1;
    QTRY_VERIFY(ended);
    QCOMPARE(activations, 2);
}

void Tst_event_dispatcher::disabled_notifier_stays_quiet()
{
    Socket_pair pair;
    QSocketNotifier quiet(pair.fd[0], QSocketNotifier::Read);
    // Two notifiers on one descriptor, one for each direction.
    QSocketNotifier writable(pair.fd[0], QSocketNotifier::Write);
    int reads = 0;
    int writes = 0;
    connect(&quiet, &QSocketNotifier::activated, this, [&] { ++reads; });
    connect(&writable, &QSocketNotifier::activated, this, [&] {
        ++writes;
        writable.setEnabled(false);
    });
    // Turned off before the byte arrives, so its readiness never reaches the handler.
    quiet.setEnabled(false);
    pair.Write_to(0);
    // The same descriptor's write notifier still fires, once, and is then off too.
    QTRY_COMPARE(writes, 1);
    bool later = false;
    // Gives the loop 30 ms of passes in which a disabled notifier could wrongly fire.
    QTimer::singleShot(30, this, [&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(reads, 0);
    QCOMPARE(writes, 1);
    // The byte is still unread, so turning the notifier back on must bring a read event.
    quiet.setEnabled(true);
    QTRY_VERIFY(reads > 0);
}

void Tst_event_dispatcher::every_ready_socket_is_read_in_one_pass()
{
    // More descriptors than the dispatcher takes from the kernel at once, several
    // times over, all ready and staying ready (no handler reads): one pass activates
    // each of them, and each once, however many batches it takes.
    constexpr int count = 1300;
    rlimit limit{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &limit) == 0);
    // Leaves 200 descriptors to spare for everything else the process has open; the soft limit is
    // raised only when the hard limit allows it.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < count + 200) {
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < count + 200)
            QSKIP("too few open files allowed");
        limit.rlim_cur = count + 200;
        QVERIFY(setrlimit(RLIMIT_NOFILE, &limit) == 0);
    }
    std::vector<int> descriptors;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    std::vector<int> activations(count, 0);
    for (int i = 0; i < count; ++i) {
        // An eventfd whose counter starts at 1 is readable from the start and stays readable,
        // because nothing reads it.
        const int fd = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
        QVERIFY(fd >= 0);
        descriptors.push_back(fd);
        notifiers.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read));
        connect(notifiers.back().get(), &QSocketNotifier::activated, this, [&activations, i] { ++activations[size_t(i)]; });
    }
    // A single pass, not a loop: each notifier must have fired exactly once when it returns.
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
    const auto not_once = std::count_if(activations.begin(), activations.end(), [](int n) { return n != 1; });
    // The notifiers go before their descriptors are closed, and the count is taken first, so a
    // failure still frees every descriptor.
    notifiers.clear();
    for (const int fd : descriptors)
        ::close(fd);
    QCOMPARE(not_once, 0);
}

void Tst_event_dispatcher::handler_may_delete_a_notifier_still_pending()
{
    Socket_pair first;
    Socket_pair second;
    // Created with new because a handler deletes the other one; the handlers capture the pointers
    // by reference, so setting one to null is seen everywhere.
    auto* a = new QSocketNotifier(first.fd[0], QSocketNotifier::Read);
    auto* b = new QSocketNotifier(second.fd[0], QSocketNotifier::Read);
    int activations = 0;
    // Both are ready in the same pass; whichever comes first deletes the other.
    connect(a, &QSocketNotifier::activated, this, [&] {
        ++activations;
        delete b;
        b = nullptr;
        // Turns itself off, since its byte is never read and it would fire again.
        a->setEnabled(false);
    });
    connect(b, &QSocketNotifier::activated, this, [&] {
        ++activations;
        delete a;
        a = nullptr;
        b->setEnabled(false);
    });
    first.Write_to(0);
    second.Write_to(0);
    QTRY_COMPARE(activations, 1);
    bool later = false;
    QTimer::singleShot(20, this, [&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(activations, 1);
    // Exactly one of the two was deleted; deleting the null one below does nothing.
    QVERIFY((a == nullptr) != (b == nullptr));
    delete a;
    delete b;
}

void Tst_event_dispatcher::delete_later_deletes_on_the_loop()
{
    QPointer<QObject> object = new QObject;
    object->deleteLater();
    // deleteLater only posts the deletion, so the object still exists until the loop runs.
    QVERIFY(object);
    QTRY_VERIFY(object.isNull());
}

void Tst_event_dispatcher::other_thread_wakes_a_waiting_loop()
{
    // The other thread posts once the loop is about to wait; only that call, or the
    // bound of ten seconds, ends the wait.
    QEventLoop loop;
    bool woken = false;
    QSemaphore waiting;
    // A direct connection runs the slot in the loop's own thread, just before the dispatcher
    // blocks.
    const auto connection = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                    this, [&] { waiting.release(); }, Qt::DirectConnection);
    std::thread poster([&] {
        waiting.acquire();
        // Posted from another thread into the loop's thread, so the waiting dispatcher has to wake
        // up for it.
        QMetaObject::invokeMethod(&loop, [&] {
            woken = true;
            loop.quit();
        }, Qt::QueuedConnection);
    });
    // Upper bound on the wait, so a dispatcher that never wakes ends the test instead of hanging
    // it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(connection);
    waiting.release();  // lets the poster go should the loop never have waited
    poster.join();
    QVERIFY(woken);
}

void Tst_event_dispatcher::thread_pool_result_comes_back_to_the_loop()
{
    QFutureWatcher<int> watcher;
    int result = 0;
    connect(&watcher, &QFutureWatcher<int>::finished, this, [&] { result = watcher.result(); });
    // Runs in the global thread pool; `finished` reaches this thread only through its event loop.
    watcher.setFuture(QtConcurrent::run([] { return 6 * 7; }));
    QTRY_COMPARE(result, 42);
}

int main(int argc, char* argv[])
{
    // Set before the application object is built, so that the main thread's loop is created with
    // this dispatcher.
    QCoreApplication::setEventDispatcher(new Epoll_event_dispatcher);
    QCoreApplication app(argc, argv);
    Tst_event_dispatcher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_event_dispatcher.moc"
