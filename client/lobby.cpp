// The lobby tables: the game texts and player texts that the server lists become
// rows of the main window's three models, and are found again for removal; and the
// two requests a click sends: joining a sought game in a seat, observing an active
// game.
//
// Assumption to keep in mind: the row records must name the row that shows each
// entry at every moment, also after the user sorted a table. A sort moves rows
// without telling us, so each model's layout change re-reads the recorded rows
// through persistent indexes taken just before it. Rows go into a model whole, one
// insertion each, so that only a sort changes a layout: a cell set into a model
// changes its layout, and the re-reading would run over every row for each cell.
// The removals a burst of pushes brings wait and go together (a view spends a pass
// over the table on each change it hears of): until the next message that is no
// lobby push, or a slice's time after the reading stopped. Until then the records
// still count the rows they leave, so they name every row right at every moment.
#include "frontend/renderarea.h"

#include "client/lobby_table_model.h"
#include "frontend/server_text.h"
#include "protocol/constants.h"
#include "protocol/lobby_text.h"
#include "protocol/message_words.h"
#include "protocol/number.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

const QString join_text = QStringLiteral("JOIN GAME");
const QString waiting_text = QStringLiteral("WAITING FOR PLAYER");
const QString no_seat_text = QStringLiteral("--");

namespace game_field = protocol::game_text;

// The columns of the first, second and third player; the first replaces the
// creator's id.
constexpr int first_player_column = 5;
// Fields from here on each show in the column of their own number.
constexpr int first_extra_field = game_field::Field_count(game_field::most_players);

// One cell of a lobby table. The tables show what the server lists: a user edits
// nothing in them.
QStandardItem* New_cell(const QString& text, int id)
{
    auto* item = new Lobby_cell(text);
    item->setData(id, Qt::UserRole);
    item->setEditable(false);
    return item;
}

QStandardItem* New_join_cell(const QString& text, int id, int seat)
{
    QStandardItem* item = New_cell(text, id);
    item->setData(seat, Qt::UserRole + 1);
    return item;
}

// The word the "Tiling" column shows, read from the board's name (case matters).
QString Shape_word(const QString& board_name)
{
    for (const int shape : {SHAPE_TRI, SHAPE_QUAD, SHAPE_HEX}) {
        const QString word = protocol::Shape_word(shape);
        if (board_name.contains(word))
            return word;
    }
    return QString();
}

// One lobby table's records and its model (none where the main window gave none).
struct Table {
    QHash<int, QString>* texts;
    Lobby_rows* rows;
    QStandardItemModel* model;
};

Table Games_table(RenderArea& area, bool sought)
{
    if (sought)
        return {&area.sought_game_texts, &area.sought_game_rows, area.sought_games_model};
    return {&area.active_game_texts, &area.active_game_rows, area.active_games_model};
}

Table Players_table(RenderArea& area)
{
    return {&area.player_texts, &area.player_rows, area.players_model};
}

// Removes the recorded row of `id`, at once or (`later`) together with the other
// rows a burst of pushes removes; an id that is not recorded removes nothing.
void Remove_row(const Table& table, int id, bool later)
{
    table.texts->remove(id);
    if (later && table.model) {
        table.rows->Retire(id);
        return;
    }
    const int row = table.rows->Take(id);
    if (table.model && row >= 0 && row < table.model->rowCount())
        table.model->removeRow(row);
}

// Records an entry and shows its cells, built whole, in the row after the last. An
// id already listed is replaced, so that a table always shows what its adds and
// removals leave. Without a table only the text is kept (the departure check reads
// it).
void Add_row(const Table& table, int id, bool later, const QString& text,
             const std::function<QList<QStandardItem*>()>& cells)
{
    Remove_row(table, id, later);
    table.texts->insert(id, text);
    if (!table.model)
        return;
    table.rows->Append(id);
    table.model->appendRow(cells());
}

// The retired rows go from the records and from the model together.
void Apply_removals(const Table& table)
{
    QList<int> rows = table.rows->Take_retired();
    if (rows.isEmpty() || !table.model)
        return;
    if (auto* lobby_model = qobject_cast<Lobby_table_model*>(table.model)) {
        lobby_model->Remove_rows(rows);
        return;
    }
    // A model of the toolkit's own, as a test may give, loses them one by one.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : std::as_const(rows))
        if (row >= 0 && row < table.model->rowCount())
            table.model->removeRow(row);
}

// Puts a cell into a row being built; a later field for the same column replaces
// the earlier cell (a first player's cell replaces the creator's id).
void Put_cell(QList<QStandardItem*>* cells, int column, QStandardItem* item)
{
    if (cells->size() <= column)
        cells->resize(column + 1, nullptr);
    delete (*cells)[column];
    (*cells)[column] = item;
}

