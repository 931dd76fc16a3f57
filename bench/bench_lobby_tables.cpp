// Cost of the lobby tables at the size a busy server reaches: a whole players list,
// single "player_add" pushes, a whole sought-games list and single removals, each
// through the dispatcher into the main window's models with their views shown. The
// lists and adds are handed over as one message each; the removals come as the
// program gets them, pushed by a server in one burst and read from the socket in
// slices. Each row should stay well under a second for 10,000 entries, and 50,000
// removals within a second.
//
// Run from the build directory (the boards file is found from there), for instance
// bench/bench_lobby_tables, or one row alone: bench/bench_lobby_tables players_list:10000.
#include <QtTest>

#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include <QEventLoop>
#include <QTimer>

#include "bench/offline_main_window.h"
#include "frontend/renderarea.h"
#include "protocol/frame.h"

namespace {

QString Player_text(int key)
{
    // Names in an order that no sort keeps, so a sorted view has work to do.
    return QStringLiteral("%1,%2,P%3,%4,yes").arg(key).arg(1000 + key).arg((key * 7919) % 100003)
        .arg(1200 + key % 900);
}

QString Players_list(int count)
{
    QStringList entries;
    entries.reserve(count);
    for (int key = 1; key <= count; ++key)
        entries << QString::number(key) + QLatin1Char('=') + Player_text(key);
    return QStringLiteral("players::") + entries.join(QLatin1Char(':'));
}

QString Sought_games_list(int count)
{
    QStringList entries;
    entries.reserve(count);
    for (int id = 1; id <= count; ++id)
        entries << QStringLiteral("%1=%2,Hex,0,1400,2,%3,%3,P%3,1500")
                       .arg(id).arg(60 * (1 + id % 30)).arg(1000 + id);
    return QStringLiteral("sought_games::") + entries.join(QLatin1Char(':'));
}

// One removal message per entry, from the middle outwards: every removal moves the
// rows below it.
QStringList Removals_from_the_middle(const QString& command, int count)
{
    QStringList removes;
    removes.reserve(count);
    for (int i = 0; i < count; ++i)
        removes << command + QString::number(1 + (count / 2 + i) % count);
    return removes;
}

}  // namespace

class BenchLobbyTables : public QObject {
    Q_OBJECT

private:
    MainWindow* window = nullptr;
    RenderArea* area = nullptr;
    game_fixture::FrameCollector server;

    void Show_tab(QTableView* view, int sorted_column);
    qint64 Pushed_removals_ms(const QStringList& removes);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void players_list_data();
    void players_list();
    void single_player_adds_data();
    void single_player_adds();
    void single_player_removes_data();
    void single_player_removes();
    void sought_games_list_data();
    void sought_games_list();
    void single_sought_game_removes_data();
    void single_sought_game_removes();
    void row_records_alone_data();
    void row_records_alone();
    void emptying_a_sorted_players_list_data();
    void emptying_a_sorted_players_list();
};

void BenchLobbyTables::initTestCase()
{
    Q_INIT_RESOURCE(quorbel);
    window = offline_main_window::Open();
    area = window->GetRenderArea();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The new connection's login dialog is closed unanswered.
    area->run_login_dialog = [](QDialog*) { return int(QDialog::Rejected); };
}

void BenchLobbyTables::cleanupTestCase()
{
    delete window;
    window = nullptr;
}

// The table in front, empty, and sorted by a column as a user may have left it.
void BenchLobbyTables::Show_tab(QTableView* view, int sorted_column)
{
    area->Empty_sought_games_table();
    area->Empty_players_table();
    area->lists_tab_widget->setCurrentWidget(view);
    view->sortByColumn(sorted_column, Qt::AscendingOrder);
    QCoreApplication::processEvents();
}

// The time from a server's burst of removals to the client's having handled its
// last message, read as the program reads it; -1 past ten minutes. The server
// stays attached: the caller looks at the tables, then disconnects.
qint64 BenchLobbyTables::Pushed_removals_ms(const QStringList& removes)
{
    if (!server.Attach(*area))
        return -1;
    QByteArray burst;
    for (const QString& remove : removes)
        burst += protocol::Encode_frame(remove);
    burst += protocol::Encode_frame(QStringLiteral("message::done"));
    QEventLoop loop;
    area->report_information = [&loop](QWidget*, const QString&, const QString&) { loop.quit(); };
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    limit.start(600 * 1000);
    server.Send_bytes(burst);
    loop.exec();
    const qint64 whole = clock.elapsed();
    return limit.isActive() ? whole : -1;
}

void BenchLobbyTables::players_list_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("2000") << 2000;
    QTest::newRow("10000") << 10000;
}

