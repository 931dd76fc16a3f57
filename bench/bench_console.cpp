// Cost of console lines in the main window's console, shown as the user sees it: a
// busy chat writes thousands of lines in a session, and each line must cost the same
// however many are already there. Each row appends `lines` chat lines to a console
// that already holds `before` lines; compare the cost per line across the rows.
//
// For instance: build/bench/bench_console, or one row alone:
// build/bench/bench_console "chat_lines:1000 after 9000".
#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextEdit>

#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"
#include "tests/engine/game_fixture.h"
#include "tests/frontend/private_stores.h"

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
    Use_private_settings();
    // The boards file is read from the working directory: the source tree's.
    QDir::setCurrent(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(".."));
    window = new MainWindow;
    area = window->GetRenderArea();
    game_fixture::Stay_offline(*area);
    window->resize(1400, 900);
    window->show();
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
    // Once: a second run would find the console longer than the row says.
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
