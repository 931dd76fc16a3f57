// Load generator for quorbel-server: 1,000 logged-in protocol bots on loopback, 300
// of their pairs playing two-player games as fast as the answers come back. It
// reports moves relayed per second, the relay latency (mover's send to opponent's
// receipt, one clock in this process), the server's memory per session, and the
// same latency through a bare loopback echo in another thread as the floor.
// A second run measures what games that start and end together cost the server's
// event loop with 20 and with 2,000 idle sessions logged in, per game and per
// message delivered, against a floor that writes one prebuilt frame to each socket.
// Assumption: bots are event-driven on this process's one event loop; the figures
// therefore include this process's own handling, for the echo floor as well. The
// bots come from several loopback addresses, as the server caps connections per
// address, and register a few at a time, as its hashing queue is bounded.
#include <QtTest>

#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench/loopback_peers.h"
#include "protocol/frame.h"
#include "protocol/message.h"
#include "server/event_dispatcher.h"
#include "server/send_budget.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"
#include "tests/server/stand_in_referee.h"

namespace {

constexpr int session_count = 1000;
constexpr int game_count = 300;
constexpr int moves_per_game = 200;
// Threads of bots (and of echo clients), each with its own event loop.
constexpr int bot_threads = 4;
// Bots per loopback address: under the server's per-address connection cap.
constexpr int bots_per_address = 200;
constexpr int bot_addresses = (session_count + bots_per_address - 1) / bots_per_address;
// Registrations each bot thread has waiting at once: all threads together stay
// within the server's hashing queue. A registration the server still finds too
// busy is sent again when its refusal comes (which the server delays).
constexpr int registrations_in_flight = 12;
// Moves of one game played alone afterwards, with every session still connected:
// the server's own relay time, without 299 other games queued in front of it.
constexpr int solo_moves = 2000;

QElapsedTimer run_clock;

// Every thread of this benchmark runs on the server's own event dispatcher, so that
// the bots' side (hundreds of sockets a thread) does not walk all of its sockets at
// each wake-up, and the figures are the server's and the floors', not the bots'.
QThread& On_epoll(QThread& thread)
{
    thread.setEventDispatcher(new Epoll_event_dispatcher);
    return thread;
}
qint64 Now_ns() { return run_clock.nsecsElapsed(); }

// Clients that send a move-sized frame to the echo and the next one when it is back.
class Ping_thread : public QThread {
public:
    Ping_thread(quint16 port, int count, int round_trips_each)
        : port_(port), count_(count), round_trips_each_(round_trips_each) {}
    Latencies round_trips;

protected:
    void run() override
    {
        const QByteArray frame = protocol::Encode_frame(QStringLiteral("player_move::123=piece,0,0,0,0,100"));
        struct Pinger { QTcpSocket* socket = nullptr; qint64 pending = 0; qint64 sent_ns = 0; int done = 0; };
        std::vector<Pinger> pingers(static_cast<size_t>(count_));
        int finished_pingers = 0;
        for (Pinger& pinger : pingers) {
            pinger.socket = new QTcpSocket;
            QObject::connect(pinger.socket, &QTcpSocket::readyRead, pinger.socket, [&, p = &pinger] {
                QString message;
                while (protocol::Read_frame(p->socket, &p->pending, &message) == protocol::Frame_result::Complete) {
                    round_trips.ns.push_back(Now_ns() - p->sent_ns);
                    if (++p->done < round_trips_each_) {
                        p->sent_ns = Now_ns();
                        p->socket->write(frame);
                    } else if (++finished_pingers == count_) {
                        QThread::currentThread()->quit();
                    }
                }
            });
            pinger.socket->connectToHost(QStringLiteral("127.0.0.1"), port_);
        }
        for (Pinger& pinger : pingers)
            pinger.socket->waitForConnected(10000);
        for (Pinger& pinger : pingers) {
            pinger.sent_ns = Now_ns();
            pinger.socket->write(frame);
        }
        exec();
        for (Pinger& pinger : pingers)
            delete pinger.socket;
    }

private:
    quint16 port_;
    int count_;
    int round_trips_each_;
};

struct Bot {
    QTcpSocket* socket = nullptr;
    qint64 pending = 0;
    int id = 0;
    int game = -1;  // index into the thread's games
    int seat = 0;
    bool busy = false;  // the server said it was busy; its refusal is to come
};

struct Game_run {
    int server_id = 0;
    int seats[2] = {-1, -1};
    qint64 sent_ns = 0;
    int moves = 0;
};

// The phases of a run; the main thread moves them on when every bot is through.
enum Phase { phase_register, phase_seek, phase_accept, phase_play, phase_solo, phase_stop };
std::atomic<int> phase{phase_register};
std::atomic<int> busy_refusals{0}, bots_registered{0}, seekers_listed{0}, players_begun{0}, games_finished{0}, solo_finished{0};

// A share of the bots on an event loop of their own, so that the bots' side of
// the loopback is not what the figures measure. Games pair bots of one thread.
class Bot_thread : public QThread {
public:
    Bot_thread(quint16 port, int first_bot, int bot_count, int game_count)
        : port_(port), first_bot_(first_bot), bots_(size_t(bot_count)), games_(size_t(game_count)) {}
    Latencies relay;
    Latencies solo;

protected:
    void run() override
    {
        relay.ns.reserve(games_.size() * moves_per_game);
        for (size_t g = 0; g < games_.size(); ++g)
            for (int seat = 0; seat < 2; ++seat) {
                games_[g].seats[seat] = int(2 * g) + seat;
                bots_[2 * g + seat].game = int(g);
                bots_[2 * g + seat].seat = seat;
            }
        for (size_t i = 0; i < bots_.size(); ++i) {
            Bot& bot = bots_[i];
            bot.socket = new QTcpSocket;
            QObject::connect(bot.socket, &QTcpSocket::readyRead, bot.socket, [this, i] {
                Bot& b = bots_[i];
                QString message;
                while (protocol::Read_frame(b.socket, &b.pending, &message) == protocol::Frame_result::Complete)
                    Handle(b, message);
            });
            const int n = first_bot_ + int(i);
            bot.socket->bind(Loopback_peer(n / bots_per_address, bot_addresses));
            bot.socket->connectToHost(QStringLiteral("127.0.0.1"), port_);
        }
        while (next_registration_ < bots_.size() && next_registration_ < size_t(registrations_in_flight))
            Register(bots_[next_registration_++]);
        QTimer phases;
        int seen = phase_register;
        QObject::connect(&phases, &QTimer::timeout, &phases, [this, &seen] {
            const int now = phase.load();
            if (now == seen)
                return;
            seen = now;
            if (now == phase_seek)
                for (Game_run& game : games_)
                    Send(bots_[size_t(game.seats[0])], QStringLiteral("seek_game::1800,Hex,0,,2"));
            else if (now == phase_accept)
                for (Game_run& game : games_)
                    Send(bots_[size_t(game.seats[1])], QStringLiteral("accept_game::%1,1").arg(game.server_id));
            else if (now == phase_play)
                for (Game_run& game : games_)
                    Send_move(game, 0);
            else if (now == phase_solo && first_bot_ == 0) {
                solo_active_ = true;
                Send_move(games_[0], games_[0].moves % 2);
            } else if (now == phase_stop)
                QThread::currentThread()->quit();
        });
        phases.start(1);
        exec();
        for (Bot& bot : bots_)
            delete bot.socket;
    }

private:
    static void Send(Bot& bot, const QString& message) { bot.socket->write(protocol::Encode_frame(message)); }
    void Register(Bot& bot)
    {
        const int n = first_bot_ + int(&bot - bots_.data());
        Send(bot, QStringLiteral("register::1,bot%1,bot%1,bot%1@example.org,pw%1").arg(n));
    }
    void Send_move(Game_run& game, int seat)
    {
        game.sent_ns = Now_ns();
        Send(bots_[size_t(game.seats[seat])],
             QStringLiteral("player_move::%1=piece,%2,0,0,0,%3").arg(game.server_id).arg(seat).arg(game.moves));
    }
    void Handle(Bot& bot, const QString& message)
    {
        if (message.startsWith(QLatin1String("player_move::"))) {
            Game_run& game = games_[size_t(bot.game)];
            if (solo_active_) {
                solo.ns.push_back(Now_ns() - game.sent_ns);
                ++game.moves;
                if (int(solo.ns.size()) < solo_moves)
                    Send_move(game, bot.seat);
                else
                    ++solo_finished;
                return;
            }
            relay.ns.push_back(Now_ns() - game.sent_ns);
            if (++game.moves < moves_per_game)
                Send_move(game, bot.seat);
            else
                ++games_finished;
        } else if (message.startsWith(QLatin1String("register_response::1,"))) {
            bot.id = protocol::Fields(message.mid(19))[1].toInt();
            ++bots_registered;
            if (next_registration_ < bots_.size())
                Register(bots_[next_registration_++]);
        } else if (message.startsWith(QLatin1String("message::The server is busy"))) {
            bot.busy = true;
        } else if (message.startsWith(QLatin1String("register_response::"))) {
            // Only a busy server's refusal is worth trying again; any other is a fault
            // the stalled count of registered bots shows.
            if (bot.busy) {
                bot.busy = false;
                ++busy_refusals;
                Register(bot);
            }
        } else if (message.startsWith(QLatin1String("sought_game_add::")) && bot.seat == 0
                   && games_[size_t(bot.game)].server_id == 0) {
            const QString entry = message.mid(17);
            if (protocol::Fields(entry.section(QLatin1Char('='), 1)).value(5).toInt() == bot.id) {
                games_[size_t(bot.game)].server_id = entry.section(QLatin1Char('='), 0, 0).toInt();
                ++seekers_listed;
            }
        } else if (message.startsWith(QLatin1String("game_begin::"))) {
            ++players_begun;
        }
    }

