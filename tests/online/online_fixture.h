// Shared by the end-to-end tests: real board widgets, each with its own socket,
// playing through the real game server as a user would drive them: the login
// dialog, the seek dialog, the lobby's join and observe cells, and moves chosen by
// the seeded player of the game fixture.
// Assumption: the working directory holds the program's boards.txt (the tests make
// the source directory current), so the client's and the server's board numbers
// name the same boards.
#pragma once

#include <QtTest>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QAbstractProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

#include "frontend/seek_dialog.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/server/protocol_client.h"
#include "tests/server/server_process.h"

namespace online_fixture {

// Every wait of these tests is bounded by this; the sanitizer build is the slow one.
constexpr int wait_ms = 20000;

// For initTestCase: the program's boards file in the working directory, and
// settings and password stores of this test program's own.
inline bool Prepare_test_program()
{
    static QHash<QString, QString> passwords;
    Use_private_stores(&passwords);
    return QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR));
}

// One user: a board widget with its console and lobby models, aimed at the
// test's server; or, for a user who clicks through the lobby's views, the whole
// main window, shown.
class Player {
public:
    explicit Player(quint16 port, bool with_window = false)
    {
        if (with_window)
            window = std::make_unique<lobby_fixture::Online_window>();
        else
            widget = std::make_unique<lobby_fixture::Online_widget>();
        Aim(port);
    }

    RenderArea& Area() { return window ? *window->window.render_area : *widget->area; }
    lobby_fixture::Boxes& Boxes() { return window ? window->boxes : widget->boxes; }
    QString Console() const
    {
        return window ? window->window.console->toPlainText() : widget->console.toPlainText();
    }
    QStandardItemModel& Sought_games() { return window ? *window->window.sought_games_model : widget->sought_games; }
    QStandardItemModel& Active_games() { return window ? *window->window.active_games_model : widget->active_games; }
    QStandardItemModel& Players() { return window ? *window->window.players_model : widget->players; }
    // The program closes: the board widget goes (with the window, if there is one).
    void Quit()
    {
        window.reset();
        if (widget)
            widget->area.reset();
    }

    // The widget connected to "server_info.txt" when it was built; that attempt is
    // cancelled, and the next connection goes to the test's server.
    void Aim(quint16 port)
    {
        RenderArea& area = Area();
        area.socket->abort();
        area.connected = false;
        area.server_host = QStringLiteral("127.0.0.1");
        area.server_port = port;
    }

    // Connects and answers the login dialog as a user would: with a player name it
    // registers, without one it logs in. True once logged in.
    bool Log_in(const QString& name, bool register_account)
    {
        Boxes().answers << lobby_fixture::Type_and_accept(
            name + QStringLiteral("@example.org"), QStringLiteral("pw-") + name,
            register_account ? name : QString());
        Area().Login_or_register();
        return QTest::qWaitFor([&] { return Area().logged_in; }, wait_ms);
    }
    bool Register(const QString& name) { return Log_in(name, true); }

    // Fills the seek dialog (board by its name) and seeks. The dialog offers no
    // triangle boards; those are sought with the request the dialog would send.
    void Seek(const QString& board_name, int players, int minutes = 30)
    {
        if (board_name.startsWith(QLatin1String("Tri"))) {
            for (int position = 1; position < Area().boards.size(); ++position)
                if (Area().boards[position]->name.trimmed() == board_name)
                    Area().Write_to_server(QStringLiteral("seek_game::%1,Tri,%2,,%3")
                                               .arg(minutes * 60)
                                               .arg(position - 1)
                                               .arg(players));
            return;
        }
        Area().run_seek_dialog = [=](QDialog* dialog) {
            auto* seek = qobject_cast<SeekDialog*>(dialog);
            if (!seek)
                return int(QDialog::Rejected);
            const int shape_row = board_name.startsWith(QLatin1String("Hex")) ? 0 : 1;
            seek->tile_shape_combobox->setCurrentIndex(shape_row);
            for (int row = 0; row < seek->board_combobox->count(); ++row)
                if (seek->board_combobox->itemText(row).trimmed() == board_name)
                    seek->board_combobox->setCurrentIndex(row);
            seek->game_time_limit_spinbox->setValue(minutes);
            seek->players_spinbox->setValue(players);
            seek->players_minimum_rank_edit->setText(QString());
            return int(QDialog::Accepted);
        };
        Area().Seek_game();
    }

