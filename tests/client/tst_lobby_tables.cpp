// The lobby tables: how a game text and a player text become a row (cells, ids,
// join seats), and how rows are found again for removal, also after the user
// sorted a table by a click on its header.
#include <QtTest>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "frontend/renderarea.h"
#include "frontend/server_text.h"
#include "tests/test_main.h"

namespace {

// This marks a missing item in Read_row's texts, so that a missing cell differs from a cell whose
// text is empty.
const QString no_cell = QStringLiteral("(no cell)");

// Only the name and the shape are set. That is all the table rows read from a board in these
// tests.
BoardPiecesSpec* New_board(const QString& name, int shape)
{
    auto* definition = new BoardPiecesSpec;
    definition->name = name;
    definition->shape = shape;
    return definition;
}

// Eight headers: five for the game fields, then one for each of three player seats.
QStringList Game_headers()
{
    return {"Time Limit", "Tiling", "Board", "Minimum Rank", "Players", "Player 1", "Player 2",
            "Player 3"};
}

// What one row shows: each cell's text, its Qt::UserRole id and its join seat.
struct Row_cells {
    // The text of each cell, or no_cell where the item is missing.
    QStringList texts;
    // The Qt::UserRole id of each cell, or -1 where the item is missing. A missing cell thus
    // differs from a cell that carries id 0.
    QList<int> ids;
    // The Qt::UserRole + 1 join seat of each cell, or -1 where the item is missing.
    QList<int> seats;
};

Row_cells Read_row(const QStandardItemModel& model, int row, int columns)
{
    Row_cells cells;
    for (int column = 0; column < columns; ++column) {
        const QStandardItem* item = model.item(row, column);
        cells.texts << (item ? item->text() : no_cell);
        cells.ids << (item ? item->data(Qt::UserRole).toInt() : -1);
        cells.seats << (item ? item->data(Qt::UserRole + 1).toInt() : -1);
    }
    return cells;
}

// The recorded row of every listed entry shows that entry: the first cell of the
// row shows what the entry's text puts there.
bool Records_name_their_rows(const QHash<int, QString>& texts, const Lobby_rows& rows,
                             const QStandardItemModel& model, int text_field_of_first_cell,
                             const std::function<QString(const QString&)>& first_cell_of)
{
    // Every listed text needs a record, and the counts must then be equal. Together these make the
    // records' ids exactly the keys of `texts`.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (!rows.contains(it.key()))
            return false;
    if (rows.size() != texts.size())
        return false;
    // For each record, value() must give the same row that Entries lists. The first cell of that
    // row must show what the entry's text puts there. For example, a game text starting "120"
    // needs "2 minutes" in column 0 of its recorded row.
    for (const auto& [id, row] : rows.Entries()) {
        if (rows.value(id) != row)
            return false;
        const QStandardItem* item = model.item(row, 0);
        const QString field = texts.value(id).split(',').value(text_field_of_first_cell);
        if (!item || item->text() != first_cell_of(field))
            return false;
    }
    return true;
}

// Integer division: 90 seconds give "1 minutes" and 59 give "0 minutes", as the game rows expect.
QString Minutes_cell(const QString& seconds)
{
    return QString::number(seconds.toInt() / 60) + " minutes";
}

}  // namespace

class TestLobbyTables : public QObject {
    Q_OBJECT

private:
    // A new RenderArea and three new models are made in init and deleted in cleanup, so each test
    // function and each data row starts from empty tables.
    RenderArea* area = nullptr;
    QStandardItemModel* sought = nullptr;
    QStandardItemModel* active = nullptr;
    QStandardItemModel* players = nullptr;

