// Cost of the lobby tables at the size a busy server reaches: a whole players list,
// single "player_add" pushes, a whole sought-games list and single removals, each
// through the dispatcher into the main window's models with their views shown, as
// the event loop would hand them over. The event loop is blocked for all of it, so
// each row should stay well under a second for 10,000 entries.
//
// Run from the build directory (the boards file is found from there), for instance
// bench/bench_lobby_tables, or one row alone: bench/bench_lobby_tables players_list:10000.
#include <QtTest>

#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include "bench/offline_main_window.h"
#include "frontend/renderarea.h"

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

    void Show_tab(QTableView* view, int sorted_column);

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
    QBENCHMARK {
        area->Handle_server_message(QStringLiteral("players_begin::"));
        area->Handle_server_message(list);
        for (const QString& remove : std::as_const(removes))
            area->Handle_server_message(remove);
    }
    QCOMPARE(area->players_model->rowCount(), 0);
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
    QTest::newRow("10000") << 10000;
    QTest::newRow("50000") << 50000;
}

void BenchLobbyTables::single_sought_game_removes()
{
    QFETCH(int, count);
    const QString list = Sought_games_list(count);
    const QStringList removes =
        Removals_from_the_middle(QStringLiteral("sought_game_remove::"), count);
    Show_tab(area->sought_games_view, 5);
    area->Handle_server_message(QStringLiteral("sought_games_begin::"));
    area->Handle_server_message(list);
    QBENCHMARK_ONCE {
        for (const QString& remove : std::as_const(removes))
            area->Handle_server_message(remove);
    }
    QCOMPARE(area->sought_games_model->rowCount(), 0);
}

// The row records without any model: what the client's own bookkeeping costs for
// the removals above, apart from the toolkit's model and view.
void BenchLobbyTables::row_records_alone_data()
{
    single_sought_game_removes_data();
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