void BenchLobbyTables::players_list()
{
    QFETCH(int, count);
    const QString list = Players_list(count);
    Show_tab(area->players_view, 0);
    QBENCHMARK {
        area->Handle_server_message(QStringLiteral("players_begin::"));
        area->Handle_server_message(list);
    }
    QCOMPARE(area->players_model->rowCount(), count);
    QCOMPARE(area->player_rows.size(), count);
}

void BenchLobbyTables::single_player_adds_data()
{
    players_list_data();
}

void BenchLobbyTables::single_player_adds()
{
    QFETCH(int, count);
    QStringList adds;
    for (int key = 1; key <= count; ++key)
        adds << QStringLiteral("player_add::") + Player_text(key);
    Show_tab(area->players_view, 0);
    QBENCHMARK {
        area->Handle_server_message(QStringLiteral("players_begin::"));
        for (const QString& add : std::as_const(adds))
            area->Handle_server_message(add);
    }
    QCOMPARE(area->players_model->rowCount(), count);
}

void BenchLobbyTables::single_player_removes_data()
{
    players_list_data();
    QTest::newRow("20000") << 20000;
    QTest::newRow("50000") << 50000;
}

void BenchLobbyTables::single_player_removes()
{
    QFETCH(int, count);
    const QString list = Players_list(count);
    const QStringList removes = Removals_from_the_middle(QStringLiteral("player_remove::"), count);
    Show_tab(area->players_view, 1);
    area->Handle_server_message(QStringLiteral("players_begin::"));
    area->Handle_server_message(list);
    const qint64 ms = Pushed_removals_ms(removes);
    QCOMPARE(area->players_model->rowCount(), 0);
    area->Disconnect_from_server();
    QVERIFY(ms >= 0);
    QTest::setBenchmarkResult(qreal(ms), QTest::WalltimeMilliseconds);
}

void BenchLobbyTables::sought_games_list_data()
{
    players_list_data();
}

void BenchLobbyTables::sought_games_list()
{
    QFETCH(int, count);
    const QString list = Sought_games_list(count);
    Show_tab(area->sought_games_view, 5);
    QBENCHMARK {
        area->Handle_server_message(QStringLiteral("sought_games_begin::"));
        area->Handle_server_message(list);
    }
    QCOMPARE(area->sought_games_model->rowCount(), count);
}

void BenchLobbyTables::single_sought_game_removes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sorted_full");
    QTest::newRow("10000") << 10000 << false;
    QTest::newRow("50000") << 50000 << false;
    // The user sorts the full table first: the removals fall on rows all over it.
    QTest::newRow("50000 sorted by the user") << 50000 << true;
}

void BenchLobbyTables::single_sought_game_removes()
{
    QFETCH(int, count);
    QFETCH(bool, sorted_full);
    const QString list = Sought_games_list(count);
    const QStringList removes =
        Removals_from_the_middle(QStringLiteral("sought_game_remove::"), count);
    Show_tab(area->sought_games_view, 5);
    area->Handle_server_message(QStringLiteral("sought_games_begin::"));
    area->Handle_server_message(list);
    if (sorted_full)
        area->sought_games_view->sortByColumn(0, Qt::DescendingOrder);
    const qint64 ms = Pushed_removals_ms(removes);
    QCOMPARE(area->sought_games_model->rowCount(), 0);
    area->Disconnect_from_server();
    QVERIFY(ms >= 0);
    QTest::setBenchmarkResult(qreal(ms), QTest::WalltimeMilliseconds);
}

// The row records without any model: what the client's own bookkeeping costs for
// the removals above, apart from the toolkit's model and view.
void BenchLobbyTables::row_records_alone_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("10000") << 10000;
    QTest::newRow("50000") << 50000;
}

void BenchLobbyTables::row_records_alone()
{
    QFETCH(int, count);
    Lobby_rows rows;
    for (int id = 1; id <= count; ++id)
        rows.Append(id);
    QBENCHMARK_ONCE {
        for (int i = 0; i < count; ++i)
            rows.Take(1 + (count / 2 + i) % count);
    }
    QVERIFY(rows.isEmpty());
}

void BenchLobbyTables::emptying_a_sorted_players_list_data()
{
    players_list_data();
}

void BenchLobbyTables::emptying_a_sorted_players_list()
{
    QFETCH(int, count);
    const QString list = Players_list(count);
    Show_tab(area->players_view, 0);
    area->Handle_server_message(list);
    // The user sorts the full table, then a new list begins.
    area->players_view->sortByColumn(1, Qt::DescendingOrder);
    QBENCHMARK_ONCE {
        area->Handle_server_message(QStringLiteral("players_begin::"));
    }
    QCOMPARE(area->players_model->rowCount(), 0);
}

QTEST_MAIN(BenchLobbyTables)
#include "bench_lobby_tables.moc"