    // One table by its name in the data tables: its model and its two records.
    struct Table {
        QStandardItemModel* model;
        const QHash<int, QString>& texts;
        const Lobby_rows& rows;
    };
    // Any name other than "players" or "sought" gives the active games. The records are references
    // into the area, so they follow every later add and remove.
    Table Table_named(const QString& table) const
    {
        if (table == "players")
            return {players, area->player_texts, area->player_rows};
        if (table == "sought")
            return {sought, area->sought_game_texts, area->sought_game_rows};
        return {active, area->active_game_texts, area->active_game_rows};
    }

private slots:
    void init()
    {
        area = new RenderArea;
        // The working copy at position 0, then a boards file of our own, its names as
        // the file's reader stores them: a blank before each word.
        area->Delete_all_boards();
        // The working copy sits at position 0, so a game text's board index counts from the next
        // board. Index 0 names " Hex Small", 3 names " Round", and 4 is past the file, as the data
        // rows expect.
        area->Create_default_board();
        area->boards << New_board(" Hex Small", SHAPE_HEX)
                     << New_board(" Hex with Tri corners", SHAPE_TRI)
                     << New_board(" Quad Field", SHAPE_QUAD) << New_board(" Round", SHAPE_HEX);
        // Ann's id, so the game texts whose creator field is 42 are the user's own games.
        area->player_id = 42;
        // Eight columns for each game table, one per header.
        sought = new QStandardItemModel(0, 8);
        sought->setHorizontalHeaderLabels(Game_headers());
        active = new QStandardItemModel(0, 8);
        active->setHorizontalHeaderLabels(Game_headers());
        players = new QStandardItemModel(0, 3);
        players->setHorizontalHeaderLabels({"Name", "Rank", "Available"});
        // The area fills these models. The test owns them and deletes them in cleanup.
        area->sought_games_model = sought;
        area->active_games_model = active;
        area->players_model = players;
    }

    void cleanup()
    {
        // The area goes first, then the models it was given.
        delete area;
        delete sought;
        delete active;
        delete players;
    }

