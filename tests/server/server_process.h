// Test fixture: the real quorbel-server as a child process on 127.0.0.1, port 0,
// with a database in its own temporary directory (unless a test names one, to
// restart on the same file), a low hash iteration count and caller-chosen timings.
// Assumption: the test's build defines QUORBEL_SERVER_EXECUTABLE; the process is
// always ended by its own handle (terminate, then kill only if it does not end).
//
// Use:  Server_process server;  QVERIFY(server.Start({"--probe-interval", "0.2"}));
//       ... connect Protocol_client objects (protocol_client.h) to server.Port() ...
//       server.Stop();  (the destructor stops it too)
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

class Server_process {
public:
    Server_process() = default;
    Server_process(const Server_process&) = delete;
    Server_process& operator=(const Server_process&) = delete;
    ~Server_process() { Stop(); }

    // Starts the server and waits (bounded) for its "listening on" line. Arguments
    // given here come after the fixture's defaults and so override them.
    bool Start(const QStringList& extra_arguments = {}, const QString& database_file = {})
    {
        Stop();
        database_ = database_file.isEmpty() ? directory_.filePath(QStringLiteral("server.db")) : database_file;
        QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--port"), QStringLiteral("0"),
                              QStringLiteral("--database"), database_,
                              QStringLiteral("--hash-iterations"), QStringLiteral("1000")};
        arguments << extra_arguments;
        log_.clear();
        port_ = 0;
        process_ = new QProcess;
        if (const rlim_t files = open_file_limit_; files > 0)
            process_->setChildProcessModifier([files] {
                const rlimit limit{files, files};
                setrlimit(RLIMIT_NOFILE, &limit);
            });
        QObject::connect(process_, &QProcess::readyReadStandardError, process_,
                         [this] { log_ += process_->readAllStandardError(); });
        process_->start(QStringLiteral(QUORBEL_SERVER_EXECUTABLE), arguments);
        if (!process_->waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        QByteArray output;
        // The sanitizer build starts slowly; the bound only stops a hang.
        while (waited.elapsed() < 30000) {
            if (!process_->canReadLine() && !process_->waitForReadyRead(1000)) {
                if (process_->state() != QProcess::Running)
                    return false;
                continue;
            }
            while (process_->canReadLine()) {
                const QByteArray line = process_->readLine().trimmed();
                static const QByteArray prefix = "listening on ";
                if (line.startsWith(prefix)) {
                    port_ = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
                    return port_ != 0;
                }
            }
        }
        return false;
    }

    // SIGTERM and a bounded wait; SIGKILL only for a server that does not end.
    // Returns the exit code of a server that ended by itself, -1 otherwise.
    int Stop()
    {
        if (!process_)
            return -1;
        int code = -1;
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(15000)) {
                process_->kill();
                process_->waitForFinished(5000);
            } else if (process_->exitStatus() == QProcess::NormalExit) {
                code = process_->exitCode();
            }
        } else if (process_->exitStatus() == QProcess::NormalExit) {
            code = process_->exitCode();
        }
        log_ += process_->readAllStandardError();
        delete process_;
        process_ = nullptr;
        return code;
    }

    // The next Start runs the server with at most this many open files (0: as the
    // test runs).
    void Limit_open_files(int count) { open_file_limit_ = rlim_t(count); }

    bool Running() const { return process_ && process_->state() == QProcess::Running; }
    // Whether the process is stopped (by SIGSTOP), as /proc tells.
    bool Stopped() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid()));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) == "T";
    }
    quint16 Port() const { return port_; }
    qint64 Pid() const { return process_ ? process_->processId() : 0; }
    QString Database_file() const { return database_; }
    // Everything the server wrote to its standard error stream so far.
    QByteArray Log()
    {
        if (process_)
            log_ += process_->readAllStandardError();
        return log_;
    }
    // How many lines of the log so far hold `text`.
    int Log_lines_with(const QByteArray& text)
    {
        int count = 0;
        for (const QByteArray& line : Log().split('\n'))
            count += line.contains(text) ? 1 : 0;
        return count;
    }
    // The server's resident memory in kilobytes (VmRSS), 0 when unknown.
    qint64 Resident_kilobytes() const { return Status_kilobytes("VmRSS:"); }
    // The most resident memory the server has had so far (VmHWM).
    qint64 Peak_resident_kilobytes() const { return Status_kilobytes("VmHWM:"); }

private:
    qint64 Status_kilobytes(const QByteArray& field) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(Pid()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
        return 0;
    }

    QTemporaryDir directory_;
    rlim_t open_file_limit_ = 0;
    QProcess* process_ = nullptr;
    QString database_;
    quint16 port_ = 0;
    QByteArray log_;
};
