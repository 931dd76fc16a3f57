// Runs a command while it listens on 127.0.0.1 at the given port, and fails when
// anything connected there meanwhile: the tests run under it on the game server's
// port, which no test may reach. Each connection is closed at once and reported
// with the program that made it, while that program still holds its end (/proc
// tells).
//
// Assumption: the port is free. When it is taken (a game server runs on the
// machine), the command runs without the check and a line says so.
//
// Usage: port_watch <port> <command> [arguments...]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

// The socket inode of the local TCP endpoint on `port`, from /proc/net/tcp.
QByteArray Socket_inode(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wanted = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    table.readLine();  // the header
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 9 && fields[1].endsWith(wanted))
            return fields[9];
    }
    return {};
}

// The command line of the process that holds the local TCP endpoint on `port`, or
// an empty text when it has gone or /proc does not say.
QString Owner_of_local_port(quint16 port)
{
    const QByteArray inode = Socket_inode(port);
    if (inode.isEmpty() || inode == "0")
        return {};
    const QString link = QStringLiteral("socket:[%1]").arg(QString::fromLatin1(inode));
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (QFile::symLinkTarget(fds.filePath(fd)).endsWith(link)) {
                QFile cmdline(proc.filePath(pid + QStringLiteral("/cmdline")));
                if (!cmdline.open(QIODevice::ReadOnly))
                    return {};
                return QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ').trimmed());
            }
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool port_ok = false;
    const quint16 port = arguments.size() > 2 ? arguments[1].toUShort(&port_ok) : 0;
    if (!port_ok || port == 0) {
        std::fprintf(stderr, "usage: port_watch <port> <command> [arguments...]\n");
        return 2;
    }

    QTcpServer watch;
    const bool watching = watch.listen(QHostAddress::LocalHost, port);
    if (!watching)
        std::fprintf(stderr,
                     "port_watch: 127.0.0.1:%u is taken on this machine (%s); the check that "
                     "nothing connects there is SKIPPED, the command runs without it.\n",
                     port, qPrintable(watch.errorString()));

    // Naming the owner walks every process's descriptors: the first few are enough
    // to find the test, the rest are only counted.
    constexpr int named_connections = 10;
    int connections = 0;
    const auto take_connections = [&] {
        while (QTcpSocket* peer = watch.nextPendingConnection()) {
            if (++connections <= named_connections) {
                const QString owner = Owner_of_local_port(peer->peerPort());
                std::fprintf(stderr, "port_watch: connection to 127.0.0.1:%u from %s\n", port,
                             owner.isEmpty() ? "a socket already closed" : qPrintable(owner));
            }
            peer->abort();
            peer->deleteLater();
        }
    };
    QObject::connect(&watch, &QTcpServer::newConnection, take_connections);

    QProcess command;
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.setInputChannelMode(QProcess::ForwardedInputChannel);
    int exit_code = 0;
    QObject::connect(&command, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        exit_code = status == QProcess::NormalExit ? code : 128;
        app.quit();
    });
    QObject::connect(&command, &QProcess::errorOccurred, &app, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        std::fprintf(stderr, "port_watch: %s could not be started\n", qPrintable(arguments[2]));
        exit_code = 127;
        app.quit();
    });
    command.start(arguments[2], arguments.mid(3));
    app.exec();

    if (!watching)
        return exit_code;
    // A connection made just before the command ended may not have been announced yet.
    watch.waitForNewConnection(0);
    take_connections();
    if (connections > 0) {
        std::fprintf(stderr,
                     "port_watch: FAILED: %d connection(s) to 127.0.0.1:%u while the command "
                     "ran; no test may reach a server it did not start.\n",
                     connections, port);
        return exit_code != 0 ? exit_code : 1;
    }
    std::fprintf(stderr, "port_watch: nothing connected to 127.0.0.1:%u.\n", port);
    return exit_code;
}
