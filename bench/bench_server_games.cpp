// Load generator for quorbel-server: whole two-player games through the real
// server, a move about every second per game and a rematch after each end, with
// optional idle players that only read the lobby and a steady rate of extra games
// that start and end at once. In the same run a set of clients pings a bare
// loopback echo at the same pace: the floor every figure is set against.
// It reports moves relayed of offered per second, the relay latency (mover's send
// to opponent's receipt), the echo's round trip, the time from the last move (a
// resignation) to each player's "game_over", the time until the last idle player
// sees a new seek, the ratios the server's targets name, and its own CPU and the
// server's, so that a run whose generator is the bottleneck shows it.
//
// Settings (environment variables):
//   QUORBEL_BENCH_GAMES      games played at once (default 100)
//   QUORBEL_BENCH_MOVES      moves of a game before one player resigns (default 40)
//   QUORBEL_BENCH_SECONDS    length of the measured window (default 20)
//   QUORBEL_BENCH_RAMP       seconds over which the games' first seeks spread (default:
//                            a quarter of a game's length)
//   QUORBEL_BENCH_WARMUP     seconds of play before the window opens (default: the ramp
//                            and 5 more)
//   QUORBEL_BENCH_IDLE       idle players logged in that only read (default 0)
//   QUORBEL_BENCH_CHURN      extra games started and ended a second (default 0)
//   QUORBEL_BENCH_THREADS    generator threads, one epoll loop each (default 4)
//   QUORBEL_BENCH_PINGERS    echo clients (default: as many as games, at most 1000)
//   QUORBEL_BENCH_SERVER_LOG a file for the server's log of the run
//
// Assumption: the generator's sockets are plain non-blocking sockets on one epoll
// loop per thread, and it decodes only the messages it acts on, so that reading
// the lobby's pushes costs it little; the two players of a game share a thread. A
// game's next move is sent a second (give or take a tenth) after the previous one
// arrived, so a slow server lowers the moves relayed below those offered. The
// players come from many loopback addresses, as the server caps connections per
// address, and register a few at a time, as its hashing queue is bounded. The
// main thread waits only in its event loop, which reads the server's log: a full
// pipe would stop the server.
#include <QtTest>

#include "bench/loopback_peers.h"
#include "protocol/frame.h"
#include "protocol/message.h"
#include "server/event_dispatcher.h"
#include "tests/server/server_process.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <ctime>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <queue>
#include <random>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int Setting(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

qint64 Now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr qint64 second_ns = 1000000000;
// Connections per loopback address: under the server's per-address cap.
constexpr int connections_per_address = 200;
// Registrations each generator thread has waiting at once: all threads together
// stay within the server's hashing queue.
constexpr int registrations_in_flight = 12;

// The address of connection `n`: 127.0.x.y from 127.0.0.2 on, every one reaching
// this host.
in_addr_t Peer_address(int n)
{
    const int a = 2 + n / connections_per_address;
    return htonl((127u << 24) | (quint32(a / 250) << 8) | quint32(1 + a % 250));
}

// The window's state, shared by every thread: samples count only for what was
// sent while it is open.
std::atomic<qint64> window_start_ns{0}, window_end_ns{0};
bool In_window(qint64 ns)
{
    const qint64 start = window_start_ns.load(std::memory_order_relaxed);
    return start != 0 && ns >= start && ns < window_end_ns.load(std::memory_order_relaxed);
}
std::atomic<bool> stopping{false};
std::atomic<int> registered{0}, registration_failures{0}, idle_count{0};

// A message's command as the frame carries it: UTF-16 big-endian bytes.
QByteArray Wire_prefix(const char* text)
{
    QByteArray bytes;
    for (const char* c = text; *c; ++c)
        bytes.append('\0').append(*c);
    return bytes;
}

// One seek of a game that starts and ends at once, as the idle players see it.
struct Watched_seek {
    std::atomic<qint64> sent_ns{0};
    std::atomic<qint64> last_seen_ns{0};
    std::atomic<int> seen{0};
};

enum class Role { player, idle, pinger };
enum class Pair_state { seeking, starting, playing, ending };

struct Connection {
    int fd = -1;
    Role role = Role::player;
    int pair = -1;    // the thread's pair of a player
    int side = 0;     // which of the pair's two players
    int account = 0;  // its account id, once registered
    int number = 0;   // its place among all connections (its name, its address)
    bool busy = false;
    bool watching_out = false;  // epoll reports it writable (bytes wait to go)
    QByteArray in, out;
    qint64 ping_sent_ns = 0;
};

