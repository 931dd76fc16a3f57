// The server's event dispatcher: Qt's event loop on Linux epoll, so that a wake-up
// costs what its ready sockets cost, not one look at every connected socket as
// the poll()-based dispatcher's does. Timers, posted events, socket notifiers and
// wake-ups from other threads behave as with Qt's own dispatchers.
// Assumption: installed before the loop it runs starts (for the main thread,
// QCoreApplication::setEventDispatcher before the application object); every
// timer is kept to the millisecond, whatever its type.
#pragma once

#include <QAbstractEventDispatcher>
#include <QHash>
#include <QList>

#include <atomic>
#include <pthread.h>
#include <set>
#include <utility>

class Epoll_event_dispatcher : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    explicit Epoll_event_dispatcher(QObject* parent = nullptr);
    ~Epoll_event_dispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    void registerTimer(int timer_id, qint64 interval, Qt::TimerType timer_type, QObject* object) override;
    bool unregisterTimer(int timer_id) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timer_id) override;

    void wakeUp() override;
    void interrupt() override;

private:
    // The notifiers of one descriptor, by QSocketNotifier::Type (read, write,
    // exception), and whether epoll holds it or it is always ready (a regular file,
    // which epoll refuses and poll() reports ready at once).
    struct Descriptor {
        QSocketNotifier* notifiers[3] = {nullptr, nullptr, nullptr};
        bool in_epoll = false;
        bool always_ready = false;
        quint64 taken_in_pass = 0;  // the last pass that took it from the kernel
    };
    struct Timer {
        int id = 0;
        qint64 interval_ms = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject* object = nullptr;
        qint64 deadline_ns = 0;
        quint64 serial = 0;      // tells a timer from a later one with the same id
        bool in_flight = false;  // its event is being delivered (a nested loop must not fire it again)
    };

    void Update_descriptor(int fd);
    // `pass`: the pass taking it from the kernel (0: not from the kernel).
    void Mark_pending(int fd, quint32 events, bool check_listed, quint64 pass = 0);
    int Activate_notifiers();
    int Activate_timers();
    // Nanoseconds until the next timer that may fire, 0 when one is due, -1 when none.
    qint64 Time_to_next_timer() const;
    void Drain_wake_ups();

    int epoll_fd_ = -1;
    int wake_fd_ = -1;  // an eventfd; readable while a wake-up is pending
    std::atomic<bool> wake_pending_{false};
    std::atomic<pthread_t> loop_thread_{};  // the thread whose loop it runs, once it has run
    bool woken_here_ = false;      // a wake-up from the loop's own thread is pending
    std::atomic<bool> interrupted_{false};
    bool precise_wait_ = true;  // epoll_pwait2 is there (else waits round up to whole ms)

    QHash<int, Descriptor> descriptors_;
    QList<int> always_ready_;
    quint64 pass_serial_ = 0;
    // Notifiers whose descriptor reported in this pass and that have not been
    // activated yet; a notifier unregistered meanwhile leaves this list.
    QList<QSocketNotifier*> pending_;

    QHash<int, Timer> timers_;
    std::set<std::pair<qint64, int>> deadlines_;  // (deadline, timer id)
    quint64 next_serial_ = 1;
};