// The cells of a game text's row.
QList<QStandardItem*> Game_cells(const RenderArea& area, bool sought, int id,
                                 const QString& text)
{
    // In the sought-games table only the join cells name the game.
    const int cell_id = sought ? 0 : id;
    const QStringList fields = text.split(QLatin1Char(','));
    QList<QStandardItem*> cells;
    int players = 0;
    int creator = 0;
    QString name;
    for (int f = 0; f < fields.size() && f < RenderArea::max_lobby_columns; ++f) {
        const QString& field = fields[f];
        if (f == game_field::time_limit) {
            Put_cell(&cells, 0, New_cell(QString::number(protocol::Number(field) / 60)
                                             + QStringLiteral(" minutes"), cell_id));
        } else if (f == game_field::board) {
            // A board the boards file does not hold shows as unknown; no shape word.
            const BoardPiecesSpec* board = area.Listed_board(qint64(protocol::Number(field)) + 1);
            Put_cell(&cells, 1, New_cell(board ? Shape_word(board->name) : QString(), cell_id));
            Put_cell(&cells, 2,
                     New_cell(board ? board->name.trimmed() : RenderArea::tr("Unknown board"),
                              cell_id));
        } else if (f >= game_field::minimum_rank && f <= game_field::creator) {
            // The minimum rank, players and creator columns have the fields' numbers.
            Put_cell(&cells, f, New_cell(Shown_server_text(field), cell_id));
            if (f == game_field::players)
                players = protocol::Number(field);
            else if (f == game_field::creator)
                creator = protocol::Number(field);
        } else if (f >= game_field::fixed_fields && f < first_extra_field) {
            const int player = (f - game_field::fixed_fields) / game_field::fields_per_player;
            if (f == game_field::Player_name(player))
                name = field;
            else if (f == game_field::Player_rating(player))
                Put_cell(&cells, first_player_column + player,
                         New_cell(Shown_server_text(name) + QStringLiteral(" (")
                                      + Shown_server_text(field) + QLatin1Char(')'),
                                  cell_id));
        } else if (f >= first_extra_field) {
            Put_cell(&cells, f, New_cell(Shown_server_text(field), cell_id));
        }
    }

    // The seats still free offer joining, except in the player's own game: the
    // second player's seat while the text lists no second player, the third's while
    // it lists no third (the count is raised by two past a missing second player).
    const QString join = creator == area.player_id ? waiting_text : join_text;
    int n = int(fields.size());
    if (n <= game_field::Player_id(1)) {
        QStandardItem* cell = New_join_cell(join, id, 1);
        cell->setIcon(area.Icon(QStringLiteral(":/images/quorbel.png")));
        Put_cell(&cells, 6, cell);
        n += 2;
    }
    if (n <= game_field::Player_id(2))
        Put_cell(&cells, 7, New_join_cell(players > 2 ? join : no_seat_text, id, 2));
    return cells;
}

// The cells of a player text's row: the fields after the key and the id.
QList<QStandardItem*> Player_cells(const QStringList& fields, int id)
{
    using protocol::player_text::first_cell;
    QList<QStandardItem*> cells;
    for (int f = first_cell; f < fields.size() && f - first_cell < RenderArea::max_lobby_columns;
         ++f)
        cells << New_cell(Shown_server_text(fields[f]), id);
    return cells;
}

// The lobby's requests wait while a game is being played; the user is told so.
bool Refused_during_play(RenderArea* area)
{
    if (area->game_state != GAME_PLAYING)
        return false;
    area->report_modal_warning(area, area->app_title,
                               RenderArea::tr("You must first finish the game you are playing."));
    return true;
}

}  // namespace

const BoardPiecesSpec* RenderArea::Listed_board(qint64 position) const
{
    // Position 0 is the local working copy, no board the server can name.
    if (position < 1 || position >= boards.size())
        return nullptr;
    return boards[int(position)];
}

Lobby_rows* RenderArea::Lobby_rows_of(const QObject* model)
{
    if (!model)
        return nullptr;
    if (model == sought_games_model)
        return &sought_game_rows;
    if (model == active_games_model)
        return &active_game_rows;
    if (model == players_model)
        return &player_rows;
    return nullptr;
}

void RenderArea::Follow_lobby_sorting(QStandardItemModel* model)
{
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &RenderArea::Anchor_lobby_rows, Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RenderArea::Reread_lobby_rows,
            Qt::UniqueConnection);
}

void RenderArea::Anchor_lobby_rows()
{
    lobby_row_anchors.clear();
    lobby_retired_anchors.clear();
    if (applying_lobby_removals)
        return;
    auto* model = qobject_cast<QStandardItemModel*>(sender());
    const Lobby_rows* rows = Lobby_rows_of(model);
    if (!rows)
        return;
    for (const QPair<int, int>& entry : rows->Entries())
        lobby_row_anchors.append({entry, QPersistentModelIndex(model->index(entry.second, 0))});
    for (int row : rows->Retired_rows())
        lobby_retired_anchors.append(QPersistentModelIndex(model->index(row, 0)));
}

