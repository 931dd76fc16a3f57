// The referee's workers: started ahead, fed a game with the line that ends it (and
// the next one behind it), read until the answer's own last line, ended and
// replaced when they fail, and given the next game from the queue as they answer.
#include "referee_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include "referee/referee_pipe.h"

namespace {

// No board holds near this many tiles, and a tile is worth at most 2 points.
constexpr int max_score = 10000000;
// Enough of the referee's last line on standard error for the log line that
// explains a failure.
constexpr int max_failure_text = 300;
// An answer is a line per seat or one line of failure: anything longer without
// its last line is no answer.
constexpr int max_answer_bytes = 4096;
// Attempts at one game before it goes without a verdict: a worker that fails on
// it, then a fresh one.
constexpr int max_attempts = 2;
// Games written to one worker at once: the one it judges and the next, which it
// starts on without waiting for the server to read the answer.
constexpr int games_per_worker = 2;

const QByteArray end_of_game = QByteArray(referee_pipe::end_of_game) + '\n';
const QByteArray end_of_moves_so_far = QByteArray(referee_pipe::end_of_moves_so_far) + '\n';
const QByteArray in_play = referee_pipe::in_play;
const QByteArray ended_after_prefix = referee_pipe::ended_after_prefix;
const QByteArray end_of_verdict = referee_pipe::end_of_verdict;
const QByteArray failed_prefix = referee_pipe::failed_prefix;

}  // namespace

Referee_runner::Referee_runner(const QString& program, const QString& boards_file, int time_limit_ms,
                               int max_workers, QObject* parent)
    : QObject(parent),
      program_(QFileInfo(program).absoluteFilePath()),
      // The referee runs in its own directory, so a relative name would name another file.
      boards_file_(QFileInfo(boards_file).absoluteFilePath()),
      time_limit_ms_(time_limit_ms),
      max_workers_(max_workers > 0 ? max_workers : qMax(1, QThread::idealThreadCount()))
{
    if (!QFileInfo(program_).isExecutable())
        qWarning("the referee %s cannot be run: every finished game will be stored unrated",
                 qPrintable(program_));
}

Referee_runner::~Referee_runner()
{
    // The server is going away: no verdict is wanted any more.
    while (!workers_.empty())
        End_worker(workers_.back().get());
    // Killed workers wait for a deferred deletion that no event loop will run: they
    // are reaped here, so that none is destroyed still running.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        process->waitForFinished(1000);
}

void Referee_runner::Start_workers()
{
    while (int(workers_.size()) < max_workers_ && Start_worker()) {
    }
    qInfo("%d referee workers started", int(workers_.size()));
}

int Referee_runner::Running() const
{
    int running = 0;
    for (const auto& worker : workers_)
        running += int(worker->jobs.size());
    return running;
}

QByteArray Referee_runner::Replay_input(const QString& text)
{
    QByteArray input = text.toUtf8();
    input.reserve(input.size() + 1 + end_of_game.size());
    input += '\n';
    input += end_of_game;
    return input;
}

void Referee_runner::Submit(int game_id, int seats, const QStringList& lines, Done done)
{
    Submit(game_id, seats, Replay_input(lines.join(QLatin1Char('\n'))), std::move(done));
}

void Referee_runner::Submit(int game_id, int seats, QByteArray input, Done done)
{
    Job job;
    job.game_id = game_id;
    job.seats = seats;
    job.input = std::move(input);
    job.done = std::move(done);
    queue_.push_back(std::move(job));
    if (Running() + Queued() > max_workers_)
        qInfo("game %d: its replay is queued, %d replays ahead of it", game_id, Running() + Queued() - 1);
    // Given out from the event loop: a worker that cannot start must not answer
    // before Submit() has returned.
    QTimer::singleShot(0, this, &Referee_runner::Dispatch);
}

void Referee_runner::Submit_moves_so_far(int game_id, const QStringList& lines, Done done)
{
    // Submit() only queues the job (it is given out from the event loop), so it is
    // still the last one here, and only its closing line differs.
    Submit(game_id, 0, lines, std::move(done));
    Job& job = queue_.back();
    job.moves_so_far = int(lines.size()) - 1;
    job.input.chop(end_of_game.size());
    job.input += end_of_moves_so_far;
}

void Referee_runner::Finish_running(std::function<void()> idle)
{
    finishing_ = true;
    idle_ = std::move(idle);
    if (!queue_.empty())
        qInfo("%d games wait for their replay; they are judged when the server starts again", Queued());
    QTimer::singleShot(0, this, &Referee_runner::Check_idle);
}