    // The join cell of `seat` in the sought games table, as a click would find it
    // (null when the table shows none yet).
    QStandardItem* Join_cell(int seat)
    {
        for (int row = 0; row < Sought_games().rowCount(); ++row)
            for (int column = 0; column < Sought_games().columnCount(); ++column)
                if (QStandardItem* cell = Sought_games().item(row, column))
                    if (cell->data(Qt::UserRole).toInt() > 0
                        && cell->data(Qt::UserRole + 1).toInt() == seat)
                        return cell;
        return nullptr;
    }
    // The game id of that cell, 0 when there is none.
    int Join_cell_game(int seat)
    {
        const QStandardItem* cell = Join_cell(seat);
        return cell ? cell->data(Qt::UserRole).toInt() : 0;
    }
    // Waits for the sought game's join cell, which must offer "JOIN GAME", and
    // "clicks" it. Seats fill in order: the third seat is joined once the table
    // shows the second taken.
    bool Join(int seat)
    {
        if (!QTest::qWaitFor([&] { return Join_cell_game(seat) > 0 && (seat == 1 || Join_cell_game(1) == 0); },
                             wait_ms))
            return false;
        const QStandardItem* cell = Join_cell(seat);
        if (cell->text() != QLatin1String("JOIN GAME"))
            return false;
        if (window)
            return Click(window->window.sought_games_view, 0, cell->index());
        Area().Sought_game_selected(cell->data(Qt::UserRole).toInt(), seat);
        return true;
    }
    // A mouse click on the cell of the lobby's tab as the view shows it (the view
    // may sort its rows).
    bool Click(QTableView* view, int tab, const QModelIndex& cell)
    {
        if (!QTest::qWaitForWindowExposed(&window->window))
            return false;
        window->window.lists_tab_widget->setCurrentIndex(tab);
        QModelIndex shown = cell;
        if (auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model()))
            shown = proxy->mapFromSource(cell);
        view->scrollTo(shown);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(shown).center());
        return true;
    }
    // Waits for an active game's row and "clicks" it to observe.
    bool Observe()
    {
        if (!QTest::qWaitFor([&] { return Active_games().rowCount() > 0; }, wait_ms))
            return false;
        Area().Active_game_selected(Active_games().item(0, 0)->data(Qt::UserRole).toInt());
        return QTest::qWaitFor([&] { return Area().game_state == GAME_OBSERVING; }, wait_ms);
    }

    bool Listed_player(const QString& name)
    {
        for (int row = 0; row < Players().rowCount(); ++row)
            if (Players().item(row, 0) && Players().item(row, 0)->text() == name)
                return true;
        return false;
    }

    std::unique_ptr<lobby_fixture::Online_widget> widget;
    std::unique_ptr<lobby_fixture::Online_window> window;
};

// Registers players named `names` in order, each logged in; an entry is null
// when that player could not register.
inline std::vector<std::unique_ptr<Player>> Register_players(quint16 port, const QStringList& names)
{
    std::vector<std::unique_ptr<Player>> players;
    for (const QString& name : names) {
        players.push_back(std::make_unique<Player>(port));
        if (!players.back()->Register(name))
            players.back().reset();
    }
    return players;
}

// Every client's digest, as compared after each move.
inline bool In_step(const QList<RenderArea*>& clients, int timeout_ms = wait_ms)
{
    return QTest::qWaitFor(
        [&] {
            const QList<int> first = game_fixture::Digest(*clients[0]);
            for (RenderArea* client : clients)
                if (game_fixture::Digest(*client) != first)
                    return false;
            return true;
        },
        timeout_ms);
}

// The player whose seat is to move, or null when the game has ended for all.
inline RenderArea* Mover(const QList<RenderArea*>& players)
{
    for (RenderArea* area : players)
        if (area->game_state == GAME_PLAYING && area->local_seat == area->player_to_move)
            return area;
    return nullptr;
}

