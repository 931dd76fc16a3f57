// Qt's event loop on epoll: descriptors stay registered with the kernel, and a
// pass asks only which of them are ready.
#include "event_dispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QVarLengthArray>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Ready descriptors taken from the kernel at once. A pass takes batch after batch
// until one is not full, so that every ready socket is read in each pass however
// long the pass's other work takes: epoll hands out the ready descriptors it has
// not handed out yet first (those it handed out go back at the end of its ready
// list, epoll here being level-triggered).
constexpr int max_events_per_batch = 512;

qint64 Now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What each notifier type waits for, and which reported events wake it: a hang-up
// or an error wakes every kind, as with poll().
constexpr quint32 wanted_events[3] = {EPOLLIN, EPOLLOUT, EPOLLPRI};
constexpr quint32 waking_events[3] = {EPOLLIN | EPOLLHUP | EPOLLERR, EPOLLOUT | EPOLLHUP | EPOLLERR,
                                      EPOLLPRI | EPOLLHUP | EPOLLERR};

}  // namespace

Epoll_event_dispatcher::Epoll_event_dispatcher(QObject* parent)
    : QAbstractEventDispatcher(parent)
{
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_fd_ < 0 || wake_fd_ < 0)
        qFatal("cannot set up the event dispatcher: %s", strerror(errno));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_fd_;
    if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event) != 0)
        qFatal("cannot set up the event dispatcher: %s", strerror(errno));
}

Epoll_event_dispatcher::~Epoll_event_dispatcher()
{
    ::close(wake_fd_);
    ::close(epoll_fd_);
}

bool Epoll_event_dispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    loop_thread_.store(pthread_self(), std::memory_order_relaxed);
    interrupted_.store(false);
    emit awake();
    QCoreApplication::sendPostedEvents();

    int handled = 0;
    const bool include_timers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool include_notifiers = !(flags & QEventLoop::ExcludeSocketNotifiers);
    const bool can_wait = (flags & QEventLoop::WaitForMoreEvents) && !interrupted_.load();
    if (can_wait)
        emit aboutToBlock();
    if (interrupted_.load())
        return false;

    // -1 waits until something happens. An event posted from another thread makes
    // the eventfd readable, one posted on this thread sets woken_here_: a wait never
    // sleeps past either.
    qint64 wait_ns = -1;
    if (!can_wait || woken_here_ || (include_notifiers && !always_ready_.isEmpty()))
        wait_ns = 0;
    else if (include_timers)
        wait_ns = Time_to_next_timer();
    if (woken_here_) {
        woken_here_ = false;
        ++handled;
    }

    if (include_notifiers) {
        epoll_event events[max_events_per_batch];
        // Only a nested loop (a handler's) finds notifiers of its caller's pass still
        // pending, and only then may a notifier be listed twice.
        const bool nested = !pending_.isEmpty();
        const quint64 pass = ++pass_serial_;
        // Once as many have been taken as are watched, every descriptor ready when
        // the pass began has been: the pass ends however busy the sockets stay.
        qint64 taken = 0;
        const qint64 watched = qint64(descriptors_.size()) + 1;
        for (;;) {
            int ready = -1;
            if (precise_wait_) {
                timespec wait{wait_ns / 1000000000, long(wait_ns % 1000000000)};
                ready = epoll_pwait2(epoll_fd_, events, max_events_per_batch, wait_ns < 0 ? nullptr : &wait, nullptr);
                if (ready < 0 && errno == ENOSYS)
                    precise_wait_ = false;
            }
            if (!precise_wait_) {
                // Whole milliseconds, rounded up: a timer may fire a little late, never early.
                const int wait_ms = wait_ns < 0 ? -1 : int(qMin<qint64>((wait_ns + 999999) / 1000000, INT_MAX));
                ready = epoll_wait(epoll_fd_, events, max_events_per_batch, wait_ms);
            }
            if (ready < 0 && errno != EINTR)
                qWarning("epoll_wait: %s", strerror(errno));
            for (int i = 0; i < ready; ++i) {
                if (events[i].data.fd == wake_fd_) {
                    Drain_wake_ups();
                    ++handled;
                } else {
                    Mark_pending(events[i].data.fd, events[i].events, nested, pass);
                }
            }
            taken += qMax(0, ready);
            if (ready < max_events_per_batch || taken >= watched)
                break;
            wait_ns = 0;  // the next batches only take what is ready already
        }
        handled += Activate_notifiers();
    } else {
        pollfd wake{wake_fd_, POLLIN, 0};
        timespec wait{wait_ns / 1000000000, long(wait_ns % 1000000000)};
        if (ppoll(&wake, 1, wait_ns < 0 ? nullptr : &wait, nullptr) > 0) {
            Drain_wake_ups();
            ++handled;
        }
    }
    if (include_timers)
        handled += Activate_timers();
    return handled > 0;
}

