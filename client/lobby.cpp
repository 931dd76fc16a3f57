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
#include "frontend/renderarea.h"

#include "frontend/server_text.h"
#include "protocol/lobby_text.h"
#include "protocol/number.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QStandardItemModel>
#include <QStringList>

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
    auto* item = new QStandardItem(text);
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
    for (const char* word : {"Tri", "Quad", "Hex"})
        if (board_name.contains(QLatin1String(word)))
            return QString::fromLatin1(word);
    return QString();
}

// Removes the recorded row of `id`; an id that is not recorded removes nothing.
void Remove_row(QHash<int, QString>* texts, Lobby_rows* rows, QStandardItemModel* model, int id)
{
    texts->remove(id);
    const int row = rows->Take(id);
    if (model && row >= 0 && row < model->rowCount())
        model->removeRow(row);
}

// Records an entry and shows its cells, built whole, in the row after the last. An
// id already listed is replaced, so that a table always shows what its adds and
// removals leave. Without a table only the text is kept (the departure check reads
// it).
void Add_row(QHash<int, QString>* texts, Lobby_rows* rows, QStandardItemModel* model, int id,
             const QString& text, const std::function<QList<QStandardItem*>()>& cells)
{
    Remove_row(texts, rows, model, id);
    texts->insert(id, text);
    if (!model)
        return;
    rows->Append(id);
    model->appendRow(cells());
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
            Put_cell(&cells, 2, New_cell(board ? board->name : RenderArea::tr("Unknown board"),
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
    auto* model = qobject_cast<QStandardItemModel*>(sender());
    const Lobby_rows* rows = Lobby_rows_of(model);
    if (!rows)
        return;
    for (const QPair<int, int>& entry : rows->Entries())
        lobby_row_anchors.append({entry, QPersistentModelIndex(model->index(entry.second, 0))});
}

void RenderArea::Reread_lobby_rows()
{
    Lobby_rows* rows = Lobby_rows_of(sender());
    if (rows && !lobby_row_anchors.isEmpty()) {
        // An anchor that the layout change invalidated keeps the row it had.
        QList<QPair<int, int>> id_rows;
        id_rows.reserve(lobby_row_anchors.size());
        for (const auto& [entry, anchor] : std::as_const(lobby_row_anchors))
            id_rows.append({entry.first, anchor.isValid() ? anchor.row() : entry.second});
        rows->Reorder(id_rows);
    }
    lobby_row_anchors.clear();
}

void RenderArea::Add_remove_game(bool add, bool sought, int id, const QString& text)
{
    QHash<int, QString>& texts = sought ? sought_game_texts : active_game_texts;
    Lobby_rows& rows = sought ? sought_game_rows : active_game_rows;
    QStandardItemModel* model = sought ? sought_games_model : active_games_model;
    if (!add) {
        Remove_row(&texts, &rows, model, id);
        return;
    }
    if (model)
        Follow_lobby_sorting(model);
    Add_row(&texts, &rows, model, id, text,
            [this, sought, id, &text] { return Game_cells(*this, sought, id, text); });
}

void RenderArea::Add_remove_player(bool add, int key, int id, const QString& text)
{
    if (!add) {
        Remove_row(&player_texts, &player_rows, players_model, key);
        return;
    }
    // A text without a cell would be a row record without a row, and removals by it
    // would take other players' rows.
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() <= protocol::player_text::first_cell)
        return;
    if (players_model)
        Follow_lobby_sorting(players_model);
    Add_row(&player_texts, &player_rows, players_model, key, text,
            [&fields, id] { return Player_cells(fields, id); });
}

void RenderArea::Sought_game_selected(int id, int seat)
{
    if (Refused_during_play(this))
        return;
    Write_to_server(QStringLiteral("accept_game::") + QString::number(id) + QLatin1Char(',')
                    + QString::number(seat));
}

void RenderArea::Active_game_selected(int id)
{
    if (Refused_during_play(this))
        return;
    Write_to_server(QStringLiteral("active_game_observe::") + QString::number(id));
}

void RenderArea::Observe_active_game() {}

void RenderArea::Request_players_list()
{
    Write_to_server(QStringLiteral("players::"));
}

void RenderArea::Request_sought_games_list()
{
    Write_to_server(QStringLiteral("sought_games::ALL"));
}

void RenderArea::Request_active_games_list()
{
    Write_to_server(QStringLiteral("active_games::ALL"));
}

namespace {

// The header labels stay; only the rows and the bookkeeping go.
void Empty_table(QHash<int, QString>* texts, Lobby_rows* rows, QStandardItemModel* model)
{
    texts->clear();
    rows->clear();
    if (model)
        model->removeRows(0, model->rowCount());
}

}  // namespace

void RenderArea::Empty_sought_games_table()
{
    Empty_table(&sought_game_texts, &sought_game_rows, sought_games_model);
}

void RenderArea::Empty_active_games_table()
{
    Empty_table(&active_game_texts, &active_game_rows, active_games_model);
}

void RenderArea::Empty_players_table()
{
    Empty_table(&player_texts, &player_rows, players_model);
}
