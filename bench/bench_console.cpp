// Cost of console lines in the main window's console, shown as the user sees it: a
// busy chat writes thousands of lines in a session, and each line must cost the same
// however many are already there. Each row appends `lines` chat lines to a console
// that already holds `before` lines; compare the cost per line across the rows.
//
// Run from the build directory (the boards file is found from there), for instance
// bench/bench_console, or one row alone: bench/bench_console "chat_lines:1000 after 9000".
#include <QtTest>

#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextEdit>

#include "bench/offline_main_window.h"
#include "frontend/renderarea.h"

class BenchConsole : public QObject {
    Q_OBJECT

private:
    MainWindow* window = nullptr;
    RenderArea* area = nullptr;

    void Append_chat_lines(int count) const;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chat_lines_data();
    void chat_lines();
};

void BenchConsole::initTestCase()
{
    Q_INIT_RESOURCE(quorbel);
    window = offline_main_window::Open();
    area = window->GetRenderArea();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void BenchConsole::cleanupTestCase()
{
    delete window;
    window = nullptr;
}

void BenchConsole::Append_chat_lines(int count) const
{
    const QString chat = QStringLiteral("chat_message");
    for (int i = 0; i < count; ++i)
        area->Append_console_message(chat, QStringLiteral("Ann: line %1, well played & <thanks>").arg(i));
}

void BenchConsole::chat_lines_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("lines");
    QTest::newRow("1000 into an empty console") << 0 << 1000;
    QTest::newRow("1000 after 1000") << 1000 << 1000;
    QTest::newRow("1000 after 9000") << 9000 << 1000;
    QTest::newRow("10000 into an empty console") << 0 << 10000;
}

void BenchConsole::chat_lines()
{
    QFETCH(int, before);
    QFETCH(int, lines);
    area->console->clear();
    Append_chat_lines(before);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    // Once per run of this function, whose setup above gives the console its length.
    QBENCHMARK_ONCE {
        Append_chat_lines(lines);
        // The view lays out and paints what it shows.
        QCoreApplication::processEvents();
    }
    qInfo("%d lines after %d: %.1f us per line", lines, before,
          double(clock.nsecsElapsed()) / 1e3 / lines);
    QCOMPARE(area->console->document()->toPlainText().count(QLatin1Char('\n')) +
                 area->console->document()->toPlainText().count(QChar::LineSeparator),
             before + lines);
}

QTEST_MAIN(BenchConsole)
#include "bench_console.moc"
