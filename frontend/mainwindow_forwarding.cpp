// The thin slots that pass the user's lobby clicks, chat line and menu commands
// on to the board widget, where the connection and the game do the work.
#include "frontend/mainwindow.h"

#include <QComboBox>
#include <QLineEdit>

#include "frontend/renderarea.h"

int MainWindow::Cell_id(const QModelIndex& index)
{
    // A cell without an id reads as 0, which names nothing.
    return index.data(Qt::UserRole).toInt();
}

bool MainWindow::Cell_join_request(const QModelIndex& index, int* id, int* seat)
{
    *id = Cell_id(index);
    *seat = index.data(Qt::UserRole + 1).toInt();
    return *id > 0 && index.data(Qt::DisplayRole).toString() == QLatin1String("JOIN GAME");
}

void MainWindow::Player_selected(const QModelIndex& index)
{
    const int id = Cell_id(index);
    if (id > 0)
        render_area->selected_player_id = id;
}

void MainWindow::Active_game_selected(const QModelIndex& index)
{
    const int id = Cell_id(index);
    if (id > 0)
        render_area->Active_game_selected(id);
}

void MainWindow::Sought_game_selected(const QModelIndex& index)
{
    int id = 0;
    int seat = 0;
    if (Cell_join_request(index, &id, &seat))
        render_area->Sought_game_selected(id, seat);
}

void MainWindow::Show_stats()
{
    render_area->Player_statistics();
}

void MainWindow::Logout()
{
    render_area->Logout();
}

void MainWindow::Show_seek_game_dialog()
{
    render_area->Seek_game();
}

void MainWindow::Show_login_register_dialog()
{
    render_area->Login_or_register();
}

void MainWindow::chat_message_completed()
{
    // An empty line is passed on like any other, and the line is cleared whether
    // or not the message could be sent.
    const int target = chat_target_combo->itemData(chat_target_combo->currentIndex()).toInt();
    render_area->Send_chat_message(target, chat_edit->text());
    chat_edit->clear();
}
