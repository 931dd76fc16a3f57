// A burst of lobby pushes read in one slice, through the shown main window: the
// removals reach the table's view in one change, the rows left are the right ones
// (also in a table the user sorted), the row records name them, and the user's
// selection and scroll position stay.
#include <QtTest>

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>

#include <limits>

#include "protocol/frame.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"

namespace {

constexpr int listed = 300;

// A name that no sort keeps in key order.
QString Name(int key, int version)
{
    return QStringLiteral("P%1v%2").arg((key * 7919) % 1009).arg(version);
}

// The text of entry `key` in a table, the version showing in its name.
QString Text(const QString& table, int key, int version)
{
    if (table == QLatin1String("players"))
        return QStringLiteral("%1,%2,%3,1500,yes").arg(key).arg(100 + key).arg(Name(key, version));
    return QStringLiteral("300,x,0,1400,2,7,7,%1,1500").arg(Name(key, version));
}

// What the table's naming cell shows for that entry.
QString Shown(const QString& table, int key, int version)
{
    return table == QLatin1String("players") ? Name(key, version)
                                             : Name(key, version) + QStringLiteral(" (1500)");
}

QString Add(const QString& table, int key, int version)
{
    if (table == QLatin1String("players"))
        return QStringLiteral("player_add::") + Text(table, key, version);
    return QStringLiteral("%1_game_add::%2=%3").arg(table).arg(key).arg(Text(table, key, version));
}

QString Remove(const QString& table, int key)
{
    if (table == QLatin1String("players"))
        return QStringLiteral("player_remove::%1").arg(key);
    return QStringLiteral("%1_game_remove::%2").arg(table).arg(key);
}

}  // namespace

class TestLobbyBursts : public Private_stores_test {
    Q_OBJECT

private slots:
    void a_burst_of_removals_goes_in_one_change_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("sorted");
        for (const char* table : {"sought", "active", "players"}) {
            QTest::addRow("%s, as listed", table) << QString(table) << false;
            QTest::addRow("%s, sorted by the user", table) << QString(table) << true;
        }
    }
    void a_burst_of_removals_goes_in_one_change()
    {
        QFETCH(QString, table);
        QFETCH(bool, sorted);
        lobby_fixture::Online_window online;
        MainWindow& window = online.window;
        RenderArea* area = window.render_area;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*area);
        const int tab = table == "sought" ? 0 : table == "active" ? 1 : 2;
        QTableView* views[] = {window.sought_games_view, window.active_games_view,
                               window.players_view};
        QTableView* view = views[tab];
        QStandardItemModel* model = qobject_cast<QStandardItemModel*>(view->model());
        const Lobby_rows& rows = tab == 0 ? area->sought_game_rows
                                 : tab == 1 ? area->active_game_rows
                                            : area->player_rows;
        const int naming_column = tab == 2 ? 0 : 5;

        for (int key = 1; key <= listed; ++key)
            online.server.Send(Add(table, key, 1));
        QVERIFY(online.server.Round_trip(*window.console, "listed"));
        QCOMPARE(model->rowCount(), listed);
        window.lists_tab_widget->setCurrentIndex(tab);
        if (sorted)
            view->sortByColumn(naming_column, Qt::AscendingOrder);
        QStringList expected;
        for (int row = 0; row < listed; ++row)
            expected << model->item(row, naming_column)->text();

        // The user selected a row that stays and scrolled down the table.
        const int selected_key = 2;
        const QString selected_name = Shown(table, selected_key, 1);
        view->selectRow(int(expected.indexOf(selected_name)));
        view->scrollTo(model->index(120, 0), QAbstractItemView::PositionAtTop);
        const int scrolled = view->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        // In one write, read in one slice: every third entry goes, an unlisted one
        // "goes", one entry goes and comes back, one is replaced, two are new.
        QByteArray burst;
        for (int key = 3; key <= listed; key += 3) {
            burst += protocol::Encode_frame(Remove(table, key));
            expected.removeOne(Shown(table, key, 1));
        }
        burst += protocol::Encode_frame(Remove(table, 9999));
        burst += protocol::Encode_frame(Remove(table, 4));
        burst += protocol::Encode_frame(Add(table, 4, 2));
        burst += protocol::Encode_frame(Add(table, 5, 2));
        burst += protocol::Encode_frame(Add(table, 1001, 1));
        burst += protocol::Encode_frame(Remove(table, 7));
        burst += protocol::Encode_frame(Add(table, 1002, 1));
        expected.removeOne(Shown(table, 4, 1));
        expected.removeOne(Shown(table, 5, 1));
        expected.removeOne(Shown(table, 7, 1));
        expected << Shown(table, 4, 2) << Shown(table, 5, 2) << Shown(table, 1001, 1)
                 << Shown(table, 1002, 1);
        QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
        area->read_slice_ms = std::numeric_limits<qint64>::max();
        online.server.collector.Send_bytes(burst);
        QVERIFY(online.server.Round_trip(*window.console, "burst read"));

        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->item(row, naming_column)->text();
        QCOMPARE(shown, expected);
        // The burst's removals, with the old rows of the entries added again (4 and
        // 5), went in one removal and at most one layout change.
        QCOMPARE(removals.count(), 1);
        QVERIFY(layouts.count() <= 1);
        // Every listed entry's record names its row.
        QCOMPARE(rows.size(), int(expected.size()));
        for (const auto& [key, row] : rows.Entries()) {
            const int version = key == 4 || key == 5 ? 2 : 1;
            QCOMPARE(model->item(rows.value(key), naming_column)->text(),
                     Shown(table, key, version));
            QCOMPARE(row, rows.value(key));
        }
        // The user's selection and scroll position stay.
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(model->item(selected.first().row(), naming_column)->text(), selected_name);
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);

        // A removal outside a slice still goes at once.
        if (tab == 2)
            area->Add_remove_player(false, 1, 0, QString());
        else
            area->Add_remove_game(false, tab == 0, 1, QString());
        QCOMPARE(model->rowCount(), int(expected.size()) - 1);
        QVERIFY(!rows.contains(1));
    }
};

QUORBEL_TEST_MAIN(TestLobbyBursts)
#include "tst_lobby_bursts.moc"
