// quorbel-server's entry point: the command line, the "listening on" line that
// tests and scripts wait for, and a clean end on SIGINT and SIGTERM.
// Assumption: the signal handler only writes one byte to a pipe; the event loop
// does the rest, so the database is closed by the ordinary destructors.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "event_dispatcher.h"
#include "server.h"

namespace {

int signal_pipe[2] = {-1, -1};

void On_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

// Every session is a file descriptor; take all that the system allows this process.
void Raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void Log_line(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    const char* kind = type == QtInfoMsg ? "info" : type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "error";
    fprintf(stderr, "quorbel-server %s: %s\n", kind, qUtf8Printable(text));
    if (type == QtFatalMsg)
        abort();
}

}  // namespace

int main(int argc, char* argv[])
{
    // The main loop runs on epoll (server.h says why); helper threads keep Qt's own
    // dispatcher without glib, which costs a large share of the CPU of every event.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication::setEventDispatcher(new Epoll_event_dispatcher);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorbel-server"));
    qInstallMessageHandler(Log_line);

    Server_options options;
    QString error;
    if (!Parse_server_options(app.arguments(), &options, &error)) {
        if (error.isEmpty())
            return 0;
        fprintf(stderr, "quorbel-server: %s\n", qUtf8Printable(error));
        return 2;
    }
    Raise_open_file_limit();

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) {
        fprintf(stderr, "quorbel-server: cannot set up signal handling\n");
        return 1;
    }
    // The first signal lets the verdicts being worked out come in (bounded by the
    // referee's time limit); a second one ends the server at once.
    Server* running_server = nullptr;
    bool shutting_down = false;
    QSocketNotifier signal_notifier(signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&signal_notifier, &QSocketNotifier::activated, &app, [&running_server, &shutting_down] {
        char byte;
        [[maybe_unused]] const ssize_t got = ::read(signal_pipe[0], &byte, 1);
        qInfo("signal received; shutting down");
        if (!running_server || shutting_down) {
            QCoreApplication::quit();
            return;
        }
        shutting_down = true;
        running_server->Shut_down([] { QCoreApplication::quit(); });
    });
    struct sigaction action {};
    action.sa_handler = On_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A client that vanishes mid-write must not end the server.
    signal(SIGPIPE, SIG_IGN);

    int status = 0;
    {
        Server server(options);
        if (!server.Start(&error)) {
            fprintf(stderr, "quorbel-server: %s\n", qUtf8Printable(error));
            return 1;
        }
        printf("listening on %s:%u\n", qPrintable(server.Address().toString()), unsigned(server.Port()));
        fflush(stdout);
        running_server = &server;
        status = app.exec();
        running_server = nullptr;
    }
    ::close(signal_pipe[0]);
    ::close(signal_pipe[1]);
    return status;
}
