// The diagnostic handler's lines on the standard error stream. Each case runs in
// a child process (this program started again with a case name), so that the
// exact bytes written and the abort after a fatal message can be observed.
#include <QtTest>

#include <sys/resource.h>

#include "frontend/message_handler.h"

namespace {

// Name of the environment variable that tells a started copy of this program which case to run; a
// non-empty value switches main into the child path.
const char child_variable[] = "TST_MESSAGE_HANDLER_CHILD";

// In the child: write one message of the given type and return normally.
int Run_child(const QByteArray& request)
{
    // A fatal case aborts on purpose; it leaves no core file behind.
    const rlimit no_core = {0, 0};
    // Sets both the soft and the hard core limit to zero; the return value is ignored, so the case
    // runs even if the limit cannot be set.
    setrlimit(RLIMIT_CORE, &no_core);

    if (request == "installed") {
        // Installing the handler routes the toolkit's own qWarning and qDebug through it; qWarning
        // takes a printf format, so the doubled percent sign arrives as one.
        qInstallMessageHandler(debug_message_output);
        qWarning("through the toolkit, 100%% sure");
        qDebug() << "and a debug line";
        return 0;
    }
    // Any other request is read as a number and passed on as the message type; a request that is
    // not a number gives 0, the debug type.
    const int type = request.toInt();
    const QMessageLogContext context;
    debug_message_output(static_cast<QtMsgType>(type), context,
                         QStringLiteral("text with %s, %d and \u00e9 in it"));
    return 0;
}

struct ChildResult {
    QByteArray error_output;
    QProcess::ExitStatus status;
    int code;
};

ChildResult Run_in_child(const QByteArray& request)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(child_variable), QString::fromLatin1(request));
    // A UTF-8 locale makes the é come out as the two bytes the expected lines hold.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    child.setProcessEnvironment(environment);
    // The child is the same executable with no arguments; only the environment tells it what to
    // do.
    child.start(QCoreApplication::applicationFilePath(), {});
    // Waits up to 30 seconds, then reads whatever was written to the error stream.
    child.waitForFinished(30000);
    return {child.readAllStandardError(), child.exitStatus(), child.exitCode()};
}

}  // namespace

class TestMessageHandler : public QObject {
    Q_OBJECT

private slots:
    void each_type_writes_its_line_data();
    void each_type_writes_its_line();
    void fatal_message_writes_its_line_then_aborts();
    void installed_handler_receives_the_toolkit_messages();
};

void TestMessageHandler::each_type_writes_its_line_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("line");
    // Each printing type writes its prefix, the text unchanged and one line break.
    const QByteArray text = "text with %s, %d and \xc3\xa9 in it\n";
    QTest::newRow("type 0 is a debug line") << QByteArray("0") << "Debug: " + text;
    QTest::newRow("type 1 is a warning line") << QByteArray("1") << "Warning: " + text;
    QTest::newRow("type 2 is a critical line") << QByteArray("2") << "Critical: " + text;
    // Type 4, the info type, and the out-of-range 9 both produce no output.
    QTest::newRow("type 4 writes nothing") << QByteArray("4") << QByteArray();
    QTest::newRow("type 9 writes nothing") << QByteArray("9") << QByteArray();
}

void TestMessageHandler::each_type_writes_its_line()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, line);
    const ChildResult result = Run_in_child(type);
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.error_output, line);
}

void TestMessageHandler::fatal_message_writes_its_line_then_aborts()
{
    const ChildResult result = Run_in_child("3");
    // CrashExit is how QProcess reports the abort that follows the fatal line.
    QCOMPARE(result.status, QProcess::CrashExit);
    QCOMPARE(result.error_output, QByteArray("Fatal: text with %s, %d and \xc3\xa9 in it\n"));
}

void TestMessageHandler::installed_handler_receives_the_toolkit_messages()
{
    const ChildResult result = Run_in_child("installed");
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.error_output,
             QByteArray("Warning: through the toolkit, 100% sure\nDebug: and a debug line\n"));
}

int main(int argc, char* argv[])
{
    // Checked before any application object exists; a non-empty value runs the child case and
    // returns without starting the test run.
    const QByteArray request = qgetenv(child_variable);
    if (!request.isEmpty())
        return Run_child(request);
    QCoreApplication app(argc, argv);
    TestMessageHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_message_handler.moc"
