// A burst of chat lines from the server, all sent in one go, as the main window
// (shown offscreen) reads it from a loopback socket: the longest time the event
// loop was held up in one piece while the burst was handled, and the time the whole
// burst took. The reading goes in slices, so the longest block should stay well
// under a tenth of a second however long the burst is.
//
// Run from the build directory (the boards file is found from there), for instance
// bench/bench_bursts, or one row alone: bench/bench_bursts chat_burst:10000.
#include <QtTest>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextEdit>
#include <QTimer>

#include <limits>

#include "bench/offline_main_window.h"
#include "frontend/renderarea.h"
#include "protocol/frame.h"

class BenchBursts : public QObject {
    Q_OBJECT

private:
    MainWindow* window = nullptr;
    RenderArea* area = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chat_burst_data();
    void chat_burst();
};

void BenchBursts::initTestCase()
{
    Q_INIT_RESOURCE(quorbel);
    window = offline_main_window::Open();
    area = window->GetRenderArea();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The new connection's login dialog is closed unanswered.
    area->run_login_dialog = [](QDialog*) { return int(QDialog::Rejected); };
}

void BenchBursts::cleanupTestCase()
{
    delete window;
    window = nullptr;
}

void BenchBursts::chat_burst_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<qint64>("slice_ms");
    QTest::newRow("10000") << 10000 << area->read_slice_ms;
    QTest::newRow("100000") << 100000 << area->read_slice_ms;
    // For comparison: the whole burst as one slice, as if nothing were sliced.
    QTest::newRow("10000 in one slice") << 10000 << std::numeric_limits<qint64>::max();
}

void BenchBursts::chat_burst()
{
    QFETCH(int, lines);
    QFETCH(qint64, slice_ms);
    game_fixture::FrameCollector server;
    QVERIFY(server.Attach(*area));
    area->read_slice_ms = slice_ms;
    area->console->clear();

    QByteArray burst;
    for (int i = 0; i < lines; ++i)
        burst += protocol::Encode_frame(
            QStringLiteral("chat_message::Bob: line %1 of the burst, as long as a chat line is").arg(i));
    burst += protocol::Encode_frame(QStringLiteral("message::done"));

    QEventLoop loop;
    area->report_information = [&loop](QWidget*, const QString&, const QString&) { loop.quit(); };
    // A timer due at every pass of the event loop: the gaps between its ticks are
    // the times the loop was held up.
    QElapsedTimer clock;
    qint64 last_tick = 0;
    qint64 longest_block = 0;
    QTimer tick;
    tick.setInterval(0);
    connect(&tick, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        longest_block = qMax(longest_block, now - last_tick);
        last_tick = now;
    });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    clock.start();
    tick.start();
    limit.start(600 * 1000);
    server.Send_bytes(burst);
    loop.exec();
    const qint64 whole = clock.elapsed();
    tick.stop();
    QVERIFY2(limit.isActive(), "the burst was not handled within ten minutes");
    qInfo("%d chat lines: longest block of the event loop %lld ms, whole burst %lld ms", lines,
          longest_block, whole);
    area->Disconnect_from_server();
}

QTEST_MAIN(BenchBursts)
#include "bench_bursts.moc"
