// Runs quorbel-referee, the replay of a finished game with the client's engine,
// for the server's verdict: at most one process per core at once, the rest queued
// in the order the games ended, each process with a time limit.
// Assumption: a verdict always comes back through the event loop, never from
// inside Submit(), so a caller may go on using the game it submitted.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QProcess;

struct Referee_verdict {
    QList<int> scores;  // one per seat, in seat order
    QString failure;    // empty when the replay gave the scores
};

// A QObject for its processes and timers; it has no signals of its own.
class Referee_runner : public QObject {
public:
    using Done = std::function<void(const Referee_verdict&)>;

    // `program` is the referee executable and `boards_file` the boards file the
    // games were played on; `max_running` 0 takes one process per core.
    Referee_runner(const QString& program, const QString& boards_file, int time_limit_ms,
                   int max_running = 0, QObject* parent = nullptr);
    ~Referee_runner() override;

    // Replays a game of `seats` players: `lines` are what an observer received
    // (the "game_begin_observe" message, then every "player_move").
    void Submit(int game_id, int seats, const QStringList& lines, Done done);

    int Running() const { return int(running_.size()); }
    int Queued() const { return int(queue_.size()); }

private:
    struct Job {
        int game_id = 0;
        int seats = 0;
        QByteArray input;
        Done done;
        bool timed_out = false;
    };

    void Start_next();
    void Start(Job job);
    void Complete(QProcess* process, const QString& failure);
    Referee_verdict Read_verdict(QProcess* process, const Job& job) const;

    QString program_;
    QString boards_file_;
    int time_limit_ms_;
    int max_running_;
    std::deque<Job> queue_;
    QHash<QProcess*, Job> running_;
};
