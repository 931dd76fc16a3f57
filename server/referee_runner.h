// The referee workers: long-lived quorbel-referee processes, at most one per core,
// started ahead, each judging one finished game at a time from its standard input
// within a time limit (the next one already waiting in its input); the rest wait in
// the order the games ended. A worker that
// crashes, hangs or answers nonsense is ended and replaced, and the game it was
// judging is judged once more by a fresh worker before it goes without a verdict.
// Assumption: a verdict always comes back through the event loop, never from
// inside Submit(), so a caller may go on using the game it submitted.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QProcess;
class QTimer;

struct Referee_verdict {
    QList<int> scores;  // one per seat, in seat order
    QString failure;    // empty when the replay gave the scores
    // Of a check of a game in play (Submit_moves_so_far): the moves up to the one
    // that ended it on every client; 0 while it goes on. No scores come with it.
    int ended_after = 0;
};

// A QObject for its processes and timers; it has no signals of its own.
class Referee_runner : public QObject {
public:
    using Done = std::function<void(const Referee_verdict&)>;

    // `program` is the referee executable and `boards_file` the boards file the
    // games were played on; `max_workers` 0 takes one worker per core.
    Referee_runner(const QString& program, const QString& boards_file, int time_limit_ms,
                   int max_workers = 0, QObject* parent = nullptr);
    ~Referee_runner() override;

    // Starts every worker, so that the first games need not wait for one to start.
    void Start_workers();
    // Replays a game of `seats` players: `lines` are what an observer received
    // (the "game_begin_observe" message, then every "player_move").
    void Submit(int game_id, int seats, const QStringList& lines, Done done);
    // The same for the moves so far of a game still in play: the verdict says
    // whether, and after which move, every client has ended it.
    void Submit_moves_so_far(int game_id, const QStringList& lines, Done done);
    // The same with the input made beforehand by Replay_input, which any thread
    // may call: a long game's input is then not built on the event loop.
    void Submit(int game_id, int seats, QByteArray input, Done done);
    // A worker's input for a game whose lines are `text`, one message a line.
    static QByteArray Replay_input(const QString& text);
    // Starts no further game; `idle` is called, through the event loop, once no
    // game is being judged any more. The games still queued get no verdict.
    void Finish_running(std::function<void()> idle);

    int Running() const;
    int Queued() const { return int(queue_.size()); }
    int Time_limit_ms() const { return time_limit_ms_; }

private:
    struct Job {
        int game_id = 0;
        int seats = 0;
        QByteArray input;  // the game's lines and the line that ends it
        Done done;
        int attempts = 0;  // workers that have failed on it so far
        int moves_so_far = -1;  // the moves of a game in play to check; -1: a finished game
    };
    struct Worker {
        QProcess* process = nullptr;
        QTimer* limit = nullptr;
        // The game being judged first, then the one already written after it, so
        // that a worker need not wait for the event loop between games.
        std::deque<Job> jobs;
        QByteArray output;        // the answer so far
        QString last_error_line;  // what it last said on standard error
    };

    Worker* Start_worker();
    void Dispatch();
    void Read_output(Worker* worker);
    void Read_errors(Worker* worker);
    // False when the answer was nonsense and the worker has been ended.
    bool Answer(Worker* worker, const QList<QByteArray>& lines);
    // The worker is ended; its game, if any, goes to a fresh worker or fails.
    void Fault(Worker* worker, const QString& why);
    void Deliver(const Job& job, const Referee_verdict& verdict);
    void End_worker(Worker* worker);
    void Check_idle();

    QString program_;
    QString boards_file_;
    int time_limit_ms_;
    int max_workers_;
    bool finishing_ = false;
    std::function<void()> idle_;
    std::deque<Job> queue_;
    std::vector<std::unique_ptr<Worker>> workers_;
};
