// The client error report: its exact text while playing (the game part with the
// description and the selected player again) and in every other state, dropped
// while not connected; and exactly one report per exception that escapes the
// event loop, played in a child process (this test started again) that talks to
// a loopback server of the parent.
#include <QtTest>

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

#include "frontend/event_loop.h"
#include "frontend/mainwindow.h"
#include "protocol/frame.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"

namespace {

// Environment variable that carries the parent's server port to the child; when it is set and
// non-empty, main runs Run_child instead of the tests.
const char child_variable[] = "TST_ERROR_REPORT_CHILD_PORT";
// Prefix every expected report starts with; the time text follows it, up to ",player=".
const QString report_start = QStringLiteral("client_error::platform=ios,time=");

// The program's run, as the entry point has it, with the board widget connected
// to the parent's server: an exception escapes the event loop once.
int Run_child(int argc, char* argv[])
{
    QApplication app(argc, argv);
    test_main::Own_server_info own_server_info;
    QHash<QString, QString> passwords;
    Use_private_stores(&passwords);
    lobby_fixture::Boxes boxes;
    auto* window = new MainWindow;
    RenderArea* area = window->GetRenderArea();
    boxes.Catch(*area);
    // A socket is created only when the render area has none; the abort then drops any earlier
    // connection before the loopback connect.
    if (!area->socket)
        area->socket = new QTcpSocket(area);
    area->socket->abort();
    area->server_host = QStringLiteral("127.0.0.1");
    // The port is read back from the variable the parent set; an unparsable value reads as 0, and
    // the connect then fails.
    area->server_port = qEnvironmentVariableIntValue(child_variable);
    area->socket->connectToHost(area->server_host, quint16(area->server_port));
    // Exit code 2 means no connection within five seconds, which the parent's exit-code check
    // turns into a failure.
    if (!area->socket->waitForConnected(5000))
        return 2;
    // Connected is set by hand so that Log_exception sends the report instead of dropping it, and
    // player 7 shows up as "player=7" in the report.
    area->connected = true;
    area->selected_player_id = 7;

    // With a zero delay the timer fires on the loop's first pass, and its exception escapes the
    // event loop exactly once; the comma in the text must come through unescaped.
    QTimer::singleShot(0, [] { throw std::runtime_error("boom, with a comma"); });
    int reports = 0;
    // The callback runs once per escaped exception, and the count becomes the "reports = N" line
    // the parent checks. The board is looked up again on each call.
    const int result = Run_event_loop([&](const QString& text) {
        ++reports;
        if (RenderArea* board = window->GetRenderArea())
            board->Log_exception(text);
    });
    delete window;
    Release_private_stores();
    // Flushed before returning so the parent's readAllStandardOutput sees the line.
    std::printf("reports = %d\n", reports);
    std::fflush(stdout);
    return result;
}

// The client error reports among the messages a socket received until it closed.
QStringList Reports_received(QTcpSocket* peer)
{
    QByteArray data;
    // Reads until no data comes for two seconds or 100 reads have passed; the final readAll takes
    // whatever is still buffered.
    for (int i = 0; i < 100 && peer->waitForReadyRead(2000); ++i)
        data += peer->readAll();
    data += peer->readAll();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QStringList reports;
    // pending and message carry Read_frame's state between calls; the loop stops at the first
    // result that is not Complete, so a trailing partial frame is left out.
    qint64 pending = 0;
    QString message;
    while (protocol::Read_frame(&buffer, &pending, &message) == protocol::Frame_result::Complete)
        if (message.startsWith(QStringLiteral("client_error::")))
            reports << message;
    return reports;
}

// The report's time part, checked against the clock, and the rest after it.
bool Split_report(const QString& report, QString* after_time)
{
    if (!report.startsWith(report_start))
        return false;
    // For "client_error::platform=ios,time=T,player=7,game=none,…", time is T and after_time
    // starts at ",player=7".
    const int end = int(report.indexOf(QStringLiteral(",player=")));
    if (end < 0)
        return false;
    const QString time = report.mid(report_start.size(), end - report_start.size());
    const QDateTime stamp = QDateTime::fromString(time, Qt::TextDate);
    // The time must read back to exactly the same text in TextDate form and lie within 120 seconds
    // of now, in either direction.
    if (!stamp.isValid() || stamp.toString(Qt::TextDate) != time
        || qAbs(stamp.secsTo(QDateTime::currentDateTime())) > 120)
        return false;
    *after_time = report.mid(end);
    return true;
}

}  // namespace

