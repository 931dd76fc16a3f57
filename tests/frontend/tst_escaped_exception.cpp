// A standard exception that escapes the event loop: it is reported once with its
// text, the program ends with exit code 0, and the window and the board widget
// are still torn down. The program's run is played in a child process (this test
// started again), since the exception really leaves the event loop there.
#include <QtTest>

#include <QApplication>
#include <QTimer>

#include <stdexcept>

#include "frontend/event_loop.h"
#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"
#include "tests/test_main.h"

namespace {

const char child_variable[] = "TST_ESCAPED_EXCEPTION_CHILD";

int Run_child(int argc, char* argv[])
{
    QApplication app(argc, argv);
    test_main::Own_server_info own_server_info;
    auto* window = new MainWindow;
    QObject::connect(window->GetRenderArea(), &QObject::destroyed,
                     [] { std::printf("board widget torn down\n"); });
    window->show();

    QTimer::singleShot(0, [] { throw std::runtime_error("boom, with a comma"); });
    int reports = 0;
    const int result = Run_event_loop([&](const QString& text) {
        ++reports;
        std::printf("report: %s\n", qPrintable(text));
        window->GetRenderArea()->Log_exception(text);
    });
    delete window;
    std::printf("reports = %d\n", reports);
    std::fflush(stdout);
    return result;
}

}  // namespace

class TestEscapedException : public QObject {
    Q_OBJECT

private slots:
    void escaped_exception_is_reported_once_and_ends_with_0();
    void normal_quit_returns_the_loop_result();
};

void TestEscapedException::escaped_exception_is_reported_once_and_ends_with_0()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(child_variable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(QStringLiteral(QUORBEL_SOURCE_DIR));
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(output, QByteArray("report: boom, with a comma\n"
                                "board widget torn down\n"
                                "reports = 1\n"));
}

void TestEscapedException::normal_quit_returns_the_loop_result()
{
    int reports = 0;
    QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
    QCOMPARE(Run_event_loop([&](const QString&) { ++reports; }), 3);
    QCOMPARE(reports, 0);
}

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsEmpty(child_variable))
        return Run_child(argc, argv);
    QApplication app(argc, argv);
    TestEscapedException test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_escaped_exception.moc"