void Epoll_event_dispatcher::Drain_wake_ups()
{
    eventfd_t count = 0;
    [[maybe_unused]] const int drained = eventfd_read(wake_fd_, &count);
    // Cleared after the read: a wake-up that finds the flag still set was asked for
    // after this pass began, and its posted event is sent when the next one begins.
    wake_pending_.store(false);
}

void Epoll_event_dispatcher::wakeUp()
{
    // On the loop's own thread the loop is not waiting (it is running this code):
    // its next wait just must not block, and no system call is needed for that.
    if (loop_thread_.load(std::memory_order_relaxed) == pthread_self()) {
        woken_here_ = true;
        return;
    }
    if (!wake_pending_.exchange(true))
        eventfd_write(wake_fd_, 1);
}

void Epoll_event_dispatcher::interrupt()
{
    interrupted_.store(true);
    wakeUp();
}

void Epoll_event_dispatcher::registerSocketNotifier(QSocketNotifier* notifier)
{
    const int fd = int(notifier->socket());
    const int type = int(notifier->type());
    Descriptor& descriptor = descriptors_[fd];
    if (descriptor.notifiers[type] && descriptor.notifiers[type] != notifier)
        qWarning("QSocketNotifier: multiple socket notifiers of one type for socket %d", fd);
    descriptor.notifiers[type] = notifier;
    Update_descriptor(fd);
}

void Epoll_event_dispatcher::unregisterSocketNotifier(QSocketNotifier* notifier)
{
    pending_.removeAll(notifier);
    const int fd = int(notifier->socket());
    const auto found = descriptors_.find(fd);
    if (found == descriptors_.end())
        return;
    QSocketNotifier*& slot = found->notifiers[int(notifier->type())];
    if (slot != notifier)
        return;
    slot = nullptr;
    Update_descriptor(fd);
}

void Epoll_event_dispatcher::Update_descriptor(int fd)
{
    const auto found = descriptors_.find(fd);
    Descriptor& descriptor = *found;
    quint32 wanted = 0;
    for (int type = 0; type < 3; ++type)
        if (descriptor.notifiers[type])
            wanted |= wanted_events[type];
    if (wanted == 0) {
        // The descriptor may be closed already, which has taken it out of epoll.
        if (descriptor.in_epoll)
            epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
        if (descriptor.always_ready)
            always_ready_.removeAll(fd);
        descriptors_.erase(found);
        return;
    }
    if (descriptor.always_ready)
        return;
    epoll_event event{};
    event.events = wanted;
    event.data.fd = fd;
    if (epoll_ctl(epoll_fd_, descriptor.in_epoll ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event) == 0) {
        descriptor.in_epoll = true;
        return;
    }
    if (errno == EPERM) {
        descriptor.always_ready = true;
        always_ready_ << fd;
    } else {
        qWarning("QSocketNotifier: cannot watch socket %d: %s", fd, strerror(errno));
    }
}

void Epoll_event_dispatcher::Mark_pending(int fd, quint32 events, bool check_listed, quint64 pass)
{
    const auto found = descriptors_.find(fd);
    if (found == descriptors_.end())
        return;
    // A later batch of the same pass may hand out a descriptor again: once is enough.
    if (pass != 0) {
        if (found->taken_in_pass == pass)
            return;
        found->taken_in_pass = pass;
    }
    for (int type = 0; type < 3; ++type)
        if (QSocketNotifier* notifier = found->notifiers[type]; notifier && (events & waking_events[type]))
            if (!check_listed || !pending_.contains(notifier))
                pending_ << notifier;
}