    // A game text reads: seconds, a field the rows show nowhere, board index, minimum rank, player
    // count and creator id. Then come id, name and rank for each seated player. Nine fields seat
    // one player, twelve seat two and fifteen seat three.
    void a_game_text_becomes_a_row_data()
    {
        QTest::addColumn<bool>("in_sought");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("seats");
        QTest::addColumn<bool>("icon");

        const QString ann = "42,Ann,1500";
        const QString bob = "7,Bob,1600";
        // Join cells carry the game id, which is 5 as passed to Add_remove_game. Column 6 carries
        // seat 1 and column 7 carries seat 2, whatever text they show. Every other cell carries 0
        // in both roles.
        const QList<int> join_ids{0, 0, 0, 0, 0, 0, 5, 5};
        const QList<int> join_seats{0, 0, 0, 0, 0, 0, 1, 2};
        // The creator field is 42, the area's own player_id, so the open seat waits instead of
        // offering itself.
        QTest::newRow("own sought game of 9 fields waits for a player")
            << true << "300,x,0,1400,2,42," + ann
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2", "Ann (1500)",
                           "WAITING FOR PLAYER", "--"}
            << join_ids << join_seats << true;
        // With two players the third seat shows "--", yet column 7 still carries the game id and
        // seat 2.
        QTest::newRow("another creator's two-player game offers the second seat")
            << true << "300,x,0,1400,2,7," + bob
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2", "Bob (1600)",
                           "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        QTest::newRow("a three-player game offers the third seat too")
            << true << "300,x,0,1400,3,7," + bob
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "3", "Bob (1600)",
                           "JOIN GAME", "JOIN GAME"}
            << join_ids << join_seats << true;
        QTest::newRow("own three-player game waits in both seats")
            << true << "300,x,0,1400,3,42," + ann
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "3", "Ann (1500)",
                           "WAITING FOR PLAYER", "WAITING FOR PLAYER"}
            << join_ids << join_seats << true;
        // With a second player seated, column 6 names Ann and carries no id. Only column 7 remains
        // a join target, and column 6 then has no icon.
        QTest::newRow("12 fields, two-player game: only the third seat's --")
            << true << "300,x,0,1400,2,7," + bob + "," + ann
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2", "Bob (1600)",
                           "Ann (1500)", "--"}
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 5} << QList<int>{0, 0, 0, 0, 0, 0, 0, 2} << false;
        QTest::newRow("12 fields, three-player game: the third seat to join")
            << true << "300,x,0,1400,3,7," + bob + "," + ann
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "3", "Bob (1600)",
                           "Ann (1500)", "JOIN GAME"}
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 5} << QList<int>{0, 0, 0, 0, 0, 0, 0, 2} << false;
        // All three seats are taken, so no cell carries a game id or a seat.
        QTest::newRow("15 fields: no join cell")
            << true << "300,x,0,1400,3,7," + bob + "," + ann + ",9,Cyd,1700"
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "3", "Bob (1600)",
                           "Ann (1500)", "Cyd (1700)"}
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << false;
        QTest::newRow("90 seconds show 1 minutes")
            << true << "90,x,2,1400,2,7," + bob
            << QStringList{"1 minutes", "Quad", "Quad Field", "1400", "2", "Bob (1600)",
                           "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        QTest::newRow("59 seconds show 0 minutes")
            << true << "59,x,2,1400,2,7," + bob
            << QStringList{"0 minutes", "Quad", "Quad Field", "1400", "2", "Bob (1600)",
                           "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        // The name holds both shape words, and the Tiling cell shows Tri. The Board cell shows the
        // name without its leading blank.
        QTest::newRow("a name with Hex and Tri gives Tri")
            << true << "300,x,1,1400,2,7," + bob
            << QStringList{"5 minutes", "Tri", "Hex with Tri corners", "1400", "2",
                           "Bob (1600)", "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        QTest::newRow("a name without a shape word gives an empty Tiling cell")
            << true << "300,x,3,1400,2,7," + bob
            << QStringList{"5 minutes", "", "Round", "1400", "2", "Bob (1600)", "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        // Index 4 is past the four boards of the file.
        QTest::newRow("a board index past the boards file is unknown")
            << true << "300,x,4,1400,2,7," + bob
            << QStringList{"5 minutes", "", "Unknown board", "1400", "2", "Bob (1600)",
                           "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        // Index -1 would reach the working copy at position 0, which is shown as unknown rather
        // than by its name.
        QTest::newRow("board index -1 names the working copy, no board of the file")
            << true << "300,x,-1,1400,2,7," + bob
            << QStringList{"5 minutes", "", "Unknown board", "1400", "2", "Bob (1600)",
                           "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        // Six fields name no seated player, so Player 1 shows the creator field "7" as it stands.
        QTest::newRow("a game text without players shows the creator")
            << true << "300,x,0,1400,2,7"
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2", "7", "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        // In the active table every cell carries the game id, not just the join cells.
        QTest::newRow("an active game names itself on every cell")
            << false << "300,x,0,1400,2,7," + bob
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2", "Bob (1600)",
                           "JOIN GAME", "--"}
            << QList<int>{5, 5, 5, 5, 5, 5, 5, 5} << join_seats << true;
        QTest::newRow("a full active game")
            << false << "300,x,0,1400,2,7," + bob + "," + ann
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2", "Bob (1600)",
                           "Ann (1500)", "--"}
            << QList<int>{5, 5, 5, 5, 5, 5, 5, 5} << QList<int>{0, 0, 0, 0, 0, 0, 0, 2} << false;
        // A server's name is shown bounded, and isolated when it could reorder the
        // client's words beside it.
        QTest::newRow("a right-to-left override stays inside its name")
            << true << QStringLiteral("300,x,0,1400,2,7,7,\u202EBob,1600")
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2",
                           QStringLiteral("\u2068\u202EBob\u2069 (1600)"), "JOIN GAME", "--"}
            << join_ids << join_seats << true;
        // The name is cut to max_shown_server_text characters, counting the ellipsis U+2026, and
        // the rank follows after the cut.
        const QString long_name(2000000, QLatin1Char('W'));
        QTest::newRow("a name of 2,000,000 characters is cut with an ellipsis")
            << true << "300,x,0,1400,2,7,7," + long_name + ",1600"
            << QStringList{"5 minutes", "Hex", "Hex Small", "1400", "2",
                           long_name.left(max_shown_server_text - 1) + QChar(0x2026) + " (1600)",
                           "JOIN GAME", "--"}
            << join_ids << join_seats << true;
    }
    void a_game_text_becomes_a_row()
    {
        QFETCH(bool, in_sought);
        QFETCH(QString, text);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, seats);
        QFETCH(bool, icon);
        QStandardItemModel* model = in_sought ? sought : active;
        // Game id 5, added to the table that in_sought picks.
        area->Add_remove_game(true, in_sought, 5, text);

        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->columnCount(), 8);
        const Row_cells row = Read_row(*model, 0, 8);
        QCOMPARE(row.texts, texts);
        QCOMPARE(row.ids, ids);
        QCOMPARE(row.seats, seats);
        // Only column 6 is checked for the join icon.
        QCOMPARE(!model->item(0, 6)->icon().isNull(), icon);
        QCOMPARE((in_sought ? area->sought_game_texts : area->active_game_texts).value(5), text);
        // The default -1 makes a missing record fail instead of passing as row 0.
        QCOMPARE((in_sought ? area->sought_game_rows : area->active_game_rows).value(5, -1), 0);
        // The other table is untouched.
        QCOMPARE((in_sought ? active : sought)->rowCount(), 0);
    }

    // A text with 17 fields widens the table to 17 columns, and the fields past the fifteenth land
    // in columns 15 and 16 as they stand.
    void fields_past_the_third_player_widen_the_table()
    {
        const QString text = "300,x,0,1400,3,7,7,Bob,1600,42,Ann,1500,9,Cyd,1700,extra,more";
        area->Add_remove_game(true, true, 5, text);
        QCOMPARE(sought->columnCount(), 17);
        QCOMPARE(sought->item(0, 15)->text(), QString("extra"));
        QCOMPARE(sought->item(0, 16)->text(), QString("more"));
        // A text of very many fields cannot grow the table without bound.
        area->Add_remove_game(true, true, 6, text + QString(",x").repeated(10000));
        QCOMPARE(sought->columnCount(), RenderArea::max_lobby_columns);
        QCOMPARE(sought->headerData(0, Qt::Horizontal).toString(), QString("Time Limit"));
    }

    // A player text reads: key, player id, name, rank and availability. The last three become the
    // three cells.
    void a_player_text_becomes_a_row_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cells");
        // Key 7 and player id 42 differ, so the test can tell which of the two the cells carry.
        QTest::newRow("key 7, player 42, Ann") << "7,42,Ann,1500,yes" << QStringList{"Ann", "1500", "yes"};
        // A trailing comma still yields an empty Available cell.
        QTest::newRow("empty fields are cells too") << "7,42,,1500," << QStringList{"", "1500", ""};
        const QString long_name(2000000, QLatin1Char('W'));
        QTest::newRow("a name of 2,000,000 characters is cut with an ellipsis")
            << "7,42," + long_name + ",1500,yes"
            << QStringList{long_name.left(max_shown_server_text - 1) + QChar(0x2026), "1500", "yes"};
    }
    // The record is kept under key 7, but every cell carries the player id 42 and no join seat.
    void a_player_text_becomes_a_row()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, cells);
        area->Add_remove_player(true, 7, 42, text);
        QCOMPARE(players->rowCount(), cells.isEmpty() ? 0 : 1);
        QCOMPARE(area->player_texts.value(7), text);
        QCOMPARE(area->player_rows.value(7, -1), 0);
        const Row_cells row = Read_row(*players, 0, int(cells.size()));
        QCOMPARE(row.texts, cells);
        for (int column = 0; column < cells.size(); ++column) {
            QCOMPARE(row.ids[column], 42);
            QVERIFY(!players->item(0, column)->data(Qt::UserRole + 1).isValid());
        }
    }

    // Steps are "+n" to add entry n and "-n" to remove it. The expected rows are the survivors in
    // the order they were added.
    void rows_are_found_again_for_removal_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("left");
        for (const QString table : {"sought", "active", "players"}) {
            QTest::addRow("%s: add 1, 2, 3, remove 1 then 3", qPrintable(table))
                << table << "+1 +2 +3 -1 -3" << QList<int>{2};
            QTest::addRow("%s: remove the middle row", qPrintable(table))
                << table << "+1 +2 +3 -2" << QList<int>{1, 3};
            QTest::addRow("%s: removing an id that is not listed changes nothing", qPrintable(table))
                << table << "+1 +2 -9" << QList<int>{1, 2};
            QTest::addRow("%s: removing twice removes once", qPrintable(table))
                << table << "+1 +2 +3 -1 -1" << QList<int>{2, 3};
            QTest::addRow("%s: add after a removal", qPrintable(table))
                << table << "+1 +2 -1 +4 -2" << QList<int>{4};
            // Enough removals that the records give back the removed entries' room
            // on the way, with additions in between.
            QStringList steps;
            QList<int> left;
            for (int id = 1; id <= 300; ++id)
                steps << QString("+%1").arg(id);
            for (int i = 0; i < 250; ++i) {
                steps << QString("-%1").arg(1 + (150 + i) % 300);
                if (i % 50 == 0)
                    steps << QString("+%1").arg(1000 + i);
            }
            for (int id = 101; id <= 150; ++id)
                left << id;
            for (int i = 0; i < 250; i += 50)
                left << 1000 + i;
            QTest::addRow("%s: 250 of 300 removed from the middle outwards", qPrintable(table))
                << table << steps.join(' ') << left;
        }
    }
    // The texts are built so that the first cell names the id. Players show P<id>, and games take
    // id * 60 seconds, so they show "<id> minutes".
    void rows_are_found_again_for_removal()
    {
        QFETCH(QString, table);
        QFETCH(QString, steps);
        QFETCH(QList<int>, left);
        for (const QString& step : steps.split(' ')) {
            const int id = step.mid(1).toInt();
            const bool add = step.startsWith('+');
            // Each entry shows its own id in its first cell.
            if (table == "players")
                area->Add_remove_player(add, id, 100 + id, QString("%1,%2,P%1,1500,yes").arg(id).arg(100 + id));
            else
                area->Add_remove_game(add, table == "sought", id,
                                      QString("%1,x,0,1400,2,7,7,Bob,1600").arg(id * 60));
        }
        QStandardItemModel* model = table == "players" ? players : table == "sought" ? sought : active;
        QStringList shown;
        QStringList expected;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->item(row, 0)->text();
        for (int id : left)
            expected << (table == "players" ? QString("P%1").arg(id) : QString("%1 minutes").arg(id));
        QCOMPARE(shown, expected);
        const Lobby_rows& rows = table == "players" ? area->player_rows
                                      : table == "sought"  ? area->sought_game_rows
                                                           : area->active_game_rows;
        const QHash<int, QString>& texts = table == "players" ? area->player_texts
                                           : table == "sought"  ? area->sought_game_texts
                                                                : area->active_game_texts;
        // The rows must sit in adding order, and each record must give its entry's current
        // position.
        for (int i = 0; i < left.size(); ++i)
            QCOMPARE(rows.value(left[i], -1), i);
        QCOMPARE(rows.size(), left.size());
        QCOMPARE(texts.size(), left.size());
    }

    // removed is an entry id from 1 to 4. column is the header section clicked: 5 is Player 1, 0
    // is the time limit, 3 the minimum rank, 0 and 1 for players the name and rank. Two clicks
    // sort descending.
    void removal_after_the_user_sorted_the_table_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("removed");
        QTest::newRow("sought games by player, once") << "sought" << 5 << 1 << 2;
        QTest::newRow("sought games by player, twice") << "sought" << 5 << 2 << 2;
        QTest::newRow("sought games by time limit") << "sought" << 0 << 1 << 4;
        QTest::newRow("sought games by time limit, twice") << "sought" << 0 << 2 << 1;
        QTest::newRow("active games by player") << "active" << 5 << 1 << 3;
        QTest::newRow("active games by rank") << "active" << 3 << 2 << 4;
        QTest::newRow("players by name") << "players" << 0 << 1 << 2;
        QTest::newRow("players by rank, twice") << "players" << 1 << 2 << 3;
    }
    void removal_after_the_user_sorted_the_table()
    {
        QFETCH(QString, table);
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(int, removed);
        const bool is_players = table == "players";
        // model, texts and rows bind to the area's own objects, so the checks below see each
        // change as it happens.
        const auto& [model, texts, rows] = Table_named(table);
        // Four entries in an order that no sort keeps.
        const QStringList names{"Cyd", "Ann", "Dan", "Bob"};
        const QStringList seconds{"120", "600", "60", "300"};
        const QStringList ranks{"1400", "1700", "1300", "1600"};
        for (int id = 1; id <= 4; ++id) {
            const QString name = names[id - 1];
            if (is_players)
                area->Add_remove_player(true, id, 100 + id, QString("%1,%2,%3,%4,yes").arg(id).arg(100 + id).arg(name, ranks[id - 1]));
            else
                area->Add_remove_game(true, table == "sought", id,
                                      QString("%1,x,0,%2,2,7,7,%3,1500").arg(seconds[id - 1], ranks[id - 1], name));
        }

        QStringList before;
        for (int row = 0; row < 4; ++row)
            before << model->item(row, 0)->text();
        QTableView view;
        view.setModel(model);
        view.setSortingEnabled(true);
        view.resize(900, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView* header = view.horizontalHeader();
        // The centre of the clicked header section, so each click sorts by that column.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        for (int click = 0; click < clicks; ++click)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        QStringList after;
        for (int row = 0; row < 4; ++row)
            after << model->item(row, 0)->text();
        // Without a move the records could still match their adding order, and the test would
        // prove nothing about the sorted state.
        QVERIFY2(before != after, "the sort should have moved rows");

        // The first cell shows field 2 of a player text (the name) and field 0 of a game text (the
        // seconds, as minutes).
        const int first_cell_field = is_players ? 2 : 0;
        const auto first_cell_of = [is_players](const QString& field) {
            return is_players ? field : Minutes_cell(field);
        };
        // After the view's sort each record must already point at its entry's new row.
        QVERIFY(Records_name_their_rows(texts, rows, *model, first_cell_field, first_cell_of));

        const QString removed_name = names[removed - 1];
        // Games show the creator in column 5 as "Name (1500)", hence the check by prefix.
        const int name_column = is_players ? 0 : 5;
        // The removal passes no text, so the row can only be found through the records.
        if (is_players)
            area->Add_remove_player(false, removed, 0, QString());
        else
            area->Add_remove_game(false, table == "sought", removed, QString());
        QCOMPARE(model->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QVERIFY2(!model->item(row, name_column)->text().startsWith(removed_name),
                     qPrintable(removed_name + " should be gone"));
        QVERIFY(Records_name_their_rows(texts, rows, *model, first_cell_field, first_cell_of));

        // And once more after a further sort, the last rows go one by one.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
        QVERIFY(Records_name_their_rows(texts, rows, *model, first_cell_field, first_cell_of));
        for (int id = 1; id <= 4; ++id) {
            if (is_players)
                area->Add_remove_player(false, id, 0, QString());
            else
                area->Add_remove_game(false, table == "sought", id, QString());
            QVERIFY(Records_name_their_rows(texts, rows, *model, first_cell_field, first_cell_of));
        }
        QCOMPARE(model->rowCount(), 0);
    }

    // Each step adds (+) or removes (-) an entry; "+7s" adds a player text of two
    // fields, "+7e" an empty one. Every add gives its entry a new version, shown in
    // a cell, so a table that kept an earlier row shows it.
    void the_tables_match_their_adds_and_removes_data()
    {
        // The players-only rows test player texts that are too short or empty and so must be
        // skipped.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("steps");
        for (const QString table : {"sought", "active", "players"}) {
            QTest::addRow("%s: an entry added again replaces its row", qPrintable(table))
                << table << "+1 +2 +1";
            QTest::addRow("%s: an entry added twice goes with one removal", qPrintable(table))
                << table << "+1 +1 -1";
            QTest::addRow("%s: added again, then the others removed", qPrintable(table))
                << table << "+1 +2 +3 +2 -3 -1 +4 -2";
        }
        QTest::newRow("players: a text of two fields is skipped") << "players" << "+7s";
        QTest::newRow("players: an empty text is skipped") << "players" << "+7e";
        QTest::newRow("players: a skipped text leaves the next player's row")
            << "players" << "+7s +8 -7 +9";
        QTest::newRow("players: a skipped text does not replace a listed player")
            << "players" << "+7 +7s +8 -8";
    }
    void the_tables_match_their_adds_and_removes()
    {
        QFETCH(QString, table);
        QFETCH(QString, steps);
        const bool is_players = table == "players";
        const auto& [model, texts, rows] = Table_named(table);
        // The entries the steps leave, each with the cell that names it.
        QMap<int, QString> listed;
        const int naming_column = is_players ? 0 : 5;
        int version = 0;
        for (const QString& step : steps.split(' ')) {
            const bool add = step.startsWith('+');
            // A suffix s or e marks a player text that must be skipped. mid(1, size - 2) strips
            // both the sign and the suffix, so "+7s" gives id 7.
            const bool full = !step.endsWith('s') && !step.endsWith('e');
            const int id = step.mid(1, full ? -1 : step.size() - 2).toInt();
            // The version grows at every step, removals included. An entry added again thus shows
            // a new name, and a row left over from its earlier add would not match.
            const QString name = QString("P%1v%2").arg(id).arg(++version);
            QString text;
            if (!full)
                text = step.endsWith('s') ? QString("%1,%2").arg(id).arg(100 + id) : QString();
            else if (is_players)
                text = QString("%1,%2,%3,1500,yes").arg(id).arg(100 + id).arg(name);
            else
                text = QString("300,x,0,1400,2,7,7,%1,1500").arg(name);
            if (is_players)
                area->Add_remove_player(add, id, 100 + id, text);
            else
                area->Add_remove_game(add, table == "sought", id, text);
            // A skipped add changes nothing here. After "+7 +7s" entry 7 must still show its first
            // name, P7v1.
            if (!add)
                listed.remove(id);
            else if (full)
                listed.insert(id, is_players ? name : name + " (1500)");

            // After every step the table, the records and the texts must all hold exactly the
            // listed entries.
            QCOMPARE(model->rowCount(), int(listed.size()));
            QCOMPARE(rows.size(), listed.size());
            QCOMPARE(texts.size(), listed.size());
            for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
                QVERIFY2(rows.contains(it.key()), qPrintable(step));
                const QStandardItem* cell = model->item(rows.value(it.key()), naming_column);
                QVERIFY2(cell && cell->text() == it.value(), qPrintable(step));
            }
        }
    }

    // With no model set, the texts and records must still follow the adds and removes, and a
    // removal must empty both.
    void without_a_table_the_texts_follow_adds_and_removes()
    {
        area->sought_games_model = nullptr;
        area->players_model = nullptr;
        area->Add_remove_game(true, true, 1, "60,x,0,1400,2,7,7,Bob,1500");
        area->Add_remove_player(true, 7, 42, "7,42,Ann,1500,yes");
        QCOMPARE(area->sought_game_texts.size(), 1);
        QCOMPARE(area->player_texts.size(), 1);
        area->Add_remove_game(false, true, 1, QString());
        area->Add_remove_player(false, 7, 0, QString());
        QVERIFY(area->sought_game_texts.isEmpty() && area->player_texts.isEmpty());
        QVERIFY(area->sought_game_rows.isEmpty() && area->player_rows.isEmpty());
    }

    // Every cell of a new game row and a new player row must refuse editing.
    void the_cells_are_not_editable()
    {
        area->Add_remove_game(true, true, 1, "60,x,0,1400,2,7,7,Bob,1500");
        area->Add_remove_player(true, 1, 7, "1,7,Bob,1500,yes");
        for (int column = 0; column < 8; ++column)
            QVERIFY(!sought->item(0, column)->isEditable());
        for (int column = 0; column < 3; ++column)
            QVERIFY(!players->item(0, column)->isEditable());
    }

    // The row records alone, against a list of what the model shows: "+n" appends
    // entry n, "-n" takes it, "~n" retires it (its row stays shown), "!" takes the
    // retired rows, "r" reverses the rows as a sort may, "c" appends and takes 200
    // entries (the records give back room on the way).
    void retired_rows_count_until_taken_data()
    {
        // Each row's steps are checked after every single step, against the shown list of ids.
        QTest::addColumn<QString>("steps");
        // 2 and 4 are retired, so 5 goes in at row 4. The "!" then takes rows 1 and 3, and 6 goes
        // in after 5.
        QTest::newRow("retire, then take the retired") << "+1 +2 +3 +4 ~2 +5 ~4 ! +6";
        QTest::newRow("retire the last, then append") << "+1 +2 ~2 +3 ! +4";
        QTest::newRow("taken and retired side by side") << "+1 +2 +3 +4 +5 -2 ~3 -1 ! -5";
        QTest::newRow("an entry retired and added again") << "+1 +2 +3 ~2 +2 ! -2";
        QTest::newRow("a sort before the retired go") << "+1 +2 +3 +4 +5 ~2 ~5 r ! +6 r";
        QTest::newRow("room given back while entries are retired")
            << "+1 +2 +3 ~1 +4 ~3 c c ! r";
        // Retiring an unlisted id and retiring 1 twice must each leave one retired row. The second
        // "!" must take nothing.
        QTest::newRow("retiring what is not listed") << "+1 ~7 ~1 ~1 ! !";
    }
    void retired_rows_count_until_taken()
    {
        QFETCH(QString, steps);
        Lobby_rows rows;
        QList<int> shown;  // the id of each row shown, 0 where the entry was retired
        // Filler ids start at 10000 so they never clash with the ids the steps name.
        int next_filler = 10000;
        for (const QString& step : steps.split(' ')) {
            const int id = step.mid(1).toInt();
            if (step.startsWith('+')) {
                rows.Append(id);
                shown << id;
            } else if (step.startsWith('-')) {
                const int at = int(shown.indexOf(id));
                // Take must return the row the entry held, or -1 when it is not listed, as indexOf
                // gives. The rows below it then move up by one.
                QCOMPARE(rows.Take(id), at);
                if (at >= 0)
                    shown.removeAt(at);
            } else if (step.startsWith('~')) {
                // A retired entry leaves the records' size but keeps its row among those shown.
                rows.Retire(id);
                const int at = int(shown.indexOf(id));
                if (at >= 0)
                    shown[at] = 0;
            } else if (step == "!") {
                // The order of the returned rows is not checked, only which rows they are. Once
                // they are taken, the rows below them close up.
                QList<int> taken = rows.Take_retired();
                std::sort(taken.begin(), taken.end());
                QList<int> expected;
                for (int row = 0; row < shown.size(); ++row)
                    if (!shown[row])
                        expected << row;
                QCOMPARE(taken, expected);
                shown.removeAll(0);
            } else if (step == "r") {
                // Reorder receives each live entry's new row and the new rows of the retired
                // entries, as a view's sort would move them.
                std::reverse(shown.begin(), shown.end());
                QList<QPair<int, int>> id_rows;
                QList<int> retired;
                for (int row = 0; row < shown.size(); ++row) {
                    if (shown[row])
                        id_rows.append({shown[row], row});
                    else
                        retired << row;
                }
                rows.Reorder(id_rows, retired);
            } else if (step == "c") {
                // The 200 fillers are appended and then taken, so the records end as before.
                for (int i = 0; i < 200; ++i)
                    rows.Append(next_filler + i);
                for (int i = 0; i < 200; ++i)
                    rows.Take(next_filler + i);
                next_filler += 200;
            }
            // size counts only entries that are not retired.
            QCOMPARE(rows.size(), int(shown.size() - shown.count(0)));
            QList<int> retired_expected;
            QList<QPair<int, int>> entries_expected;
            for (int row = 0; row < shown.size(); ++row) {
                if (!shown[row]) {
                    retired_expected << row;
                    continue;
                }
                QCOMPARE(rows.value(shown[row]), row);
                entries_expected.append({shown[row], row});
            }
            // Entries must list the (id, row) pairs in row order.
            QCOMPARE(rows.Entries(), entries_expected);
            QList<int> retired = rows.Retired_rows();
            std::sort(retired.begin(), retired.end());
            QCOMPARE(retired, retired_expected);
        }
    }

    void emptying_a_table_keeps_its_headers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("sought") << "sought";
        QTest::newRow("active") << "active";
        QTest::newRow("players") << "players";
    }
    void emptying_a_table_keeps_its_headers()
    {
        QFETCH(QString, table);
        // All three tables get three rows, so the tests can check that emptying one leaves the
        // other two alone.
        for (int id = 1; id <= 3; ++id) {
            area->Add_remove_game(true, true, id, "60,x,0,1400,2,7,7,Bob,1500");
            area->Add_remove_game(true, false, id, "60,x,0,1400,2,7,7,Bob,1500");
            area->Add_remove_player(true, id, 7, "1,7,Bob,1500,yes");
        }
        if (table == "sought")
            area->Empty_sought_games_table();
        else if (table == "active")
            area->Empty_active_games_table();
        else
            area->Empty_players_table();
        QCOMPARE(sought->rowCount(), table == "sought" ? 0 : 3);
        QCOMPARE(active->rowCount(), table == "active" ? 0 : 3);
        QCOMPARE(players->rowCount(), table == "players" ? 0 : 3);
        // The emptied table's records and texts must go with its rows.
        QCOMPARE(area->sought_game_rows.isEmpty(), table == "sought");
        QCOMPARE(area->active_game_texts.isEmpty(), table == "active");
        QCOMPARE(area->player_rows.isEmpty(), table == "players");
        // The headers must survive, including the last game header and the last player header.
        QCOMPARE(sought->headerData(7, Qt::Horizontal).toString(), QString("Player 3"));
        QCOMPARE(players->headerData(2, Qt::Horizontal).toString(), QString("Available"));
    }
};

QUORBEL_TEST_MAIN(TestLobbyTables)
#include "tst_lobby_tables.moc"
