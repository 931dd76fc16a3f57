// The floor the referee workers are measured against: the same replays in one
// quorbel-referee process per core, each fed its share of the games on standard
// input at once, timed from the first game written to the last answer read. The
// processes are started and have answered a first game before the clock starts, as
// the server's workers are started ahead.
// Assumption: QUORBEL_SERVER_EXECUTABLE names the server, with the referee next to it.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

namespace referee_floor {

inline QString Referee_program()
{
    return QFileInfo(QStringLiteral(QUORBEL_SERVER_EXECUTABLE)).dir().filePath(QStringLiteral("quorbel-referee"));
}

inline QByteArray Input(const QStringList& game)
{
    return (game.join(QLatin1Char('\n')) + QStringLiteral("\nend_of_game\n")).toUtf8();
}

// Milliseconds the games take in `processes` warm referee processes, -1 on a failure
// (a process that did not start or answer, or an answer that is no verdict).
inline qint64 Replay_ms(const QList<QStringList>& games, int processes, const QString& boards_file)
{
    std::vector<std::unique_ptr<QProcess>> referees;
    for (int p = 0; p < processes; ++p) {
        referees.push_back(std::make_unique<QProcess>());
        referees.back()->setWorkingDirectory(QFileInfo(Referee_program()).absolutePath());
        referees.back()->setStandardErrorFile(QProcess::nullDevice());
        referees.back()->start(Referee_program(), {QFileInfo(boards_file).absoluteFilePath()});
    }
    auto answers = [](QProcess& referee, int count) {
        QByteArray output;
        while (output.count("end_of_verdict\n") < count) {
            if (!referee.waitForReadyRead(30000))
                return false;
            output += referee.readAllStandardOutput();
        }
        return !output.contains("failed: ");
    };
    for (auto& referee : referees) {
        if (!referee->waitForStarted(10000))
            return -1;
        referee->write(Input(games[0]));
    }
    for (auto& referee : referees)
        if (!answers(*referee, 1))
            return -1;

    QElapsedTimer clock;
    clock.start();
    std::vector<int> shares(referees.size(), 0);
    for (int g = 0; g < games.size(); ++g) {
        referees[size_t(g) % referees.size()]->write(Input(games[g]));
        ++shares[size_t(g) % referees.size()];
    }
    // Without an event loop a process's input goes out only while it is waited on:
    // every share is written before any answer is awaited, so that all run at once.
    for (auto& referee : referees)
        while (referee->bytesToWrite() > 0)
            if (!referee->waitForBytesWritten(30000))
                return -1;
    for (size_t p = 0; p < referees.size(); ++p)
        if (!answers(*referees[p], shares[p]))
            return -1;
    const qint64 elapsed = clock.elapsed();
    for (auto& referee : referees) {
        referee->closeWriteChannel();
        referee->waitForFinished(10000);
    }
    return elapsed;
}

}  // namespace referee_floor
