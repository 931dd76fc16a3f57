// Load generator for quorbel-server: 1,000 logged-in protocol bots on loopback, 300
// of their pairs playing two-player games as fast as the answers come back. It
// reports moves relayed per second, the relay latency (mover's send to opponent's
// receipt, one clock in this process), the server's memory per session, and the
// same latency through a bare loopback echo in another thread as the floor.
// Assumption: bots are event-driven on this process's one event loop; the figures
// therefore include this process's own handling, for the echo floor as well.
#include <QtTest>

#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <sys/resource.h>
#include <vector>

#include "protocol/frame.h"
#include "protocol/message.h"
#include "tests/server/server_process.h"

namespace {

constexpr int session_count = 1000;
constexpr int game_count = 300;
constexpr int moves_per_game = 200;

QElapsedTimer run_clock;
qint64 Now_ns() { return run_clock.nsecsElapsed(); }

struct Latencies {
    std::vector<qint64> ns;
    double Median_ms() { return Percentile_ms(0.5); }
    double Percentile_ms(double p)
    {
        if (ns.empty())
            return 0;
        std::sort(ns.begin(), ns.end());
        return ns[std::min(ns.size() - 1, size_t(p * double(ns.size())))] / 1e6;
    }
};

// Echoes every byte back on its own event loop, standing for a server that does nothing.
class Echo_thread : public QThread {
public:
    quint16 port = 0;
    QSemaphore ready;
protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
        });
        ready.release();
        exec();
    }
};

struct Bot {
    QTcpSocket* socket = nullptr;
    qint64 pending = 0;
    int id = 0;
    int game = -1;  // index into the games
    int seat = 0;
    bool begun = false;
};

struct Game_run {
    int server_id = 0;
    int seats[2] = {-1, -1};
    qint64 sent_ns = 0;
    int moves = 0;
};

void Raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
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

