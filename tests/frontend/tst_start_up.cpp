// Starting the built program from another directory: it prints where it lives and
// where it was started, then works from its own directory, where boards.txt and
// the sounds lie. The program runs headless and is ended by a signal.
#include <QtTest>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/test_main.h"

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void started_elsewhere_it_works_from_its_own_directory();
};

void TestStartUp::started_elsewhere_it_works_from_its_own_directory()
{
#if !defined(Q_OS_LINUX)
    QSKIP("the working directory of a running process is read from /proc");
#endif
    const QString built =
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../quorbel"))
            .canonicalFilePath();
    QVERIFY2(!built.isEmpty(), "the program is built next to the tests' directory");
    const QString built_dir = QFileInfo(built).absolutePath();
    QVERIFY(QFileInfo::exists(built_dir + QStringLiteral("/boards.txt")));
    QVERIFY(QFileInfo::exists(built_dir + QStringLiteral("/sounds/radarping.wav")));

    // The program runs as a copy with its data files in a directory of the test's
    // own, beside this test program's "server_info.txt": its connection at start
    // reaches no server of the machine.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString program_dir = QFileInfo(home.path()).canonicalFilePath();
    const QString program = program_dir + QStringLiteral("/quorbel");
    QVERIFY(QFile::copy(built, program));
    QVERIFY(QFile::copy(built_dir + QStringLiteral("/boards.txt"),
                        program_dir + QStringLiteral("/boards.txt")));
    QVERIFY(QDir(program_dir).mkdir(QStringLiteral("sounds")));
    for (const QString& sound : QDir(built_dir + QStringLiteral("/sounds")).entryList(QDir::Files))
        QVERIFY(QFile::copy(built_dir + QStringLiteral("/sounds/") + sound,
                            program_dir + QStringLiteral("/sounds/") + sound));
    QVERIFY(QFile::copy(RenderArea::server_info_file_name,
                        program_dir + QStringLiteral("/server_info.txt")));

    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString start_dir = QFileInfo(elsewhere.path()).canonicalFilePath();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(start_dir);
    child.start(program, {});
    QVERIFY(child.waitForStarted());

    QByteArray output;
    const QByteArray application_line = "application directory = " + program_dir.toLocal8Bit() + "\n";
    const QByteArray current_line = "current directory = " + start_dir.toLocal8Bit() + "\n";
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardError()).contains(current_line),
                             30000);
    QVERIFY(output.contains(application_line));
    QVERIFY(output.indexOf(application_line) < output.indexOf(current_line));

    // From here on every data file is opened relative to the program's directory.
    const QString cwd_link = QStringLiteral("/proc/%1/cwd").arg(child.processId());
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(cwd_link).canonicalFilePath(), program_dir, 30000);
    QCOMPARE(child.state(), QProcess::Running);

    child.terminate();
    QVERIFY(child.waitForFinished(30000));
}

QUORBEL_TEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