class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    // rest is the expected text from ",player=" on; only GAME_PLAYING adds the game id, the
    // description and the player again, and every other state gives "game=none".
    void the_report_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<QString>("rest");
        const QString description = "12,0,300,Hex,2,1400,2,Ann,1500,Bob,1600";
        QTest::newRow("while playing: the game, its description and the player again")
            << int(GAME_PLAYING) << true
            << ",player=7,game=12," + description + ",7,exception=bad, thing:: here";
        QTest::newRow("while observing: no game")
            << int(GAME_OBSERVING) << true << ",player=7,game=none,exception=bad, thing:: here";
        QTest::newRow("while reviewing: no game")
            << int(GAME_REVIEWING) << true << ",player=7,game=none,exception=bad, thing:: here";
        QTest::newRow("with no game") << int(GAME_NONE) << true
                                      << ",player=7,game=none,exception=bad, thing:: here";
        QTest::newRow("connected but not logged in, after a game")
            << int(GAME_FINISHED) << false << ",player=7,game=none,exception=bad, thing:: here";
    }
    void the_report()
    {
        QFETCH(int, state);
        QFETCH(bool, logged_in);
        QFETCH(QString, rest);
        lobby_fixture::Online_widget online;
        QVERIFY(online.Connect());
        if (logged_in)
            lobby_fixture::Log_in_as_ann(*online.area);
        // The state, id and description are set directly after the login, so every row reports the
        // same game fields.
        online.area->game_state = state;
        online.area->game_id = 12;
        online.area->game_description = "12,0,300,Hex,2,1400,2,Ann,1500,Bob,1600";
        online.area->selected_player_id = 7;
        online.area->Log_exception("bad, thing:: here");
        const QStringList sent = online.Sent();
        QCOMPARE(sent.size(), 1);
        QString after_time;
        QVERIFY2(Split_report(sent[0], &after_time), qPrintable(sent[0]));
        QCOMPARE(after_time, rest);
        online.area->game_state = GAME_NONE;
    }

    void no_report_while_not_connected()
    {
        lobby_fixture::Online_widget online;
        QVERIFY(online.Connect());
        // Connected is cleared only around the one call and restored afterwards, so only
        // Log_exception sees the disconnected widget.
        online.area->connected = false;
        online.area->Log_exception("lost");
        online.area->connected = true;
        QCOMPARE(online.Sent(), QStringList());
    }

    void exactly_one_report_per_escaped_exception()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is handed to the child through the
        // environment.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(child_variable), QString::number(server.serverPort()));
        // The offscreen platform lets the child's window run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(QStringLiteral(QUORBEL_SOURCE_DIR));
        // The same test binary is started again with no arguments; the environment variable sends
        // its main into Run_child.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(10000));
        // The connection is taken before waiting for the child to exit, and its received data
        // stays readable afterwards.
        QVERIFY(server.waitForNewConnection(30000));
        QTcpSocket* peer = server.nextPendingConnection();
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(child.readAllStandardOutput().contains("reports = 1\n"));

        const QStringList reports = Reports_received(peer);
        QCOMPARE(reports.size(), 1);
        QString after_time;
        QVERIFY2(Split_report(reports[0], &after_time), qPrintable(reports[0]));
        // The child never sets a game, so the report says "game=none", and the exception text
        // keeps its comma.
        QCOMPARE(after_time, QString(",player=7,game=none,exception=boom, with a comma"));
    }
};

int main(int argc, char* argv[])
{
    // The child branch returns before any tests are run.
    if (!qEnvironmentVariableIsEmpty(child_variable))
        return Run_child(argc, argv);
    QApplication app(argc, argv);
    test_main::Own_server_info own_server_info;
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_report.moc"