void RenderArea::Reread_lobby_rows()
{
    Lobby_rows* rows = Lobby_rows_of(sender());
    if (rows && !(lobby_row_anchors.isEmpty() && lobby_retired_anchors.isEmpty())) {
        // An anchor that the layout change invalidated keeps the row it had.
        QList<QPair<int, int>> id_rows;
        id_rows.reserve(lobby_row_anchors.size());
        for (const auto& [entry, anchor] : std::as_const(lobby_row_anchors))
            id_rows.append({entry.first, anchor.isValid() ? anchor.row() : entry.second});
        const QList<int> retired_were = rows->Retired_rows();
        QList<int> retired_rows;
        for (int i = 0; i < lobby_retired_anchors.size(); ++i) {
            const QPersistentModelIndex& anchor = lobby_retired_anchors[i];
            retired_rows << (anchor.isValid() ? anchor.row() : retired_were.value(i));
        }
        rows->Reorder(id_rows, retired_rows);
    }
    lobby_row_anchors.clear();
    lobby_retired_anchors.clear();
}

void RenderArea::Add_remove_game(bool add, bool sought, int id, const QString& text)
{
    const Table table = Games_table(*this, sought);
    if (!add) {
        Remove_row(table, id, reading_from_server);
        return;
    }
    if (table.model)
        Follow_lobby_sorting(table.model);
    Add_row(table, id, reading_from_server, text,
            [this, sought, id, &text] { return Game_cells(*this, sought, id, text); });
}

void RenderArea::Add_remove_player(bool add, int key, int id, const QString& text)
{
    const Table table = Players_table(*this);
    if (!add) {
        Remove_row(table, key, reading_from_server);
        return;
    }
    // A text without a cell would be a row record without a row, and removals by it
    // would take other players' rows.
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() <= protocol::player_text::first_cell)
        return;
    if (table.model)
        Follow_lobby_sorting(table.model);
    Add_row(table, key, reading_from_server, text,
            [&fields, id] { return Player_cells(fields, id); });
}

bool RenderArea::Is_lobby_push(const QString& message)
{
    return protocol::Is_lobby_push(message);
}

void RenderArea::Apply_lobby_removals_soon()
{
    if (lobby_removals_due || !(sought_game_rows.Has_retired() || active_game_rows.Has_retired()
                                || player_rows.Has_retired()))
        return;
    lobby_removals_due = true;
    // Tied to the widget: it never outlives it.
    QTimer::singleShot(int(std::clamp<qint64>(read_slice_ms, 0, max_lobby_removal_wait_ms)), this,
                       [this] {
                           lobby_removals_due = false;
                           Apply_lobby_removals();
                       });
}

void RenderArea::Apply_lobby_removals()
{
    applying_lobby_removals = true;
    for (const Table& table : {Games_table(*this, true), Games_table(*this, false),
                               Players_table(*this)})
        Apply_removals(table);
    applying_lobby_removals = false;
}

void RenderArea::Sought_game_selected(int id, int seat)
{
    if (Refused_during_play(this))
        return;
    Write_to_server(protocol::Message_text(protocol::Word::accept_game,
                                          QString::number(id) + QLatin1Char(',') + QString::number(seat)));
}

void RenderArea::Active_game_selected(int id)
{
    if (Refused_during_play(this))
        return;
    observation_requests.insert(id);
    Write_to_server(protocol::Message_text(protocol::Word::active_game_observe, QString::number(id)));
}

void RenderArea::Observe_active_game() {}

void RenderArea::Request_players_list()
{
    Write_to_server(protocol::Message_text(protocol::Word::players));
}

void RenderArea::Request_sought_games_list()
{
    Write_to_server(protocol::Message_text(protocol::Word::sought_games, QStringLiteral("ALL")));
}

void RenderArea::Request_active_games_list()
{
    Write_to_server(protocol::Message_text(protocol::Word::active_games, QStringLiteral("ALL")));
}

namespace {

// The header labels stay; only the rows and the bookkeeping go.
void Empty_table(const Table& table)
{
    table.texts->clear();
    table.rows->clear();
    if (table.model)
        table.model->removeRows(0, table.model->rowCount());
}

}  // namespace

void RenderArea::Empty_sought_games_table()
{
    Empty_table(Games_table(*this, true));
}

void RenderArea::Empty_active_games_table()
{
    Empty_table(Games_table(*this, false));
}

void RenderArea::Empty_players_table()
{
    Empty_table(Players_table(*this));
}
