// Shared by the tests that build a board widget: a working directory of its own for
// one test, holding the given boards file or none, so that the widget built in it
// reads exactly that file. Build the widget after the directory, so it goes first.
#pragma once

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class BoardsDirectory {
public:
    explicit BoardsDirectory(const QByteArray* contents = nullptr)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(directory.path());
        if (contents)
            Write(*contents);
    }
    ~BoardsDirectory() { QDir::setCurrent(previous); }

    BoardsDirectory(const BoardsDirectory&) = delete;
    BoardsDirectory& operator=(const BoardsDirectory&) = delete;

    void Write(const QByteArray& contents) const
    {
        QFile file(directory.filePath(QStringLiteral("boards.txt")));
        QVERIFY(file.open(QFile::WriteOnly | QFile::Truncate));
        file.write(contents);
    }

    QByteArray Read() const
    {
        QFile file(directory.filePath(QStringLiteral("boards.txt")));
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An empty boards file: the widget lists the default board alone, without a box.
    static const QByteArray* No_boards()
    {
        static const QByteArray empty;
        return &empty;
    }

    static QByteArray Shipped_boards()
    {
        QFile file(QStringLiteral(QUORBEL_SOURCE_DIR "/boards.txt"));
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir directory;
    QString previous;
};