struct Pair {
    int connections[2] = {-1, -1};
    bool churn = false;     // a game that starts and ends at once, for the lobby's load
    int creator = 0;        // the side that seeks next (alternates: the rematch)
    Pair_state state = Pair_state::seeking;
    int game = 0;
    int moves = 0;          // moves of the game so far
    int length = 0;         // moves of this game before the resignation
    int begun = 0;          // players that have received "game_begin"
    int overs = 0;          // players that have received "game_over"
    qint64 sent_ns = 0;     // the last move's (or the resignation's) send
    bool awaited = false;   // a move is on its way
    int to_move = 0;        // the side to move
    Watched_seek* watched = nullptr;
    bool started = false;   // a played game's first seek is sent
};

struct Results {
    Latencies relay, echo, game_over, seek_seen, late;
    qint64 relayed = 0, offered_moves = 0;
    int pending_moves = 0, pending_game_overs = 0;
    qint64 oldest_pending_move_ns = 0, oldest_pending_game_over_ns = 0;
    qint64 games_ended = 0, churn_games = 0;
};

class Generator_thread {
public:
    Generator_thread(quint16 server_port, quint16 echo_port, int moves_per_game, qint64 ramp_ns)
        : server_port_(server_port), echo_port_(echo_port), moves_per_game_(moves_per_game), ramp_ns_(ramp_ns),
          random_(std::random_device{}())
    {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
    }
    ~Generator_thread()
    {
        for (Connection& c : connections_)
            if (c.fd >= 0)
                ::close(c.fd);
        ::close(epoll_);
    }

    void Add_pair(bool churn, int first_number)
    {
        Pair pair;
        pair.churn = churn;
        for (int side = 0; side < 2; ++side) {
            pair.connections[side] = Add(Role::player, first_number + side);
            connections_[size_t(pair.connections[side])].pair = int(pairs_.size());
            connections_[size_t(pair.connections[side])].side = side;
        }
        if (churn)
            churn_pairs_.push_back(int(pairs_.size()));
        pairs_.push_back(pair);
    }
    void Add_idle(int number) { Add(Role::idle, number); }
    void Add_pinger() { Add(Role::pinger, 0); }