    quint16 port_;
    int first_bot_;
    bool solo_active_ = false;
    size_t next_registration_ = 0;
    std::vector<Bot> bots_;
    std::vector<Game_run> games_;
};

// Sessions that register (or, for the floor, only connect) and then only read,
// counting the frames they receive; on an event loop of their own.
class Idle_thread : public QThread {
public:
    Idle_thread(quint16 port, int first, int count, bool register_accounts)
        : port_(port), first_(first), count_(count), register_(register_accounts) {}
    std::atomic<int> ready{0};  // registered (or connected, for the floor)
    std::atomic<qint64> frames{0};

protected:
    void run() override
    {
        struct Idle { QTcpSocket* socket = nullptr; qint64 pending = 0; bool busy = false; };
        std::vector<Idle> idle(static_cast<size_t>(count_));
        size_t next = 0;
        auto register_one = [this](Idle& one, int n) {
            one.socket->write(protocol::Encode_frame(
                QStringLiteral("register::1,idle%1,idle%1,idle%1@example.org,pw%1").arg(n)));
        };
        for (size_t i = 0; i < idle.size(); ++i) {
            Idle& one = idle[i];
            one.socket = new QTcpSocket;
            const int n = first_ + int(i);
            QObject::connect(one.socket, &QTcpSocket::readyRead, one.socket, [&, i, n] {
                Idle& me = idle[i];
                QString message;
                while (protocol::Read_frame(me.socket, &me.pending, &message) == protocol::Frame_result::Complete) {
                    ++frames;
                    if (!register_)
                        continue;
                    if (message.startsWith(QLatin1String("register_response::1,"))) {
                        ++ready;
                        if (next < idle.size()) {
                            register_one(idle[next], first_ + int(next));
                            ++next;
                        }
                    } else if (message.startsWith(QLatin1String("message::The server is busy"))) {
                        me.busy = true;
                    } else if (message.startsWith(QLatin1String("register_response::")) && me.busy) {
                        me.busy = false;
                        register_one(me, n);
                    }
                }
            });
            if (!register_)
                QObject::connect(one.socket, &QTcpSocket::connected, one.socket, [this] { ++ready; });
            one.socket->bind(Loopback_peer(n / bots_per_address, (first_ + count_) / bots_per_address + 1));
            one.socket->connectToHost(QStringLiteral("127.0.0.1"), port_);
        }
        if (register_)
            for (; next < idle.size() && next < size_t(registrations_in_flight); ++next)
                register_one(idle[next], first_ + int(next));
        exec();
        for (Idle& one : idle)
            delete one.socket;
    }

private:
    quint16 port_;
    int first_;
    int count_;
    bool register_;
};

// The floor of a push: a relay that writes one prebuilt frame to each of its
// sockets with a write() of its own, and nothing else. `Push` runs on its thread
// and reports that thread's CPU time.
class Push_floor_thread : public Loopback_thread {
public:
    std::atomic<int> accepted{0};
    // Writes `messages` frames to every socket; returns the nanoseconds of CPU.
    qint64 Push(int messages)
    {
        qint64 cpu_ns = 0;
        QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(this), [&] {
                const QByteArray frame = protocol::Encode_frame(QStringLiteral("player_remove::1234"));
                const qint64 start = Thread_cpu_ns();
                for (int m = 0; m < messages; ++m)
                    for (const int fd : descriptors_)
                        [[maybe_unused]] const ssize_t written = ::write(fd, frame.constData(), size_t(frame.size()));
                cpu_ns = Thread_cpu_ns() - start;
            }, Qt::BlockingQueuedConnection);
        return cpu_ns;
    }
    static qint64 Thread_cpu_ns()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

protected:
    void Accept(QTcpSocket* socket) override
    {
        descriptors_.push_back(int(socket->socketDescriptor()));
        ++accepted;
    }

private:
    std::vector<int> descriptors_;
};

