// Cost of console lines in the main window's console, shown as the user sees it: a
// busy chat writes thousands of lines in a session, and each line must cost the same
// however many are already there (the console keeps its last 10,000). Each row of
// chat_lines appends `lines` chat lines to a console that already holds `before`
// lines; compare the cost per line across the rows. server_messages times single
// messages of a hostile server, from arrival to the painted window (each must stay
// well under 0.1 s), and panel_repaint a repaint of the board widget with a long
// name in the player panel.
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

    // Appends `count` chat lines; gives the longest time one line took, in ms.
    double Append_chat_lines(int count) const;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chat_lines_data();
    void chat_lines();
    void server_messages_data();
    void server_messages();
    void panel_repaint_data();
    void panel_repaint();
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

double BenchConsole::Append_chat_lines(int count) const
{
    const QString chat = QStringLiteral("chat_message");
    qint64 longest = 0;
    QElapsedTimer line;
    for (int i = 0; i < count; ++i) {
        line.start();
        area->Append_console_message(chat, QStringLiteral("Ann: line %1, well played & <thanks>").arg(i));
        longest = std::max(longest, line.nsecsElapsed());
    }
    return double(longest) / 1e6;
}

void BenchConsole::chat_lines_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("lines");
    QTest::newRow("1000 into an empty console") << 0 << 1000;
    QTest::newRow("1000 after 1000") << 1000 << 1000;
    QTest::newRow("1000 after 9000") << 9000 << 1000;
    QTest::newRow("10000 into an empty console") << 0 << 10000;
    QTest::newRow("100000 into an empty console, the last 10000 kept") << 0 << 100000;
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
    double longest = 0;
    // Once per run of this function, whose setup above gives the console its length.
    QBENCHMARK_ONCE {
        longest = Append_chat_lines(lines);
        // The view lays out and paints what it shows.
        QCoreApplication::processEvents();
    }
    qInfo("%d lines after %d: %.1f us per line, the longest %.1f ms", lines, before,
          double(clock.nsecsElapsed()) / 1e3 / lines, longest);
    // The console keeps at least its last 10,000 lines, at most a thousand more.
    const qsizetype kept = area->console->document()->toPlainText().count(QLatin1Char('\n'))
                           + area->console->document()->toPlainText().count(QChar::LineSeparator);
    QVERIFY(kept >= std::min(before + lines, 10000));
    QVERIFY(kept <= std::min(before + lines, 11000));
}

namespace {

// A game description that seats Ann, the user, against `opponent`.
QString Game_begin(int id, const QString& opponent)
{
    return QStringLiteral("game_begin::%1,0,600,Hex,0,1600,2,Ann,1500,").arg(id) + opponent
           + QStringLiteral(",1500");
}

}  // namespace

void BenchConsole::server_messages_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("chat line of 1,000 characters")
        << QStringLiteral("chat_message::Bob: ") + QStringLiteral("word ").repeated(200);
    QTest::newRow("chat word of 320,000 characters")
        << QStringLiteral("chat_message::Bob: ") + QString(320000, QLatin1Char('x'));
    QTest::newRow("game_begin, opponent of 3 characters") << Game_begin(1, QStringLiteral("Bob"));
    QTest::newRow("game_begin, opponent of 2,000,000 characters")
        << Game_begin(2, QString(2000000, QLatin1Char('W')));
    QTest::newRow("game_begin, opponent named with a bidi override")
        << Game_begin(3, QStringLiteral("\u202Eevil"));
}

void BenchConsole::server_messages()
{
    QFETCH(QString, message);
    area->console->clear();
    area->player_name = QStringLiteral("Ann");
    area->logged_in = true;
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    QBENCHMARK_ONCE {
        area->Handle_server_message(message);
        area->repaint();
        QCoreApplication::processEvents();
    }
    qInfo("%s: %.2f ms", QTest::currentDataTag(), double(clock.nsecsElapsed()) / 1e6);
    area->logged_in = false;
    QVERIFY(!area->console->document()->toPlainText().isEmpty());
}

void BenchConsole::panel_repaint_data()
{
    QTest::addColumn<int>("name_length");
    QTest::newRow("names of 3 characters") << 3;
    QTest::newRow("a name of 400 characters") << 400;
    QTest::newRow("a name of 2,000,000 characters") << 2000000;
}

void BenchConsole::panel_repaint()
{
    QFETCH(int, name_length);
    area->player_name = QStringLiteral("Ann");
    area->logged_in = true;
    // A game of its own each row: the game being played is not begun again.
    area->Handle_server_message(Game_begin(name_length, QString(name_length, QLatin1Char('W'))));
    QCoreApplication::processEvents();
    constexpr int repaints = 50;
    QElapsedTimer clock;
    clock.start();
    QBENCHMARK_ONCE {
        for (int i = 0; i < repaints; ++i)
            area->repaint();
    }
    qInfo("%s: %.2f ms per repaint", QTest::currentDataTag(),
          double(clock.nsecsElapsed()) / 1e6 / repaints);
    area->logged_in = false;
    QCOMPARE(area->player_names[1].size(), name_length);
}

QTEST_MAIN(BenchConsole)
#include "bench_console.moc"