    bool Connect_all()
    {
        for (Connection& c : connections_) {
            c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (c.fd < 0)
                return false;
            sockaddr_in address{};
            address.sin_family = AF_INET;
            if (c.role != Role::pinger) {
                address.sin_addr.s_addr = Peer_address(c.number);
                if (::bind(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                    return false;
            }
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(c.role == Role::pinger ? echo_port_ : server_port_);
            if (::connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return false;
            const int on = 1;
            setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u32 = quint32(&c - connections_.data());
            epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
        }
        return true;
    }

    // Runs the loop until `stopping`: registration first, then play once `play` is set.
    void Run(const std::atomic<bool>& play, qint64 churn_interval_ns)
    {
        for (size_t i = 0; i < connections_.size(); ++i)
            if (connections_[i].role != Role::pinger)
                to_register_.push_back(int(i));
        std::reverse(to_register_.begin(), to_register_.end());
        while (in_flight_ < registrations_in_flight && !to_register_.empty())
            Register_next();
        bool playing = false;
        epoll_event events[256];
        while (!stopping.load(std::memory_order_relaxed)) {
            if (!playing && play.load()) {
                playing = true;
                Start_play(churn_interval_ns);
            }
            qint64 wait_ns = 50 * 1000000;
            if (!due_.empty())
                wait_ns = qBound<qint64>(0, due_.top().first - Now_ns(), wait_ns);
            if (!pings_.empty())
                wait_ns = qBound<qint64>(0, pings_.top().first - Now_ns(), wait_ns);
            const int ready = epoll_wait(epoll_, events, 256, int((wait_ns + 999999) / 1000000));
            for (int i = 0; i < ready; ++i) {
                Connection& c = connections_[events[i].data.u32];
                if (events[i].events & EPOLLOUT)
                    Flush(c);
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
                    Read(c);
            }
            const qint64 now = Now_ns();
            while (!due_.empty() && due_.top().first <= now) {
                const int what = due_.top().second;
                if (In_window(now))
                    late_.ns.push_back(now - due_.top().first);
                due_.pop();
                Fire(what, now);
            }
            while (!pings_.empty() && pings_.top().first <= now) {
                Connection& c = *pings_.top().second;
                pings_.pop();
                c.ping_sent_ns = Now_ns();
                c.out += ping_frame_;
                Flush(c);
            }
        }
    }

    void Collect(Results& results, qint64 now)
    {
        results.relay.ns.insert(results.relay.ns.end(), relay_.ns.begin(), relay_.ns.end());
        results.echo.ns.insert(results.echo.ns.end(), echo_.ns.begin(), echo_.ns.end());
        results.game_over.ns.insert(results.game_over.ns.end(), game_over_.ns.begin(), game_over_.ns.end());
        results.late.ns.insert(results.late.ns.end(), late_.ns.begin(), late_.ns.end());
        results.relayed += relayed_;
        results.offered_moves += offered_;
        results.games_ended += games_ended_;
        results.churn_games += churn_games_;
        for (const Pair& pair : pairs_) {
            if (!In_window(pair.sent_ns))
                continue;
            if (pair.state == Pair_state::playing && pair.awaited) {
                ++results.pending_moves;
                results.oldest_pending_move_ns = qMax(results.oldest_pending_move_ns, now - pair.sent_ns);
            } else if (pair.state == Pair_state::ending && !pair.churn) {
                results.pending_game_overs += 2 - pair.overs;
                results.oldest_pending_game_over_ns = qMax(results.oldest_pending_game_over_ns, now - pair.sent_ns);
            }
        }
    }

private:
    // Scheduled work: a pair's next step (index >= 0), a churn start (-1), or the
    // acceptance of a churn game (accept_marker - the pair's index).
    using Due = std::pair<qint64, int>;
    static constexpr int accept_marker = -3;
    static constexpr qint64 churn_accept_delay_ns = 200 * 1000000;

    int Add(Role role, int number)
    {
        Connection c;
        c.role = role;
        c.number = number;
        connections_.push_back(c);
        return int(connections_.size() - 1);
    }

    void Send(Connection& c, const QString& message)
    {
        c.out += protocol::Encode_frame(message);
        Flush(c);
    }
    void Flush(Connection& c)
    {
        while (!c.out.isEmpty()) {
            const ssize_t sent = ::send(c.fd, c.out.constData(), size_t(c.out.size()), MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            c.out.remove(0, int(sent));
        }
        // Told to the kernel only when it changes: most sends go out whole.
        if (c.out.isEmpty() == !c.watching_out)
            return;
        c.watching_out = !c.out.isEmpty();
        epoll_event event{};
        event.events = quint32(EPOLLIN) | (c.watching_out ? quint32(EPOLLOUT) : 0u);
        event.data.u32 = quint32(&c - connections_.data());
        epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event);
    }

    void Register_next()
    {
        const int index = to_register_.back();
        to_register_.pop_back();
        ++in_flight_;
        Register(connections_[size_t(index)]);
    }
    void Register(Connection& c)
    {
        Send(c, QStringLiteral("register::1,load%1,load%1,load%1@example.org,pw%1").arg(c.number));
    }

    void Read(Connection& c)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(c.fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            if (c.role == Role::pinger) {
                // The echo sends back what it got: a ping is one frame of known size.
                c.in.append(buffer, int(got));
                if (c.in.size() >= ping_frame_.size()) {
                    c.in.clear();
                    const qint64 now = Now_ns();
                    if (In_window(c.ping_sent_ns))
                        echo_.ns.push_back(now - c.ping_sent_ns);
                    Schedule_ping(c, now);
                }
                continue;
            }
            c.in.append(buffer, int(got));
        }
        if (c.role == Role::pinger)
            return;
        // Whole frames: an 8-byte length, then the string's 4-byte count and text.
        int at = 0;
        while (c.in.size() - at >= 12) {
            const uchar* bytes = reinterpret_cast<const uchar*>(c.in.constData() + at);
            const qint64 length = qFromBigEndian<qint64>(bytes);
            if (length < 4 || length > protocol::max_frame_length) {
                qWarning("a broken frame from the server");
                stopping = true;
                return;
            }
            if (c.in.size() - at < 8 + length)
                break;
            Handle(c, c.in.constData() + at + 12, int(length - 4));
            at += int(8 + length);
        }
        c.in.remove(0, at);
    }

    static bool Starts(const char* text, int size, const QByteArray& prefix)
    {
        return size >= prefix.size() && memcmp(text, prefix.constData(), size_t(prefix.size())) == 0;
    }
    static QString Decode(const char* text, int size)
    {
        QString message(size / 2, Qt::Uninitialized);
        for (int i = 0; i < size / 2; ++i)
            message[i] = QChar(ushort((uchar(text[2 * i]) << 8) | uchar(text[2 * i + 1])));
        return message;
    }

    void Handle(Connection& c, const char* text, int size)
    {
        const qint64 now = Now_ns();
        if (c.account == 0) {
            if (Starts(text, size, busy_)) {
                c.busy = true;
            } else if (Starts(text, size, register_response_)) {
                const QStringList fields = protocol::Fields(Decode(text, size).mid(19));
                if (fields.value(0) == QLatin1String("1")) {
                    c.account = fields.value(1).toInt();
                    ++registered;
                    if (c.role == Role::idle)
                        ++idle_count;
                    --in_flight_;
                    if (!to_register_.empty())
                        Register_next();
                } else if (c.busy) {
                    c.busy = false;
                    Register(c);
                } else {
                    ++registration_failures;
                }
            }
            return;
        }
        if (c.role == Role::idle) {
            if (Starts(text, size, sought_game_add_))
                Seen_seek(Decode(text, size), now);
            return;
        }
        Pair& pair = pairs_[size_t(c.pair)];
        const int pair_index = c.pair;
        if (Starts(text, size, player_move_)) {
            if (pair.state != Pair_state::playing || !pair.awaited || c.side != pair.to_move)
                return;
            pair.awaited = false;
            if (In_window(now))
                ++relayed_;
            if (In_window(pair.sent_ns))
                relay_.ns.push_back(now - pair.sent_ns);
            // The next move a second (give or take a tenth) after this one arrived.
            due_.push({now + second_ns * 9 / 10 + qint64(random_() % (second_ns / 5)), pair_index});
        } else if (Starts(text, size, sought_game_add_)) {
            if (pair.state != Pair_state::seeking || c.side != pair.creator || pair.game != 0)
                return;
            const QString entry = Decode(text, size).mid(17);
            if (protocol::Fields(entry.section(QLatin1Char('='), 1)).value(5).toInt() != c.account)
                return;
            pair.game = entry.section(QLatin1Char('='), 0, 0).toInt();
            pair.state = Pair_state::starting;
            pair.begun = 0;
            // A churn game's seek stays listed past the lobby's wait, so that every
            // idle player is sent it.
            if (pair.churn)
                due_.push({now + churn_accept_delay_ns, accept_marker - pair_index});
            else
                Accept(pair);
        } else if (Starts(text, size, game_begin_)) {
            if (pair.state != Pair_state::starting || ++pair.begun < 2)
                return;
            pair.state = Pair_state::playing;
            pair.moves = 0;
            // The first games are cut short at random, so that ends and rematches
            // come at a steady rate from the start rather than all together.
            pair.length = pair.length == 0 ? 1 + int(random_() % quint64(moves_per_game_)) : moves_per_game_;
            pair.to_move = pair.creator;  // seat 0, who moves first
            // A churn game ends at once; a played game's first move comes within a second.
            due_.push({now + (pair.churn ? 0 : qint64(random_() % second_ns)), pair_index});
        } else if (Starts(text, size, game_over_prefix_)) {
            if (pair.state != Pair_state::ending)
                return;
            if (!pair.churn && In_window(pair.sent_ns))
                game_over_.ns.push_back(now - pair.sent_ns);
            if (++pair.overs < 2)
                return;
            ++games_ended_;
            if (pair.churn) {
                ++churn_games_;
                free_churn_.push_back(pair_index);
                return;
            }
            // The rematch: the other player seeks this time.
            pair.creator = 1 - pair.creator;
            Seek(pair);
        }
    }

    void Accept(Pair& pair)
    {
        Send(connections_[size_t(pair.connections[1 - pair.creator])], QStringLiteral("accept_game::%1,1").arg(pair.game));
    }

    void Seek(Pair& pair)
    {
        pair.state = Pair_state::seeking;
        pair.game = 0;
        Connection& creator = connections_[size_t(pair.connections[pair.creator])];
        if (pair.watched) {
            pair.watched->seen = 0;
            pair.watched->last_seen_ns = 0;
            pair.watched->sent_ns = Now_ns();
        }
        Send(creator, QStringLiteral("seek_game::1800,Hex,0,,2"));
    }

    // An idle player's view of a new seek: the last of them to see it sets its time.
    void Seen_seek(const QString& message, qint64 now)
    {
        const QString entry = message.mid(17);
        const int creator = protocol::Fields(entry.section(QLatin1Char('='), 1)).value(5).toInt();
        Watched_seek* watched = Watched(creator);
        if (!watched || watched->sent_ns.load() == 0)
            return;
        qint64 last = watched->last_seen_ns.load();
        while (last < now && !watched->last_seen_ns.compare_exchange_weak(last, now)) {
        }
        ++watched->seen;
    }

    void Fire(int what, qint64 now)
    {
        if (what <= accept_marker) {
            Accept(pairs_[size_t(accept_marker - what)]);
            return;
        }
        if (what < 0) {
            // A churn game starts; the next start keeps the rate.
            due_.push({now + churn_interval_ns_, -1});
            if (free_churn_.empty())
                return;
            // The pair free the longest: a pair's seeks stay within its seek budget.
            const int index = free_churn_.front();
            free_churn_.pop_front();
            Pair& pair = pairs_[size_t(index)];
            if (pair.watched && pair.watched->sent_ns.load() != 0 && pair.watched->seen.load() >= idle_count.load()
                && In_window(pair.watched->sent_ns.load()))
                seek_seen_.ns.push_back(pair.watched->last_seen_ns.load() - pair.watched->sent_ns.load());
            pair.creator = 0;
            Seek(pair);
            return;
        }
        Pair& pair = pairs_[size_t(what)];
        if (!pair.started && !pair.churn) {
            pair.started = true;
            Seek(pair);
            return;
        }
        if (pair.state != Pair_state::playing)
            return;
        Connection& mover = connections_[size_t(pair.connections[pair.to_move])];
        const int seat = pair.to_move == pair.creator ? 0 : 1;
        pair.sent_ns = now;
        if (pair.churn || pair.moves >= pair.length) {
            pair.state = Pair_state::ending;
            pair.overs = 0;
            Send(mover, QStringLiteral("player_move::%1=resign,%2,").arg(pair.game).arg(seat));
            return;
        }
        if (In_window(now))
            ++offered_;
        Send(mover, QStringLiteral("player_move::%1=piece,%2,0,0,0,%3").arg(pair.game).arg(seat).arg(pair.moves));
        ++pair.moves;
        pair.awaited = true;
        pair.to_move = 1 - pair.to_move;
    }

    void Start_play(qint64 churn_interval_ns)
    {
        // The first seeks spread over the ramp: thousands at once would measure the
        // start's burst, not the steady state.
        const qint64 now = Now_ns();
        for (size_t i = 0; i < pairs_.size(); ++i)
            if (!pairs_[i].churn)
                due_.push({now + (ramp_ns_ > 0 ? qint64(random_() % quint64(ramp_ns_)) : 0), int(i)});
        free_churn_.assign(churn_pairs_.begin(), churn_pairs_.end());
        if (churn_interval_ns > 0 && !churn_pairs_.empty()) {
            churn_interval_ns_ = churn_interval_ns;
            due_.push({Now_ns() + qint64(random_() % quint64(churn_interval_ns_)), -1});
        }
        for (Connection& c : connections_)
            if (c.role == Role::pinger)
                Schedule_ping(c, Now_ns() - qint64(random_() % second_ns));
    }

    void Schedule_ping(Connection& c, qint64 after)
    {
        pings_.push({after + second_ns * 9 / 10 + qint64(random_() % (second_ns / 5)), &c});
    }

public:
    // The seeks the idle players watch, by the creator's account id.
    static std::vector<std::unique_ptr<Watched_seek>>& Watched_table()
    {
        static std::vector<std::unique_ptr<Watched_seek>> table;
        return table;
    }
    static Watched_seek* Watched(int account)
    {
        auto& table = Watched_table();
        return account > 0 && size_t(account) < table.size() ? table[size_t(account)].get() : nullptr;
    }
    void Watch_churn_seeks()
    {
        for (const int index : churn_pairs_) {
            Pair& pair = pairs_[size_t(index)];
            pair.watched = Watched(connections_[size_t(pair.connections[0])].account);
        }
    }
    int Largest_account() const
    {
        int largest = 0;
        for (const Connection& c : connections_)
            largest = qMax(largest, c.account);
        return largest;
    }
    void Take_seek_figures(Results& results)
    {
        results.seek_seen.ns.insert(results.seek_seen.ns.end(), seek_seen_.ns.begin(), seek_seen_.ns.end());
    }

private:
    quint16 server_port_;
    quint16 echo_port_;
    int moves_per_game_;
    qint64 ramp_ns_;
    int epoll_ = -1;
    std::mt19937_64 random_;
    std::vector<Connection> connections_;
    std::vector<Pair> pairs_;
    std::vector<int> churn_pairs_;
    std::deque<int> free_churn_;
    std::vector<int> to_register_;
    int in_flight_ = 0;
    qint64 churn_interval_ns_ = second_ns;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due_;
    using Ping = std::pair<qint64, Connection*>;
    std::priority_queue<Ping, std::vector<Ping>, std::greater<Ping>> pings_;
    Latencies relay_, echo_, game_over_, seek_seen_;
    Latencies late_;  // how late this loop took its scheduled steps: its own lag
    qint64 relayed_ = 0, offered_ = 0, games_ended_ = 0, churn_games_ = 0;

    const QByteArray ping_frame_ = protocol::Encode_frame(QStringLiteral("player_move::123=piece,0,0,0,0,100"));
    const QByteArray busy_ = Wire_prefix("message::The server is busy");
    const QByteArray register_response_ = Wire_prefix("register_response::");
    const QByteArray sought_game_add_ = Wire_prefix("sought_game_add::");
    const QByteArray player_move_ = Wire_prefix("player_move::");
    const QByteArray game_begin_ = Wire_prefix("game_begin::");
    const QByteArray game_over_prefix_ = Wire_prefix("game_over::");
};

// CPU seconds of a process (or, with a task id, one of its threads) from /proc.
double Cpu_seconds(qint64 pid, qint64 task = 0)
{
    QFile file(task ? QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(task) : QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // utime and stime: the 12th and 13th fields after the command's parenthesis.
    const QList<QByteArray> fields = file.readAll().split(')').value(1).split(' ');
    return double(fields.value(12).toLongLong() + fields.value(13).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double Own_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The machine's busy and total jiffies, all cores together.
std::pair<qint64, qint64> Machine_jiffies()
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    qint64 total = 0;
    for (int i = 1; i < fields.size(); ++i)
        total += fields[i].toLongLong();
    const qint64 idle = fields.value(4).toLongLong() + fields.value(5).toLongLong();
    return {total - idle, total};
}

QByteArray Load_average()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// Samples of what was still on its way when the run ended count at their age so
// far: a percentile over them is a lower bound, shown with ">=".
QByteArray Percentile_text(Latencies& latencies, double p, int pending, qint64 oldest_pending_ns)
{
    Latencies all = latencies;
    all.ns.insert(all.ns.end(), size_t(pending), oldest_pending_ns);
    const double ms = all.Percentile_ms(p);
    const bool bound = pending > 0 && double(oldest_pending_ns) / 1e6 <= ms + 1e-9;
    return (bound ? ">= " : "") + QByteArray::number(ms, 'f', ms < 10 ? 2 : 0) + " ms";
}

}  // namespace

class Bench_server_games : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Raise_open_file_limit(); }
    // One run is the measurement: its figures are the lines it prints.
    void games_with_rematches();
};

void Bench_server_games::games_with_rematches()
{
    const int games = Setting("QUORBEL_BENCH_GAMES", 100);
    const int moves = qMax(1, Setting("QUORBEL_BENCH_MOVES", 40));
    const int seconds = qMax(1, Setting("QUORBEL_BENCH_SECONDS", 20));
    const int ramp = Setting("QUORBEL_BENCH_RAMP", moves / 4);
    const int warmup = Setting("QUORBEL_BENCH_WARMUP", ramp + 5);
    const int idle = Setting("QUORBEL_BENCH_IDLE", 0);
    const int churn = Setting("QUORBEL_BENCH_CHURN", 0);
    const int thread_count = qMax(1, Setting("QUORBEL_BENCH_THREADS", 4));
    const int pingers = Setting("QUORBEL_BENCH_PINGERS", qMin(games, 1000));
    // Pairs enough that a churn game may take a few seconds from seek to game_over.
    const int churn_pairs = churn > 0 ? qMax(thread_count, 5 * churn) : 0;
    const int sessions = 2 * games + 2 * churn_pairs + idle;

    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // This process holds every session's socket and both ends of each echo client's;
    // the server (which raises its own limit to the hard one) holds the sessions'.
    const qint64 needed_files = qint64(sessions) + 2 * pingers + 64;
    if (files.rlim_cur != RLIM_INFINITY && qint64(files.rlim_cur) < needed_files)
        qWarning("open files allowed: %lld; this run needs about %lld here and %d in the server (raise the hard"
                 " limit before running, e.g. `ulimit -n 65536` in a root shell)",
                 qint64(files.rlim_cur), needed_files, sessions + 64);

    Echo_thread echo;
    echo.setEventDispatcher(new Epoll_event_dispatcher);
    echo.start();
    echo.ready.acquire();

    Server_process server;
    QVERIFY(server.Start({QStringLiteral("--probe-interval"), QStringLiteral("3600"),
                          QStringLiteral("--inactivity-limit"), QStringLiteral("3600"),
                          QStringLiteral("--max-connections"), QString::number(sessions + 100)}));

    std::vector<std::unique_ptr<Generator_thread>> generators;
    // One more thread for the echo's clients alone, so that the floor is not held up
    // by the players' share of the generator.
    for (int t = 0; t <= thread_count; ++t)
        generators.push_back(std::make_unique<Generator_thread>(server.Port(), echo.port, moves, ramp * second_ns));
    int number = 0;
    for (int g = 0; g < games; ++g, number += 2)
        generators[size_t(g % thread_count)]->Add_pair(false, number);
    for (int g = 0; g < churn_pairs; ++g, number += 2)
        generators[size_t(g % thread_count)]->Add_pair(true, number);
    for (int i = 0; i < idle; ++i, ++number)
        generators[size_t(i % thread_count)]->Add_idle(number);
    for (int i = 0; i < pingers; ++i)
        generators.back()->Add_pinger();

    const QByteArray load_before = Load_average();
    const qint64 register_start = Now_ns();
    std::atomic<bool> play{false};
    std::vector<std::thread> threads;
    std::atomic<int> connect_failures{0};
    // Each thread's churn games start at its share of the rate.
    const qint64 churn_interval_ns = churn > 0 ? second_ns * thread_count / churn : 0;  // the pingers' has none
    for (auto& generator : generators)
        threads.emplace_back([&, g = generator.get()] {
            if (!g->Connect_all()) {
                ++connect_failures;
                return;
            }
            g->Run(play, churn_interval_ns);
        });
    auto finish = qScopeGuard([&] {
        stopping = true;
        for (std::thread& thread : threads)
            thread.join();
        echo.quit();
        echo.wait();
    });
    QElapsedTimer waited;
    waited.start();
    while (registered.load() < sessions && waited.elapsed() < 900000 && connect_failures.load() == 0
           && registration_failures.load() == 0 && server.Running())
        QTest::qWait(100);
    QCOMPARE(connect_failures.load(), 0);
    QCOMPARE(registration_failures.load(), 0);
    QCOMPARE(registered.load(), sessions);
    const double register_seconds = double(Now_ns() - register_start) / 1e9;
    qInfo("%d sessions registered in %.1f s", sessions, register_seconds);

    int largest_account = 0;
    for (auto& generator : generators)
        largest_account = qMax(largest_account, generator->Largest_account());
    auto& watched = Generator_thread::Watched_table();
    watched.resize(size_t(largest_account) + 1);
    for (auto& slot : watched)
        slot = std::make_unique<Watched_seek>();
    for (auto& generator : generators)
        generator->Watch_churn_seeks();
    const qint64 server_kb = server.Resident_kilobytes();

    play = true;
    QTest::qWait(warmup * 1000);
    const double own_before = Own_cpu_seconds();
    const double server_before = Cpu_seconds(server.Pid());
    const double loop_before = Cpu_seconds(server.Pid(), server.Pid());
    const auto machine_before = Machine_jiffies();
    const qint64 start = Now_ns();
    window_end_ns = start + seconds * second_ns;
    window_start_ns = start;
    QTest::qWait(seconds * 1000);
    const double own_cpu = Own_cpu_seconds() - own_before;
    const double server_cpu = Cpu_seconds(server.Pid()) - server_before;
    const double loop_cpu = Cpu_seconds(server.Pid(), server.Pid()) - loop_before;
    const auto machine_after = Machine_jiffies();
    const QByteArray load_after = Load_average();
    // What was sent late in the window may still come: a few seconds more, with the
    // load going on.
    QTest::qWait(3000);
    const qint64 end = Now_ns();
    finish.dismiss();
    stopping = true;
    for (std::thread& thread : threads)
        thread.join();
    echo.quit();
    echo.wait();

    Results results;
    for (auto& generator : generators) {
        generator->Collect(results, end);
        generator->Take_seek_figures(results);
    }
    const double window = double(seconds);
    const double machine_busy = double(machine_after.first - machine_before.first)
        / double(qMax<qint64>(1, machine_after.second - machine_before.second));
    qInfo("settings: %d games of %d moves, %d idle players, %d churn games a second (%d pairs), %d echo clients,"
          " %d generator threads and one for the echo's clients, %d s measured after %d s (first seeks over %d s)",
          games, moves, idle, churn, churn_pairs, pingers, thread_count, seconds, warmup, ramp);
    qInfo("machine: load average %s before, %s after; all cores %.0f %% busy in the window",
          load_before.constData(), load_after.constData(), 100 * machine_busy);
    qInfo("CPU in the window: generator %.0f %% of a core, server %.0f %% (its event loop %.0f %%); server"
          " memory %lld KiB with every session logged in", 100 * own_cpu / window, 100 * server_cpu / window,
          100 * loop_cpu / window, server_kb);
    const double relayed_per_second = double(results.relayed) / window;
    qInfo("moves relayed %.0f / %d a second offered (%.1f %%; %.0f a second sent), %lld games ended (%lld churn)",
          relayed_per_second, games, 100 * relayed_per_second / qMax(1, games),
          double(results.offered_moves) / window, results.games_ended, results.churn_games);
    qInfo("relay p50 %s, p99 %s (%d still on their way at the end)",
          Percentile_text(results.relay, 0.5, results.pending_moves, results.oldest_pending_move_ns).constData(),
          Percentile_text(results.relay, 0.99, results.pending_moves, results.oldest_pending_move_ns).constData(),
          results.pending_moves);
    qInfo("echo p50 %.3f ms, p99 %.3f ms (%d round trips)", results.echo.Percentile_ms(0.5),
          results.echo.Percentile_ms(0.99), int(results.echo.ns.size()));
    qInfo("the generator's own lag (a scheduled step's delay): p50 %.2f ms, p99 %.2f ms, most %.0f ms",
          results.late.Percentile_ms(0.5), results.late.Percentile_ms(0.99), results.late.Percentile_ms(1.0));
    qInfo("game_over after the last move p50 %s, p99 %s (%d samples, %d still awaited at the end)",
          Percentile_text(results.game_over, 0.5, results.pending_game_overs, results.oldest_pending_game_over_ns)
              .constData(),
          Percentile_text(results.game_over, 0.99, results.pending_game_overs, results.oldest_pending_game_over_ns)
              .constData(),
          int(results.game_over.ns.size()), results.pending_game_overs);
    if (churn > 0 && idle > 0)
        qInfo("the last idle player saw a new seek after p50 %.0f ms, p99 %.0f ms, most %.0f ms (%d seeks seen by all)",
              results.seek_seen.Percentile_ms(0.5), results.seek_seen.Percentile_ms(0.99),
              results.seek_seen.Percentile_ms(1.0), int(results.seek_seen.ns.size()));
    const double echo_p50 = qMax(1e-6, results.echo.Percentile_ms(0.5));
    const double echo_p99 = qMax(1e-6, results.echo.Percentile_ms(0.99));
    Latencies relay_all = results.relay;
    relay_all.ns.insert(relay_all.ns.end(), size_t(results.pending_moves), results.oldest_pending_move_ns);
    qInfo("against the floor: relayed %.1f %% of offered, relay p50 %.1fx the echo's, p99 %.1fx the echo's",
          100 * relayed_per_second / qMax(1, games), relay_all.Percentile_ms(0.5) / echo_p50,
          relay_all.Percentile_ms(0.99) / echo_p99);
    qInfo("| %d | %.0f / %d a second | %.2f / %.0f ms | %.2f / %.1f ms | %s / %s |", games, relayed_per_second, games,
          relay_all.Percentile_ms(0.5), relay_all.Percentile_ms(0.99), results.echo.Percentile_ms(0.5),
          results.echo.Percentile_ms(0.99),
          Percentile_text(results.game_over, 0.5, results.pending_game_overs, results.oldest_pending_game_over_ns)
              .constData(),
          Percentile_text(results.game_over, 0.99, results.pending_game_overs, results.oldest_pending_game_over_ns)
              .constData());
    // Whatever the server refused or ignored would make the figures lie.
    const QByteArray log_text = server.Log();
    if (const QString path = qEnvironmentVariable("QUORBEL_BENCH_SERVER_LOG"); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(log_text);
    }
    const QList<QByteArray> log = log_text.split('\n');
    int refused = 0;
    for (const QByteArray& line : log)
        if (line.contains("ignored") || line.contains("refused")) {
            if (++refused <= 5)
                qInfo("server: %s", line.constData());
        }
    qInfo("%d lines of the server's log tell of a message ignored or refused", refused);
    QVERIFY(!results.echo.ns.empty() || pingers == 0);
    QCOMPARE(server.Stop(), 0);
}

QTEST_GUILESS_MAIN(Bench_server_games)
#include "bench_server_games.moc"