// CPU time the server's main thread (its event loop) has run, in nanoseconds.
qint64 Event_loop_cpu_ns(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').value(0).toLongLong();
}

// Clock ticks the server's main thread has spent in the kernel (writes, mostly).
qint64 Event_loop_kernel_ticks(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Fields after the command's closing parenthesis; stime is the 13th of them.
    return file.readAll().split(')').value(1).split(' ').value(13).toLongLong();
}

// Waits (bounded) until `count` stops growing for a moment: every push is in.
void Wait_until_still(const std::vector<std::unique_ptr<Idle_thread>>& threads)
{
    auto total = [&threads] {
        qint64 sum = 0;
        for (const auto& thread : threads)
            sum += thread->frames.load();
        return sum;
    };
    QElapsedTimer bound;
    bound.start();
    qint64 last = -1;
    while (bound.elapsed() < 30000) {
        const qint64 now = total();
        if (now == last)
            return;
        last = now;
        QTest::qWait(200);
    }
}

}  // namespace

class Bench_server_load : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Raise_open_file_limit();
        run_clock.start();
    }

    // One run is the measurement: its figures are the lines it prints.
    void relay_under_load() { Run(); }

    // Games that start and end together: what one costs the server's event loop
    // with few and with many idle sessions, and what a delivered message costs it
    // against the floor that writes one prebuilt frame to each socket.
    void games_with_idle_sessions()
    {
        const double floor_ns = Push_floor(2000);
        qInfo("push floor: %.2f us of CPU per message delivered (one write() per socket, 2000 sockets)",
              floor_ns / 1000);
        // With the real referee, verdicts come over a second or more when many games
        // end, and their pushes with them; the stand-in answers at once, so that the
        // games' ends come together as their starts do.
        const Stand_in_referee stand_in;
        QVERIFY(stand_in.Decide({10, 20}));
        const struct { int together; bool real_referee; } runs[] = {{10, false}, {50, false}, {50, true}};
        for (const auto& run : runs) {
            const QStringList referee = run.real_referee ? QStringList() : stand_in.Arguments();
            const Game_cost few = Games_cost(20, run.together, referee);
            const Game_cost many = Games_cost(2000, run.together, referee);
            const char* judged = run.real_referee ? "real referee" : "stand-in referee";
            for (const Game_cost* cost : {&few, &many})
                qInfo("%d games together, %s, %d idle sessions: %.3f ms of event-loop CPU per game (%.0f %% in the"
                      " kernel), %.0f messages to idle sessions per game, %.2f us per message delivered (%.2fx the"
                      " floor)", run.together, judged, cost->idle, cost->ms_per_game, 100 * cost->kernel_share,
                      cost->messages_per_game, cost->ns_per_message / 1000, cost->ns_per_message / floor_ns);
            qInfo("%d games together, %s: CPU per game with 2000 idle sessions %.2fx that with 20", run.together,
                  judged, many.ms_per_game / few.ms_per_game);
        }
    }