private:
    void Run()
    {
        // The floor: the same number of concurrent ping-pongs through a bare echo.
        Latencies echo;
        Echo_floor(&echo);
        QCOMPARE(int(echo.ns.size()), game_count * moves_per_game);

        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--probe-interval"), QStringLiteral("3600"),
                              QStringLiteral("--inactivity-limit"), QStringLiteral("3600")}));
        const qint64 idle_kb = server.Resident_kilobytes();

        std::vector<Bot> bots(session_count);
        std::vector<Game_run> games(game_count);
        int registered = 0, seekers_listed = 0, begun = 0, finished = 0;
        Latencies relay;
        relay.ns.reserve(size_t(game_count) * moves_per_game);

        auto send = [](Bot& bot, const QString& message) { bot.socket->write(protocol::Encode_frame(message)); };
        auto send_move = [&](Game_run& game, int seat) {
            Bot& mover = bots[size_t(game.seats[seat])];
            game.sent_ns = Now_ns();
            send(mover, QStringLiteral("player_move::%1=piece,%2,0,0,0,%3").arg(game.server_id).arg(seat).arg(game.moves));
        };
        auto handle = [&](int index, const QString& message) {
            Bot& bot = bots[size_t(index)];
            if (message.startsWith(QLatin1String("player_move::"))) {
                const qint64 now = Now_ns();
                Game_run& game = games[size_t(bot.game)];
                relay.ns.push_back(now - game.sent_ns);
                if (++game.moves < moves_per_game)
                    send_move(game, bot.seat);
                else
                    ++finished;
            } else if (message.startsWith(QLatin1String("register_response::1,"))) {
                bot.id = protocol::Fields(message.mid(19))[1].toInt();
                ++registered;
            } else if (message.startsWith(QLatin1String("sought_game_add::")) && bot.game >= 0 && bot.seat == 0
                       && games[size_t(bot.game)].server_id == 0) {
                const QString entry = message.mid(17);
                if (protocol::Fields(entry.section(QLatin1Char('='), 1)).value(5).toInt() == bot.id) {
                    games[size_t(bot.game)].server_id = entry.section(QLatin1Char('='), 0, 0).toInt();
                    ++seekers_listed;
                }
            } else if (message.startsWith(QLatin1String("game_begin::"))) {
                bot.begun = true;
                ++begun;
            }
        };

        for (int i = 0; i < session_count; ++i) {
            Bot& bot = bots[size_t(i)];
            bot.socket = new QTcpSocket;
            QObject::connect(bot.socket, &QTcpSocket::readyRead, bot.socket, [&, i] {
                Bot& b = bots[size_t(i)];
                QString message;
                while (protocol::Read_frame(b.socket, &b.pending, &message) == protocol::Frame_result::Complete)
                    handle(i, message);
            });
            bot.socket->connectToHost(QStringLiteral("127.0.0.1"), server.Port());
            send(bot, QStringLiteral("register::1,bot%1,bot%1,bot%1@example.org,pw%1").arg(i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(registered, session_count, 300000);
        const qint64 loaded_kb = server.Resident_kilobytes();

        for (int g = 0; g < game_count; ++g) {
            Game_run& game = games[size_t(g)];
            for (int seat = 0; seat < 2; ++seat) {
                game.seats[seat] = 2 * g + seat;
                bots[size_t(2 * g + seat)].game = g;
                bots[size_t(2 * g + seat)].seat = seat;
            }
            send(bots[size_t(2 * g)], QStringLiteral("seek_game::1800,Hex,0,,2"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(seekers_listed, game_count, 300000);
        for (int g = 0; g < game_count; ++g)
            send(bots[size_t(2 * g + 1)], QStringLiteral("accept_game::%1,1").arg(games[size_t(g)].server_id));
        QTRY_COMPARE_WITH_TIMEOUT(begun, 2 * game_count, 300000);

        const qint64 start = Now_ns();
        for (Game_run& game : games)
            send_move(game, 0);
        QTRY_COMPARE_WITH_TIMEOUT(finished, game_count, 600000);
        const double seconds = (Now_ns() - start) / 1e9;
        const qint64 playing_kb = server.Resident_kilobytes();

        const double per_session_kb = double(loaded_kb - idle_kb) / session_count;
        qInfo("sessions %d, games %d, moves relayed %d in %.2f s: %.0f moves/s", session_count, game_count,
              int(relay.ns.size()), seconds, relay.ns.size() / seconds);
        qInfo("relay latency: median %.3f ms, p99 %.3f ms", relay.Median_ms(), relay.Percentile_ms(0.99));
        qInfo("echo floor:    median %.3f ms, p99 %.3f ms", echo.Median_ms(), echo.Percentile_ms(0.99));
        qInfo("server memory: idle %lld KiB, 1000 sessions %lld KiB (%.1f KiB a session), playing %lld KiB",
              idle_kb, loaded_kb, per_session_kb, playing_kb);
        for (Bot& bot : bots)
            delete bot.socket;
        QCOMPARE(server.Stop(), 0);
    }

    void Echo_floor(Latencies* result)
    {
        Echo_thread thread;
        thread.start();
        thread.ready.acquire();
        const QByteArray frame = protocol::Encode_frame(QStringLiteral("player_move::123=piece,0,0,0,0,100"));
        struct Pinger { QTcpSocket* socket; qint64 pending = 0; qint64 sent_ns = 0; int round_trips = 0; };
        std::vector<Pinger> pingers(game_count);
        Latencies& echo = *result;
        int done = 0;
        for (Pinger& pinger : pingers) {
            pinger.socket = new QTcpSocket;
            QObject::connect(pinger.socket, &QTcpSocket::readyRead, pinger.socket, [&, p = &pinger] {
                QString message;
                while (protocol::Read_frame(p->socket, &p->pending, &message) == protocol::Frame_result::Complete) {
                    echo.ns.push_back(Now_ns() - p->sent_ns);
                    if (++p->round_trips < moves_per_game) {
                        p->sent_ns = Now_ns();
                        p->socket->write(frame);
                    } else {
                        ++done;
                    }
                }
            });
            pinger.socket->connectToHost(QStringLiteral("127.0.0.1"), thread.port);
        }
        for (Pinger& pinger : pingers)
            pinger.socket->waitForConnected(10000);
        for (Pinger& pinger : pingers) {
            pinger.sent_ns = Now_ns();
            pinger.socket->write(frame);
        }
        QTRY_COMPARE_WITH_TIMEOUT(done, game_count, 120000);
        for (Pinger& pinger : pingers)
            delete pinger.socket;
        thread.quit();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(Bench_server_load)
#include "bench_server_load.moc"