void Referee_runner::Check_idle()
{
    if (finishing_ && idle_ && Running() == 0) {
        const std::function<void()> idle = std::move(idle_);
        idle_ = nullptr;
        idle();
    }
}

Referee_runner::Worker* Referee_runner::Start_worker()
{
    auto owned = std::make_unique<Worker>();
    Worker* worker = owned.get();
    worker->process = new QProcess(this);
    worker->process->setProgram(program_);
    worker->process->setArguments({boards_file_});
    // The client's engine logs a warning for every move it cannot play: for a long
    // game, megabytes that the event loop would read for nothing, since only the
    // referee's own last line (written without the logging) explains a failure.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("default.debug=false;default.info=false;default.warning=false"));
    worker->process->setProcessEnvironment(environment);
    // The boards file the referee's board widget reads while it is built lies next
    // to it; the game's own boards file is the argument.
    worker->process->setWorkingDirectory(QFileInfo(program_).absolutePath());
    worker->limit = new QTimer(worker->process);
    worker->limit->setSingleShot(true);
    connect(worker->limit, &QTimer::timeout, this,
            [this, worker] { Fault(worker, QStringLiteral("the replay ran past %1 ms").arg(time_limit_ms_)); });
    connect(worker->process, &QProcess::readyReadStandardOutput, this, [this, worker] { Read_output(worker); });
    connect(worker->process, &QProcess::readyReadStandardError, this, [this, worker] { Read_errors(worker); });
    connect(worker->process, &QProcess::finished, this, [this, worker] {
        Read_errors(worker);
        QString why = worker->process->exitStatus() != QProcess::NormalExit
                          ? QStringLiteral("the referee crashed")
                          : QStringLiteral("the referee exited with status %1").arg(worker->process->exitCode());
        if (!worker->last_error_line.isEmpty())
            why += QStringLiteral(": ") + worker->last_error_line;
        Fault(worker, why);
    });
    connect(worker->process, &QProcess::errorOccurred, this, [this, worker](QProcess::ProcessError error) {
        // A process that ran ends through finished(); one that never started does not.
        if (error == QProcess::FailedToStart)
            Fault(worker, QStringLiteral("cannot start %1: %2").arg(program_, worker->process->errorString()));
    });
    workers_.push_back(std::move(owned));
    worker->process->start();
    // A program that cannot start has been ended already.
    for (const auto& kept : workers_)
        if (kept.get() == worker)
            return worker;
    return nullptr;
}

void Referee_runner::Dispatch()
{
    while (!finishing_ && !queue_.empty()) {
        // A worker without a game first, then one whose game has none after it.
        Worker* free = nullptr;
        for (int held = 0; held < games_per_worker && !free; ++held) {
            for (const auto& worker : workers_)
                if (int(worker->jobs.size()) == held && !free)
                    free = worker.get();
            if (!free && held == 0 && int(workers_.size()) < max_workers_)
                free = Start_worker();
        }
        if (!free) {
            // None could start: the game fails here rather than waiting for ever.
            if (workers_.empty()) {
                Job job = std::move(queue_.front());
                queue_.pop_front();
                if (++job.attempts < max_attempts) {
                    queue_.push_front(std::move(job));
                    continue;
                }
                Deliver(job, Referee_verdict{{}, QStringLiteral("cannot start %1").arg(program_)});
                continue;
            }
            return;  // every worker is busy
        }
        free->jobs.push_back(std::move(queue_.front()));
        queue_.pop_front();
        if (free->jobs.size() == 1)
            free->limit->start(time_limit_ms_);
        free->process->write(free->jobs.back().input);
    }
}

void Referee_runner::Read_output(Worker* worker)
{
    worker->output += worker->process->readAllStandardOutput();
    // Answers to the game it judged and to the one after it may come in one read.
    for (;;) {
        const qsizetype end = worker->output.indexOf(end_of_verdict + '\n');
        if (end < 0)
            break;
        const QList<QByteArray> lines = worker->output.left(end).split('\n');
        worker->output.remove(0, end + end_of_verdict.size() + 1);
        if (!Answer(worker, lines))
            return;  // the worker has been ended
    }
    if (worker->output.size() > max_answer_bytes)
        Fault(worker, QStringLiteral("the referee's answer has no end: ")
                          + QString::fromUtf8(worker->output.left(max_failure_text)).simplified());
}

void Referee_runner::Read_errors(Worker* worker)
{
    // Only the last line is kept: the referee's own comes after whatever the
    // toolkit said, and a worker that talks without end must not fill memory. It is
    // found from the end, without splitting what may be megabytes of warnings.
    const QByteArray text = worker->process->readAllStandardError().trimmed();
    const QByteArray last = text.mid(text.lastIndexOf('\n') + 1).trimmed();
    if (!last.isEmpty())
        worker->last_error_line = QString::fromUtf8(last.left(4 * max_failure_text)).simplified().left(max_failure_text);
}