private:
    struct Game_cost {
        int idle = 0;
        double ms_per_game = 0;
        double messages_per_game = 0;
        double ns_per_message = 0;
        double kernel_share = 0;
    };

    // Rounds of games_per_round games started together and ended together (seat 0
    // resigns), with `idle` sessions logged in that only read. A game's start and
    // end are a few steps that each wait for the last, so each round's pushes come
    // in a few bursts, whose writes the round's games share. The two players of a
    // game take turns to seek it, and the rounds stay within what their seek
    // budgets hold at once, so that no seek is refused.
    Game_cost Games_cost(int idle, int games_per_round, const QStringList& referee)
    {
        const int rounds = qBound(2, 200 / games_per_round, 2 * int(seek_budget_rate.burst));
        Game_cost cost;
        cost.idle = idle;
        Server_process server;
        [&] {
            QVERIFY(server.Start(QStringList{QStringLiteral("--probe-interval"), QStringLiteral("3600"),
                                             QStringLiteral("--inactivity-limit"), QStringLiteral("3600")}
                                 + referee));
            std::vector<std::unique_ptr<Idle_thread>> threads;
            const int per_thread = (idle + 1) / 2;
            for (int first = 0; first < idle; first += per_thread) {
                threads.push_back(std::make_unique<Idle_thread>(server.Port(), first, qMin(per_thread, idle - first), true));
                On_epoll(*threads.back()).start();
            }
            auto registered = [&threads] {
                int sum = 0;
                for (const auto& thread : threads)
                    sum += thread->ready.load();
                return sum;
            };
            QTRY_COMPARE_WITH_TIMEOUT(registered(), idle, 300000);
            std::vector<std::unique_ptr<Protocol_client>> players;
            for (int p = 0; p < 2 * games_per_round; ++p) {
                players.push_back(std::make_unique<Protocol_client>());
                // An address of their own: the idle sessions fill the first ones.
                players.back()->Socket().bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(1 + p / bots_per_address)));
                QVERIFY(players.back()->Register_and_login(QStringLiteral("player%1").arg(p), server.Port()));
            }
            Wait_until_still(threads);
            auto idle_frames = [&threads] {
                qint64 sum = 0;
                for (const auto& thread : threads)
                    sum += thread->frames.load();
                return sum;
            };
            const qint64 frames_before = idle_frames();
            const qint64 cpu_before = Event_loop_cpu_ns(server.Pid());
            const qint64 kernel_before = Event_loop_kernel_ticks(server.Pid());
            for (int round = 0; round < rounds; ++round) {
                std::vector<int> ids(games_per_round, 0);
                const int seeker = round % 2;  // the seat of the game's first player
                auto in_seat = [&players, seeker](int game, int seat) -> Protocol_client& {
                    return *players[size_t(2 * game + (seat + seeker) % 2)];
                };
                for (int g = 0; g < games_per_round; ++g)
                    in_seat(g, 0).Send(QStringLiteral("seek_game::600,Hex,0,,2"));
                for (int g = 0; g < games_per_round; ++g) {
                    Protocol_client& creator = in_seat(g, 0);
                    QString added;
                    for (int tries = 0; ids[g] == 0 && tries < 2 * games_per_round; ++tries) {
                        QVERIFY(creator.Next(QStringLiteral("sought_game_add"), &added));
                        if (protocol::Fields(added.section(QLatin1Char('='), 1)).value(5).toInt() == creator.Id())
                            ids[g] = added.section(QLatin1Char('='), 0, 0).toInt();
                    }
                    QVERIFY(ids[g] > 0);
                }
                for (int g = 0; g < games_per_round; ++g)
                    in_seat(g, 1).Send(QStringLiteral("accept_game::%1,1").arg(ids[g]));
                for (auto& player : players)
                    QVERIFY(player->Next(QStringLiteral("game_begin")));
                for (int g = 0; g < games_per_round; ++g)
                    in_seat(g, 0).Send(QStringLiteral("player_move::%1=resign,0,").arg(ids[g]));
                for (auto& player : players)
                    QVERIFY(player->Next(QStringLiteral("game_over"), nullptr, 60000));
                for (auto& player : players)
                    player->Clear();
            }
            Wait_until_still(threads);
            const double cpu_ns = double(Event_loop_cpu_ns(server.Pid()) - cpu_before);
            const double kernel_ns = double(Event_loop_kernel_ticks(server.Pid()) - kernel_before) * 1e9
                / double(sysconf(_SC_CLK_TCK));
            cost.kernel_share = kernel_ns / cpu_ns;
            const double frames = double(idle_frames() - frames_before);
            const int games = rounds * games_per_round;
            cost.ms_per_game = cpu_ns / games / 1e6;
            cost.messages_per_game = frames / games;
            // Every logged-in session gets each push: the players' share counted too.
            const double delivered = frames * (idle + 2 * games_per_round) / qMax(1, idle);
            cost.ns_per_message = cpu_ns / delivered;
            for (auto& thread : threads) {
                thread->quit();
                thread->wait();
            }
            QCOMPARE(server.Stop(), 0);
        }();
        return cost;
    }

    // Nanoseconds of CPU per message delivered by the push floor to `sockets` readers.
    double Push_floor(int sockets)
    {
        constexpr int messages = 20;
        Push_floor_thread floor;
        On_epoll(floor).start();
        floor.ready.acquire();
        std::vector<std::unique_ptr<Idle_thread>> readers;
        for (int first = 0; first < sockets; first += sockets / 2) {
            readers.push_back(std::make_unique<Idle_thread>(floor.port, first, sockets / 2, false));
            On_epoll(*readers.back()).start();
        }
        qint64 cpu_ns = 0;
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(floor.accepted.load(), sockets, 60000);
            cpu_ns = floor.Push(messages);
            auto received = [&readers] {
                qint64 sum = 0;
                for (const auto& reader : readers)
                    sum += reader->frames.load();
                return sum;
            };
            QTRY_COMPARE_WITH_TIMEOUT(received(), qint64(messages) * sockets, 60000);
        }();
        for (auto& reader : readers) {
            reader->quit();
            reader->wait();
        }
        floor.quit();
        floor.wait();
        return double(cpu_ns) / (double(messages) * sockets);
    }

    void Run()
    {
        // The floor: the same number of concurrent ping-pongs through a bare echo.
        Latencies echo, echo_solo;
        Echo_floor(&echo, bot_threads, game_count, moves_per_game);
        QCOMPARE(int(echo.ns.size()), game_count * moves_per_game);
        Echo_floor(&echo_solo, 1, 1, solo_moves);

        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--probe-interval"), QStringLiteral("3600"),
                              QStringLiteral("--inactivity-limit"), QStringLiteral("3600")}));
        const qint64 idle_kb = server.Resident_kilobytes();

        std::vector<std::unique_ptr<Bot_thread>> threads;
        const qint64 register_start = Now_ns();
        for (int t = 0; t < bot_threads; ++t) {
            const int games = game_count / bot_threads + (t < game_count % bot_threads ? 1 : 0);
            const int bots = session_count / bot_threads;
            threads.push_back(std::make_unique<Bot_thread>(server.Port(), t * bots, bots, games));
            On_epoll(*threads.back()).start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(bots_registered.load(), session_count, 300000);
        const double register_seconds = (Now_ns() - register_start) / 1e9;
        const qint64 loaded_kb = server.Resident_kilobytes();
        phase = phase_seek;
        QTRY_COMPARE_WITH_TIMEOUT(seekers_listed.load(), game_count, 300000);
        phase = phase_accept;
        QTRY_COMPARE_WITH_TIMEOUT(players_begun.load(), 2 * game_count, 300000);
        const qint64 start = Now_ns();
        phase = phase_play;
        QTRY_COMPARE_WITH_TIMEOUT(games_finished.load(), game_count, 600000);
        const double seconds = (Now_ns() - start) / 1e9;
        const qint64 playing_kb = server.Resident_kilobytes();
        phase = phase_solo;
        QTRY_COMPARE_WITH_TIMEOUT(solo_finished.load(), 1, 120000);
        phase = phase_stop;
        Latencies relay, solo;
        for (auto& thread : threads) {
            thread->wait();
            relay.ns.insert(relay.ns.end(), thread->relay.ns.begin(), thread->relay.ns.end());
            solo.ns.insert(solo.ns.end(), thread->solo.ns.begin(), thread->solo.ns.end());
        }

        const double per_session_kb = double(loaded_kb - idle_kb) / session_count;
        qInfo("sessions %d, games %d, bot threads %d, moves relayed %d in %.2f s: %.0f moves/s", session_count,
              game_count, bot_threads, int(relay.ns.size()), seconds, relay.ns.size() / seconds);
        qInfo("registration: %d bots from %d addresses in %.2f s, %d at a time, %d busy refusals retried",
              session_count, bot_addresses, register_seconds,
              bot_threads * registrations_in_flight, busy_refusals.load());
        qInfo("relay latency: median %.3f ms, p99 %.3f ms", relay.Median_ms(), relay.Percentile_ms(0.99));
        qInfo("echo floor:    median %.3f ms, p99 %.3f ms", echo.Median_ms(), echo.Percentile_ms(0.99));
        qInfo("one game alone, 1000 sessions connected: relay median %.3f ms, p99 %.3f ms;"
              " echo median %.3f ms, p99 %.3f ms", solo.Median_ms(), solo.Percentile_ms(0.99),
              echo_solo.Median_ms(), echo_solo.Percentile_ms(0.99));
        qInfo("server memory: idle %lld KiB, 1000 sessions %lld KiB (%.1f KiB a session), playing %lld KiB",
              idle_kb, loaded_kb, per_session_kb, playing_kb);
        QCOMPARE(server.Stop(), 0);
    }

    // The same number of concurrent ping-pongs, from the same number of client
    // threads, through an echo that does nothing else.
    void Echo_floor(Latencies* result, int threads_count, int pingers, int round_trips_each)
    {
        Echo_thread echo;
        On_epoll(echo).start();
        echo.ready.acquire();
        std::vector<std::unique_ptr<Ping_thread>> threads;
        for (int t = 0; t < threads_count; ++t) {
            threads.push_back(std::make_unique<Ping_thread>(
                echo.port, pingers / threads_count + (t < pingers % threads_count ? 1 : 0), round_trips_each));
            On_epoll(*threads.back()).start();
        }
        for (auto& thread : threads) {
            thread->wait();
            result->ns.insert(result->ns.end(), thread->round_trips.ns.begin(), thread->round_trips.ns.end());
        }
        echo.quit();
        echo.wait();
    }
};

QTEST_GUILESS_MAIN(Bench_server_load)
#include "bench_server_load.moc"
