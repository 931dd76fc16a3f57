// Test fixture: stand-ins for quorbel-referee, named with the server's --referee.
// Each is a worker as the real one is: it reads games one after another, each up to
// its "end_of_game" line, and answers each with whatever verdict the test has
// written last (then "end_of_verdict"), so a test of ratings or statistics chooses
// the scores; it can be held so that a test acts while a verdict is awaited. The
// moves so far of a game in play (closed by "end_of_moves_so_far") it always finds
// still in play, as the real referee does when no move was unplayable. Broken
// ones fail in each way a real referee could (missing, non-zero exit, a crash,
// nonsense, a hang).
// Assumption: the server runs the referee in the referee's own directory; a shell
// script stands for it as well as the real program.
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class Stand_in_referee {
public:
    // A worker script that runs `body` for every game it reads; empty names a
    // program that does not exist. While a game is judged, the file "judging"
    // holds the worker's process id.
    explicit Stand_in_referee(const QString& body = QStringLiteral("while [ -e hold ]; do sleep 0.01; done\ncat verdict"))
    {
        if (body.isEmpty()) {
            program_ = directory_.filePath(QStringLiteral("no-such-referee"));
            return;
        }
        program_ = directory_.filePath(QStringLiteral("referee.sh"));
        QFile script(program_);
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\n"
                     "while IFS= read -r line; do\n"
                     "if [ \"$line\" = end_of_moves_so_far ]; then echo in_play; echo end_of_verdict; continue; fi\n"
                     "[ \"$line\" = end_of_game ] || continue\n"
                     "echo $$ > judging\n"
                     + body.toUtf8() + "\n"
                     "rm -f judging\n"
                     "echo end_of_verdict\n"
                     "done\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The server's arguments that make it use this stand-in.
    QStringList Arguments() const { return {QStringLiteral("--referee"), program_}; }
    // A file of the stand-in's directory, where its script works.
    QString File(const QString& name) const { return directory_.filePath(name); }

    // The verdict of the next replays: one score per seat, in seat order.
    bool Decide(const QList<int>& scores) const
    {
        QFile verdict(File(QStringLiteral("verdict")));
        if (!verdict.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (int seat = 0; seat < scores.size(); ++seat)
            verdict.write(QStringLiteral("%1 %2\n").arg(seat).arg(scores[seat]).toUtf8());
        return true;
    }

    // While held, a replay waits before it answers (bounded by the server's time
    // limit for a replay).
    bool Hold() const
    {
        QFile hold(File(QStringLiteral("hold")));
        return hold.open(QIODevice::WriteOnly);
    }
    bool Release() const { return QFile::remove(File(QStringLiteral("hold"))); }
    // Whether a game is being judged now.
    bool Judging() const { return QFile::exists(File(QStringLiteral("judging"))); }

private:
    QTemporaryDir directory_;
    QString program_;
};
