// The store's thread: each piece of work is queued to an object living on it, and
// each answer is queued back to the Game_store.
#include "game_store.h"

#include <QSemaphore>

#include "referee_runner.h"

namespace {

// How long a game's write waits for a write of the event loop's connection (an
// account, a client's error report), each of them short; past it the write fails
// and is tried again later, and the event loop never waits for it.
constexpr int store_busy_timeout_ms = 1000;

}  // namespace

Game_store::Game_store(QObject* parent) : QObject(parent)
{
    thread_.setObjectName(QStringLiteral("game store"));
}

Game_store::~Game_store()
{
    if (!thread_.isRunning())
        return;
    // Queued behind every write asked so far, which are thus all done.
    On_thread([this] {
        delete storage_;
        storage_ = nullptr;
        delete worker_;
        worker_ = nullptr;
        QThread::currentThread()->quit();
    });
    thread_.wait();
}

bool Game_store::Open(const QString& file_name, QString* error)
{
    thread_.start();
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    QSemaphore opened;
    bool ok = false;
    On_thread([&] {
        storage_ = new Storage(QStringLiteral("quorbel-server game store"));
        ok = storage_->Open(file_name, error, store_busy_timeout_ms);
        opened.release();
    });
    opened.acquire();
    return ok;
}

void Game_store::On_thread(std::function<void()> work)
{
    QMetaObject::invokeMethod(worker_, std::move(work), Qt::QueuedConnection);
}

void Game_store::Answer(std::function<void()> answer)
{
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

void Game_store::Record(const Ended_game& ended, Recorded done)
{
    On_thread([this, ended, done = std::move(done)] {
        const QString text = Replay_text(ended);
        const qint64 record_id = storage_->Record_ended_game(ended, text);
        Answer([done, record_id, input = Referee_runner::Replay_input(text)] { done(record_id, input); });
    });
}

void Game_store::Complete(const Ended_game& ended, const Finished_game& record, Completed done)
{
    On_thread([this, ended, record = record, done = std::move(done)]() mutable {
        const qint64 record_id = ended.record_id != 0 ? ended.record_id : storage_->Record_ended_game(ended, Replay_text(ended));
        const bool stored = record_id != 0 && storage_->Complete_game(record_id, record);
        Answer([done, record_id, stored, record] { done(record_id, stored, record); });
    });
}

void Game_store::Release(QStringList moves)
{
    On_thread([moves = std::move(moves)]() mutable { moves = QStringList(); });
}

void Game_store::After_writes(std::function<void()> done)
{
    On_thread([this, done = std::move(done)] { Answer(done); });
}