int Epoll_event_dispatcher::Activate_notifiers()
{
    for (const int fd : std::as_const(always_ready_))
        Mark_pending(fd, waking_events[0] | waking_events[1] | waking_events[2], true);
    int activated = 0;
    QEvent event(QEvent::SockAct);
    // A handler may unregister (or delete) a notifier still pending: it leaves the list.
    while (!pending_.isEmpty()) {
        QSocketNotifier* notifier = pending_.takeFirst();
        QCoreApplication::sendEvent(notifier, &event);
        ++activated;
    }
    return activated;
}

void Epoll_event_dispatcher::registerTimer(int timer_id, qint64 interval, Qt::TimerType timer_type, QObject* object)
{
    Timer timer;
    timer.id = timer_id;
    timer.interval_ms = qMax<qint64>(0, interval);
    timer.type = timer_type;
    timer.object = object;
    timer.deadline_ns = Now_ns() + timer.interval_ms * 1000000;
    timer.serial = next_serial_++;
    timers_.insert(timer_id, timer);
    deadlines_.emplace(timer.deadline_ns, timer_id);
}

bool Epoll_event_dispatcher::unregisterTimer(int timer_id)
{
    const auto found = timers_.find(timer_id);
    if (found == timers_.end())
        return false;
    deadlines_.erase({found->deadline_ns, timer_id});
    timers_.erase(found);
    return true;
}

bool Epoll_event_dispatcher::unregisterTimers(QObject* object)
{
    bool any = false;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->object == object) {
            deadlines_.erase({it->deadline_ns, it->id});
            it = timers_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> Epoll_event_dispatcher::registeredTimers(QObject* object) const
{
    QList<TimerInfo> list;
    for (const Timer& timer : timers_)
        if (timer.object == object)
            list << TimerInfo(timer.id, int(timer.interval_ms), timer.type);
    return list;
}

int Epoll_event_dispatcher::remainingTime(int timer_id)
{
    const auto found = timers_.constFind(timer_id);
    if (found == timers_.constEnd())
        return -1;
    const qint64 left_ns = found->deadline_ns - Now_ns();
    return left_ns <= 0 ? 0 : int(qMin<qint64>((left_ns + 999999) / 1000000, INT_MAX));
}

qint64 Epoll_event_dispatcher::Time_to_next_timer() const
{
    for (const auto& [deadline_ns, id] : deadlines_) {
        if (timers_.value(id).in_flight)
            continue;
        return qMax<qint64>(0, deadline_ns - Now_ns());
    }
    return -1;
}

int Epoll_event_dispatcher::Activate_timers()
{
    const qint64 now = Now_ns();
    // The timers due now, taken before any fires: a timer that a handler starts (a
    // zero timer too) waits for the next pass, so a pass always ends.
    QVarLengthArray<int, 32> due;
    for (auto it = deadlines_.begin(); it != deadlines_.end() && it->first <= now; ++it)
        due.append(it->second);
    int fired = 0;
    for (const int id : due) {
        const auto found = timers_.find(id);
        if (found == timers_.end() || found->in_flight || found->deadline_ns > now)
            continue;
        Timer& timer = *found;
        // The next deadline keeps the rhythm of the interval; a timer that fell
        // behind starts again from now rather than firing in bursts.
        const qint64 interval_ns = timer.interval_ms * 1000000;
        deadlines_.erase({timer.deadline_ns, id});
        timer.deadline_ns += interval_ns;
        if (timer.deadline_ns < now)
            timer.deadline_ns = now + interval_ns;
        deadlines_.emplace(timer.deadline_ns, id);
        timer.in_flight = true;
        const quint64 serial = timer.serial;
        QObject* object = timer.object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        ++fired;
        // The handler may have stopped the timer, or started another with its id.
        if (const auto again = timers_.find(id); again != timers_.end() && again->serial == serial)
            again->in_flight = false;
    }
    return fired;
}