bool Referee_runner::Answer(Worker* worker, const QList<QByteArray>& answer)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : answer)
        if (!line.isEmpty())
            lines << line;
    if (worker->jobs.empty()) {
        Fault(worker, QStringLiteral("the referee answered without a game"));
        return false;
    }
    const Job& job = worker->jobs.front();
    Referee_verdict verdict;
    if (lines.size() == 1 && lines[0].startsWith(failed_prefix)) {
        // The referee could not use the game: another worker would not either.
        verdict.failure = QString::fromUtf8(lines[0].mid(failed_prefix.size())).left(max_failure_text);
    } else if (job.moves_so_far >= 0) {
        // One line: the game goes on, or the move that ended it, among those sent.
        bool ok = lines.size() == 1 && lines[0] == in_play;
        if (!ok && lines.size() == 1 && lines[0].startsWith(ended_after_prefix)) {
            verdict.ended_after = lines[0].mid(ended_after_prefix.size()).toInt(&ok);
            ok = ok && verdict.ended_after >= 1 && verdict.ended_after <= job.moves_so_far;
        }
        if (!ok) {
            Fault(worker, QStringLiteral("the referee's answer is neither in play nor an end: ")
                              + QString::fromUtf8(lines.join(" / ")).left(max_failure_text));
            return false;
        }
    } else {
        // Exactly one "seat score" line per seat, in seat order.
        bool ok = lines.size() == job.seats;
        for (int seat = 0; ok && seat < job.seats; ++seat) {
            const QList<QByteArray> fields = lines[seat].split(' ');
            bool seat_ok = false, score_ok = false;
            const int score = fields.value(1).toInt(&score_ok);
            ok = fields.size() == 2 && fields[0].toInt(&seat_ok) == seat && seat_ok && score_ok && score >= 0
                 && score <= max_score;
            verdict.scores << score;
        }
        if (!ok) {
            Fault(worker, QStringLiteral("the referee's answer is not one score per seat: ")
                              + QString::fromUtf8(lines.join(" / ")).left(max_failure_text));
            return false;
        }
    }
    const Job done = std::move(worker->jobs.front());
    worker->jobs.pop_front();
    // The next game's time runs from now: it waited for this one until now.
    if (worker->jobs.empty())
        worker->limit->stop();
    else
        worker->limit->start(time_limit_ms_);
    Deliver(done, verdict);
    QTimer::singleShot(0, this, &Referee_runner::Dispatch);
    // After the verdict's own delivery, which is queued too.
    QTimer::singleShot(0, this, &Referee_runner::Check_idle);
    return true;
}

void Referee_runner::Fault(Worker* worker, const QString& why)
{
    std::deque<Job> jobs = std::move(worker->jobs);
    End_worker(worker);
    if (jobs.empty()) {
        qWarning("a referee worker without a game ended (%s); a fresh one starts when needed", qPrintable(why));
        return;
    }
    // The games written after the one it was judging were not judged: they go back
    // to the front of the queue as they were, in order.
    while (jobs.size() > 1) {
        queue_.push_front(std::move(jobs.back()));
        jobs.pop_back();
    }
    Job& job = jobs.front();
    if (++job.attempts < max_attempts) {
        qWarning("game %d: the referee failed (%s); a fresh one judges it once more", job.game_id,
                 qPrintable(why));
        queue_.push_front(std::move(job));
    } else {
        Deliver(job, Referee_verdict{{}, why});
    }
    QTimer::singleShot(0, this, &Referee_runner::Dispatch);
    QTimer::singleShot(0, this, &Referee_runner::Check_idle);
}

void Referee_runner::Deliver(const Job& job, const Referee_verdict& verdict)
{
    // Queued, as promised: the callback may finish and delete the game.
    QMetaObject::invokeMethod(this, [done = job.done, verdict] { done(verdict); }, Qt::QueuedConnection);
}

void Referee_runner::End_worker(Worker* worker)
{
    worker->limit->stop();
    worker->process->disconnect(this);
    worker->limit->disconnect(this);
    // Freed from the event loop, since this may run inside one of its own signals,
    // and only once it has ended: a process destroyed while running is killed
    // again and waited for on the spot.
    QProcess* process = worker->process;
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
    } else {
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                process->deleteLater();
        });
        process->kill();
    }
    for (auto it = workers_.begin(); it != workers_.end(); ++it)
        if (it->get() == worker) {
            workers_.erase(it);
            break;
        }
}