// Seeks a game of `players` seats on `board_name` with players[0] and seats the
// others in order through the lobby; true once every one plays it.
inline bool Start_game(const QList<Player*>& players, const QString& board_name, int minutes = 30)
{
    players[0]->Seek(board_name, int(players.size()), minutes);
    for (int seat = 1; seat < players.size(); ++seat)
        if (!players[seat]->Join(seat))
            return false;
    return QTest::qWaitFor(
        [&] {
            for (Player* player : players)
                if (player->Area().game_state != GAME_PLAYING)
                    return false;
            return true;
        },
        wait_ms);
}

// Players registered under `names` and seated in that order in one game on
// `board_name`, as most tests begin.
struct Table {
    std::vector<std::unique_ptr<Player>> users;
    QList<RenderArea*> clients;  // the users' board widgets in seat order

    bool Open(quint16 port, const QStringList& names, const QString& board_name, int minutes = 30)
    {
        users = Register_players(port, names);
        QList<Player*> seated;
        for (auto& user : users) {
            if (!user)
                return false;
            seated << user.get();
            clients << &user->Area();
        }
        return Start_game(seated, board_name, minutes);
    }
};

// Plays seeded moves at the client whose seat is to move, checking after each
// that every client in `clients` (players and observers) holds the same digest;
// stops after `count` moves or at the end. Returns the moves played, -1 when the
// clients fell out of step or no client could move.
inline int Play_moves(const QList<RenderArea*>& players, const QList<RenderArea*>& clients,
                      QRandomGenerator& random, int count, quint32 pass_one_in = 10)
{
    for (int played = 0; played < count; ++played) {
        if (!In_step(clients))
            return -1;
        if (players[0]->game_state != GAME_PLAYING)
            return played;
        RenderArea* mover = Mover(players);
        if (!mover)
            return -1;
        mover->Game_make_next_move(game_fixture::Random_move(*mover, random, pass_one_in), true, true);
    }
    return In_step(clients) ? count : -1;
}

// Plays to the end; true when every client ended the game in step.
inline bool Play_to_end(const QList<RenderArea*>& players, const QList<RenderArea*>& clients,
                        QRandomGenerator& random, quint32 pass_one_in = 10)
{
    const int played = Play_moves(players, clients, random, 5000, pass_one_in);
    return played >= 0 && players[0]->game_state == GAME_FINISHED;
}

// Whether any loop captured territory: a tile owned by a seat with no piece on it.
inline bool Captured_anything(const RenderArea& area)
{
    for (const Tile* tile : std::as_const(area.tiles))
        if (tile->state >= TILE_PLAYER_1 && tile->state <= TILE_PLAYER_3 && !tile->piece)
            return true;
    return false;
}

// The server's database, read while the server runs (WAL mode allows it). Only
// games with their verdict count: an ended game is stored at once, pending it.
class Database {
public:
    explicit Database(const QString& file)
        : name_(QStringLiteral("online_test_%1").arg(quintptr(this)))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        database.setDatabaseName(file);
        database.open();
    }
    ~Database()
    {
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // The stored rating of an account, -1 when none.
    int Rating(const QString& name) const
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.prepare(QStringLiteral("SELECT rating FROM accounts WHERE name = ?"));
        query.addBindValue(name);
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }
    // "before --> after" of the account's seat in its last stored game.
    QString Last_change(const QString& name) const
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        query.prepare(QStringLiteral("SELECT rating_before, rating_after FROM game_seats WHERE name = ? "
                                     "AND outcome <> 'pending' ORDER BY game_id DESC LIMIT 1"));
        query.addBindValue(name);
        if (!query.exec() || !query.next())
            return QString();
        return query.value(0).toString() + QStringLiteral(" --> ") + query.value(1).toString();
    }
    QString Last_result() const
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        return query.exec(QStringLiteral("SELECT result FROM games WHERE pending = 0 ORDER BY id DESC LIMIT 1"))
                       && query.next()
                   ? query.value(0).toString()
                   : QString();
    }
    int Games() const
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM games WHERE pending = 0")) && query.next()
                   ? query.value(0).toInt()
                   : -1;
    }

private:
    QString name_;
};

}  // namespace online_fixture
