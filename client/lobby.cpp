// The lobby's two requests that a click sends: joining a sought game in a seat,
// and observing an active game.
#include "frontend/renderarea.h"

#include <QStandardItemModel>

void RenderArea::Sought_game_selected(int id, int seat)
{
    // Sending "accept_game" for the clicked seat comes with the lobby tables.
    Q_UNUSED(id);
    Q_UNUSED(seat);
}

void RenderArea::Active_game_selected(int id)
{
    // Sending "active_game_observe" comes with the lobby tables.
    Q_UNUSED(id);
}

void RenderArea::Observe_active_game() {}

void RenderArea::Add_remove_game(bool add, bool sought, int id, const QString& text)
{
    // The lobby rows come with the lobby tables.
    Q_UNUSED(add);
    Q_UNUSED(sought);
    Q_UNUSED(id);
    Q_UNUSED(text);
}

void RenderArea::Add_remove_player(bool add, int key, int id, const QString& text)
{
    Q_UNUSED(add);
    Q_UNUSED(key);
    Q_UNUSED(id);
    Q_UNUSED(text);
}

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
void Empty_table(QHash<int, QString>* texts, QHash<int, int>* rows, QStandardItemModel* model)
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
