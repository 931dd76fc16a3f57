// Test fixture: stand-ins for quorbel-referee, named with the server's --referee.
// A scripted one answers with whatever verdict the test has written last, so a test
// of ratings or statistics chooses the scores, and can be held so that a test acts
// while a verdict is awaited; broken ones fail in each way a real
// referee could (missing, non-zero exit, a crash, nonsense, a hang).
// Assumption: the server runs the referee in the referee's own directory and waits
// for its exit; a shell script stands for it as well as the real program.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class Stand_in_referee {
public:
    // A script that reads the game and prints `body`'s output; empty names a
    // program that does not exist.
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
        script.write("#!/bin/sh\ncat > /dev/null\n" + body.toUtf8() + '\n');
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The server's arguments that make it use this stand-in.
    QStringList Arguments() const { return {QStringLiteral("--referee"), program_}; }

    // The verdict of the next replays: one score per seat, in seat order.
    bool Decide(const QList<int>& scores) const
    {
        QFile verdict(directory_.filePath(QStringLiteral("verdict")));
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
        QFile hold(directory_.filePath(QStringLiteral("hold")));
        return hold.open(QIODevice::WriteOnly);
    }
    bool Release() const { return QFile::remove(directory_.filePath(QStringLiteral("hold"))); }

private:
    QTemporaryDir directory_;
    QString program_;
};
