// The writes of ended games, off the event loop: a thread of its own with a database
// connection of its own stores each game as it ends (and builds the referee's input
// from the same text), completes it with its verdict, and frees a long game's moves,
// so that a game's end costs the event loop little whatever its length.
// Assumption: every answer comes back through the event loop of the thread that made
// the Game_store, in the order the work was asked; the connection is opened, used and
// closed on the store's thread only (QtSql connections belong to one thread).
// Another connection (the event loop's, for accounts) writes to the same file: each
// waits for the other's short write, up to a bound.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <functional>

#include "storage.h"

class Game_store : public QObject {
public:
    using Recorded = std::function<void(qint64 record_id, const QByteArray& referee_input)>;
    using Completed = std::function<void(qint64 record_id, bool stored, const Finished_game& record)>;

    explicit Game_store(QObject* parent = nullptr);
    ~Game_store() override;
    Game_store(const Game_store&) = delete;
    Game_store& operator=(const Game_store&) = delete;

    // Starts the thread and opens its connection (waiting for it).
    bool Open(const QString& file_name, QString* error);
    // Stores `ended` pending its verdict; `done` gets its record id (0 when the
    // database refused it) and the referee's input for it.
    void Record(const Ended_game& ended, Recorded done);
    // Completes the stored game with `record` (storing it first when its record id
    // is 0); `done` gets the record id, whether it is stored, and the record with
    // each seat's rating after the change.
    void Complete(const Ended_game& ended, const Finished_game& record, Completed done);
    // Lets the last copy of a game's moves go on the store's thread.
    void Release(QStringList moves);
    // `done` is called once everything asked before has been done and answered.
    void After_writes(std::function<void()> done);

private:
    // Runs `work` on the store's thread, in the order asked.
    void On_thread(std::function<void()> work);
    // Calls `answer` on this object's own thread.
    void Answer(std::function<void()> answer);

    QThread thread_;
    QObject* worker_ = nullptr;     // lives on thread_, where queued work runs
    Storage* storage_ = nullptr;    // made, used and deleted on thread_
};
