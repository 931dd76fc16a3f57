// Command-line parsing for quorbel-server.
#include "server_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace {

bool Read_seconds(const QCommandLineParser& parser, const QString& name, double minimum,
                  double* value, QString* error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const double seconds = parser.value(name).toDouble(&ok);
    if (!ok || seconds < minimum || seconds > 86400) {
        *error = QStringLiteral("--%1 needs a number of seconds from %2 to 86400").arg(name).arg(minimum);
        return false;
    }
    *value = seconds;
    return true;
}

// Same pattern as `Read_seconds`, for whole numbers of at least 1. A value too big for an int
// makes `toInt` fail, so it is refused like any unreadable text. For example, "--max-moves 0" is
// refused and "--max-moves 7" sets 7.
bool Read_count(const QCommandLineParser& parser, const QString& name, int* value, QString* error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int count = parser.value(name).toInt(&ok);
    if (!ok || count < 1) {
        *error = QStringLiteral("--%1 needs a positive number").arg(name);
        return false;
    }
    *value = count;
    return true;
}

}  // namespace

// Writes only the fields whose option was given, so the caller's defaults fill the rest. On
// failure it returns false with the reason in `error`. After printing help it returns false with
// `error` empty, which lets the caller tell "exit quietly" from "exit with a message". Checks run
// in order and the first failure stops them, so fields checked earlier may already have been
// written.
bool Parse_server_options(const QStringList& arguments, Server_options* options, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The quorbel game server."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Address to accept connections on (default 127.0.0.1)."), QStringLiteral("ADDRESS")},
        {QStringLiteral("port"), QStringLiteral("TCP port (default 1127; 0 takes a free port)."), QStringLiteral("N")},
        {QStringLiteral("database"), QStringLiteral("SQLite database file (default quorbel-server.db)."), QStringLiteral("FILE")},
        {QStringLiteral("boards"), QStringLiteral("Boards file (default: boards.txt next to the executable)."), QStringLiteral("FILE")},
        {QStringLiteral("referee"), QStringLiteral("The referee that replays finished games (default: quorbel-referee next to the executable)."), QStringLiteral("FILE")},
        {QStringLiteral("referee-time-limit"), QStringLiteral("Test only: seconds a replay may take (default 10)."), QStringLiteral("SECONDS")},
        {QStringLiteral("probe-interval"), QStringLiteral("Seconds between keep-alive probes (default 60)."), QStringLiteral("SECONDS")},
        {QStringLiteral("inactivity-limit"), QStringLiteral("Seconds of silence before a session is closed (default 600)."), QStringLiteral("SECONDS")},
        {QStringLiteral("clock-grace"), QStringLiteral("Seconds past a time limit before the server ends the turn (default 10)."), QStringLiteral("SECONDS")},
        {QStringLiteral("max-connections"), QStringLiteral("Connections held at once (default 4000)."), QStringLiteral("N")},
        {QStringLiteral("proxy-from"), QStringLiteral("Address of a tunnel (stunnel \"protocol = proxy\", HAProxy \"send-proxy\") whose connections begin with a PROXY protocol v1 header naming the client; connection caps and login throttles then count the client's address. A connection from it without a valid header is closed. Repeat the option or give a comma-separated list."), QStringLiteral("ADDRESS")},
        {QStringLiteral("max-buffered-output"), QStringLiteral("Megabytes of output all sessions together may hold for clients that do not read (default 256)."), QStringLiteral("MEGABYTES")},
        {QStringLiteral("frame-time-limit"), QStringLiteral("Test only: seconds from a frame's first byte to its last (default 30)."), QStringLiteral("SECONDS")},
        {QStringLiteral("hash-iterations"), QStringLiteral("PBKDF2 iterations for new passwords (default 100000; lower only for tests)."), QStringLiteral("N")},
        {QStringLiteral("clock-second-ms"), QStringLiteral("Test only: milliseconds per clock second (default 1000)."), QStringLiteral("MS")},
        {QStringLiteral("lobby-wait"), QStringLiteral("Test only: seconds a lobby push may wait to share a write (default 0.045)."), QStringLiteral("SECONDS")},
        {QStringLiteral("max-moves"), QStringLiteral("Test only: moves after which a game ends (default 20000)."), QStringLiteral("N")},
        {QStringLiteral("store-retry-interval"), QStringLiteral("Test only: seconds between tries to store a game the database refused (default 30)."), QStringLiteral("SECONDS")},
        {QStringLiteral("move-rate"), QStringLiteral("Test only: moves a session may send each second after its burst (default 5)."), QStringLiteral("N")},
    });
    // `parse` rather than `process`, so an unknown option or a missing value comes back as error
    // text instead of ending the program inside the parser.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Help is printed here to stdout. Clearing `error` marks this false return as help rather than
    // a failure.
    if (parser.isSet(QStringLiteral("help"))) {
        fputs(qPrintable(parser.helpText()), stdout);
        error->clear();
        return false;
    }
    // No positional arguments are accepted; the first stray one is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    if (parser.isSet(QStringLiteral("listen"))) {
        // `setAddress` takes only a literal IPv4 or IPv6 address, so a host name such as
        // "localhost" is refused.
        QHostAddress address;
        if (!address.setAddress(parser.value(QStringLiteral("listen")))) {
            *error = QStringLiteral("--listen needs an IP address");
            return false;
        }
        options->listen_address = address;
    }
    for (const QString& value : parser.values(QStringLiteral("proxy-from")))
        for (const QString& text : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QHostAddress address;
            if (!address.setAddress(text.trimmed())) {
                *error = QStringLiteral("--proxy-from needs IP addresses");
                return false;
            }
            options->proxy_from << address;
        }
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        // `toUInt` refuses a negative number. Port 0 passes and, as the help text says, takes a
        // free port.
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        if (!ok || port > 65535) {
            *error = QStringLiteral("--port needs a number from 0 to 65535");
            return false;
        }
        options->port = quint16(port);
    }
    if (parser.isSet(QStringLiteral("database")))
        options->database_file = parser.value(QStringLiteral("database"));
    // When not given, the boards file and the referee are looked for next to the executable, not
    // in the working directory, so `QCoreApplication` must already exist when this runs.
    options->boards_file = parser.isSet(QStringLiteral("boards"))
        ? parser.value(QStringLiteral("boards"))
        : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("boards.txt"));
    options->referee_program = parser.isSet(QStringLiteral("referee"))
        ? parser.value(QStringLiteral("referee"))
        : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quorbel-referee"));
    // Chained with `||`, so the first bad option stops the rest and leaves its message in `error`.
    // Clock grace alone may be 0. The clock second in milliseconds goes through the same check, so
    // it is held to 0.001 up to 86400.
    if (!Read_seconds(parser, QStringLiteral("referee-time-limit"), 0.01, &options->referee_time_limit_seconds, error)
        || !Read_seconds(parser, QStringLiteral("probe-interval"), 0.01, &options->probe_interval_seconds, error)
        || !Read_seconds(parser, QStringLiteral("inactivity-limit"), 0.01, &options->inactivity_limit_seconds, error)
        || !Read_seconds(parser, QStringLiteral("clock-grace"), 0, &options->clock_grace_seconds, error)
        || !Read_seconds(parser, QStringLiteral("clock-second-ms"), 0.001, &options->clock_second_ms, error)
        || !Read_seconds(parser, QStringLiteral("frame-time-limit"), 0.01, &options->frame_time_limit_seconds, error)
        || !Read_seconds(parser, QStringLiteral("lobby-wait"), 0.001, &options->lobby_wait_seconds, error)
        || !Read_seconds(parser, QStringLiteral("store-retry-interval"), 0.01, &options->store_retry_seconds, error)
        || !Read_count(parser, QStringLiteral("max-connections"), &options->max_connections, error)
        || !Read_count(parser, QStringLiteral("max-buffered-output"), &options->max_buffered_output_megabytes, error)
        || !Read_count(parser, QStringLiteral("max-moves"), &options->max_moves, error))
        return false;
    // A rate, so fractions pass: "--move-rate 2.5" allows two and a half moves a second after the
    // burst. The upper end is one million.
    if (parser.isSet(QStringLiteral("move-rate"))) {
        bool ok = false;
        const double rate = parser.value(QStringLiteral("move-rate")).toDouble(&ok);
        if (!ok || rate < 1 || rate > 1e6) {
            *error = QStringLiteral("--move-rate needs a number of moves from 1 to 1000000");
            return false;
        }
        options->move_rate = rate;
    }
    // Any positive int is taken with no upper end. Small counts are meant for tests only and apply
    // to new passwords.
    if (parser.isSet(QStringLiteral("hash-iterations"))) {
        bool ok = false;
        const int iterations = parser.value(QStringLiteral("hash-iterations")).toInt(&ok);
        if (!ok || iterations < 1) {
            *error = QStringLiteral("--hash-iterations needs a positive number");
            return false;
        }
        options->hash_iterations = iterations;
    }
    // Reached only when every option given passed its check.
    return true;
}
