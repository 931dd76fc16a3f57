// The main window's thin slots that pass lobby clicks and the chat line on to the
// board widget: which clicked cells carry a request, and what the slots change.
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QtTest>

#include "tests/support/private_stores.h"
#include "tests/test_main.h"
#include "frontend/credential_store.h"
#include "frontend/mainwindow.h"
#include "frontend/memory_credential_store.h"
#include "frontend/renderarea.h"

namespace {

// One cell as the lobby tables make them: a text, and ids only where set.
QStandardItem* New_cell(const QString& text, const QVariant& id, const QVariant& seat)
{
    // Each role is set only for a valid QVariant. This lets rows tell an id that was never set
    // apart from an id of 0.
    QStandardItem* item = new QStandardItem(text);
    if (id.isValid())
        item->setData(id, Qt::UserRole);
    if (seat.isValid())
        item->setData(seat, Qt::UserRole + 1);
    return item;
}

}  // namespace

class TestForwardingSlots : public Private_stores_test {
    Q_OBJECT

private slots:

    // A request needs the exact text "JOIN GAME" and a nonzero id. Rows vary one part at a time:
    // the text, its letter case, an id of 0, and missing data.
    void a_sought_game_cell_asks_to_join_only_when_it_offers_it_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("seat");
        QTest::addColumn<bool>("join");
        QTest::addColumn<int>("expected_id");
        QTest::addColumn<int>("expected_seat");
        // The seat is passed on as stored, whether 1 or 2.
        QTest::newRow("JOIN GAME for the second seat") << "JOIN GAME" << QVariant(12) << QVariant(1) << true << 12 << 1;
        QTest::newRow("JOIN GAME for the third seat") << "JOIN GAME" << QVariant(12) << QVariant(2) << true << 12 << 2;
        // The expected id and seat are filled in even on rows that return false. The function
        // writes its outputs whether or not the cell asks to join.
        QTest::newRow("own game waiting for a player") << "WAITING FOR PLAYER" << QVariant(12) << QVariant(1) << false << 12 << 1;
        // A cell with no seat role reads back as seat 0.
        QTest::newRow("a player's name") << "Ann (1500)" << QVariant(0) << QVariant() << false << 0 << 0;
        QTest::newRow("JOIN GAME in other letters") << "Join Game" << QVariant(12) << QVariant(1) << false << 12 << 1;
        QTest::newRow("JOIN GAME with id 0") << "JOIN GAME" << QVariant(0) << QVariant(1) << false << 0 << 1;
        QTest::newRow("JOIN GAME without data") << "JOIN GAME" << QVariant() << QVariant() << false << 0 << 0;
        QTest::newRow("a cell without anything") << "" << QVariant() << QVariant() << false << 0 << 0;
    }
    void a_sought_game_cell_asks_to_join_only_when_it_offers_it()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, id);
        QFETCH(QVariant, seat);
        QFETCH(bool, join);
        QFETCH(int, expected_id);
        QFETCH(int, expected_seat);
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, New_cell(text, id, seat));
        // Starting at -1 proves that both outputs are written on every row, since no row expects
        // -1.
        int read_id = -1;
        int read_seat = -1;
        // Called without a window because it is static. It reads only the model index.
        QCOMPARE(MainWindow::Cell_join_request(model.index(0, 0), &read_id, &read_seat), join);
        QCOMPARE(read_id, expected_id);
        QCOMPARE(read_seat, expected_seat);
    }

    void a_cell_without_an_id_names_nothing()
    {
        QStandardItemModel model(1, 2);
        model.setItem(0, 0, New_cell("Ann", QVariant(7), QVariant()));
        model.setItem(0, 1, New_cell("1500", QVariant(), QVariant()));
        QCOMPARE(MainWindow::Cell_id(model.index(0, 0)), 7);
        // A cell with no id role, and an invalid index, both give 0.
        QCOMPARE(MainWindow::Cell_id(model.index(0, 1)), 0);
        QCOMPARE(MainWindow::Cell_id(QModelIndex()), 0);
    }

    void clicking_a_player_selects_it_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<int>("selected");
        QTest::newRow("a player's cell") << QVariant(7) << 7;
        // Id 0, or no id at all, leaves the earlier selection of 3 in place. So 0 never selects a
        // player.
        QTest::newRow("a cell with id 0") << QVariant(0) << 3;
        QTest::newRow("a cell without data") << QVariant() << 3;
    }
    void clicking_a_player_selects_it()
    {
        QFETCH(QVariant, id);
        QFETCH(int, selected);
        MainWindow window;
        window.render_area->selected_player_id = 3;
        window.players_model->appendRow(New_cell("Ann", id, QVariant()));
        const QModelIndex cell = window.players_model->index(0, 0);
        // Invoked by name with a QModelIndex argument. The QVERIFY fails if the slot's name or
        // signature changes.
        QVERIFY(QMetaObject::invokeMethod(&window, "Player_selected", Qt::DirectConnection,
                                          Q_ARG(QModelIndex, cell)));
        QCOMPARE(window.render_area->selected_player_id, selected);
    }

    void the_chat_line_is_cleared_after_return_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("a message") << "hello, all";
        // The line is cleared on Return even when it was already empty.
        QTest::newRow("an empty line") << "";
    }
    void the_chat_line_is_cleared_after_return()
    {
        QFETCH(QString, line);
        MainWindow window;
        window.chat_edit->setText(line);
        QTest::keyClick(window.chat_edit, Qt::Key_Return);
        QVERIFY(window.chat_edit->text().isEmpty());
    }
};

QUORBEL_TEST_MAIN(TestForwardingSlots)
#include "tst_forwarding_slots.moc"
