// The referee's processes: started from the queue as others end, fed the game on
// standard input, read when they exit, killed when they run past the time limit.
#include "referee_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace {

// No board holds near this many tiles, and a tile is worth at most 2 points.
constexpr int max_score = 10000000;
// Enough of the referee's last line on standard error for the log line that
// explains a failure.
constexpr int max_failure_text = 300;

}  // namespace

Referee_runner::Referee_runner(const QString& program, const QString& boards_file, int time_limit_ms,
                               int max_running, QObject* parent)
    : QObject(parent),
      program_(QFileInfo(program).absoluteFilePath()),
      // The referee runs in its own directory, so a relative name would name another file.
      boards_file_(QFileInfo(boards_file).absoluteFilePath()),
      time_limit_ms_(time_limit_ms),
      max_running_(max_running > 0 ? max_running : qMax(1, QThread::idealThreadCount()))
{
    if (!QFileInfo(program_).isExecutable())
        qWarning("the referee %s cannot be run: every finished game will be stored unrated",
                 qPrintable(program_));
}

Referee_runner::~Referee_runner()
{
    // The server is going away: no verdict is wanted any more.
    const QList<QProcess*> processes = running_.keys();
    running_.clear();
    for (QProcess* process : processes) {
        process->disconnect(this);
        delete process;  // kills the process and waits for it
    }
}

void Referee_runner::Submit(int game_id, int seats, const QStringList& lines, Done done)
{
    Job job;
    job.game_id = game_id;
    job.seats = seats;
    job.input = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    job.done = std::move(done);
    queue_.push_back(std::move(job));
    if (Running() + int(queue_.size()) > max_running_)
        qInfo("game %d: its replay is queued, %d replays ahead of it", game_id,
              Running() + int(queue_.size()) - 1);
    // Started from the event loop: a referee that cannot start must not answer
    // before Submit() has returned.
    QTimer::singleShot(0, this, &Referee_runner::Start_next);
}

void Referee_runner::Start_next()
{
    while (Running() < max_running_ && !queue_.empty()) {
        Job job = std::move(queue_.front());
        queue_.pop_front();
        Start(std::move(job));
    }
}

void Referee_runner::Start(Job job)
{
    auto* process = new QProcess(this);
    process->setProgram(program_);
    process->setArguments({boards_file_});
    // The boards file the referee's board widget reads while it is built lies next
    // to it; the game's own boards file is the argument.
    process->setWorkingDirectory(QFileInfo(program_).absolutePath());
    const QByteArray input = job.input;
    running_.insert(process, std::move(job));

    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, this, [this, process] {
        if (!running_.contains(process))
            return;
        running_[process].timed_out = true;
        process->kill();  // finished() follows
    });
    connect(process, &QProcess::finished, this, [this, process] { Complete(process, QString()); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A process that ran ends through finished(); one that never started does not.
        if (error == QProcess::FailedToStart)
            Complete(process, QStringLiteral("cannot start %1: %2").arg(program_, process->errorString()));
    });
    limit->start(time_limit_ms_);
    process->start();
    if (!running_.contains(process))
        return;  // it could not start, and the failure is on its way
    process->write(input);
    process->closeWriteChannel();
}

void Referee_runner::Complete(QProcess* process, const QString& failure)
{
    if (!running_.contains(process))
        return;
    const Job job = running_.take(process);
    Referee_verdict verdict;
    if (!failure.isEmpty())
        verdict.failure = failure;
    else if (job.timed_out)
        verdict.failure = QStringLiteral("the replay ran past %1 ms").arg(time_limit_ms_);
    else
        verdict = Read_verdict(process, job);
    process->disconnect(this);
    process->deleteLater();

    // Queued, as promised: the callback may finish and delete the game.
    QMetaObject::invokeMethod(this, [done = job.done, verdict] { done(verdict); }, Qt::QueuedConnection);
    Start_next();
}

Referee_verdict Referee_runner::Read_verdict(QProcess* process, const Job& job) const
{
    Referee_verdict verdict;
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        // The referee's own line comes last, after whatever the toolkit said on its start.
        const QString said = QString::fromUtf8(process->readAllStandardError()).trimmed()
                                 .section(QLatin1Char('\n'), -1).left(max_failure_text);
        verdict.failure = process->exitStatus() != QProcess::NormalExit
                              ? QStringLiteral("the referee crashed")
                              : QStringLiteral("the referee exited with status %1").arg(process->exitCode());
        if (!said.isEmpty())
            verdict.failure += QStringLiteral(": ") + said.simplified();
        return verdict;
    }
    // Exactly one "seat score" line per seat, in seat order.
    const QStringList lines = QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool ok = lines.size() == job.seats;
    for (int seat = 0; ok && seat < job.seats; ++seat) {
        const QStringList fields = lines[seat].split(QLatin1Char(' '));
        bool seat_ok = false, score_ok = false;
        const int score = fields.value(1).toInt(&score_ok);
        ok = fields.size() == 2 && fields[0].toInt(&seat_ok) == seat && seat_ok && score_ok && score >= 0
             && score <= max_score;
        verdict.scores << score;
    }
    if (!ok) {
        verdict.scores.clear();
        verdict.failure = QStringLiteral("the referee's answer is not one score per seat: ")
                          + lines.join(QLatin1String(" / ")).left(max_failure_text);
    }
    return verdict;
}
