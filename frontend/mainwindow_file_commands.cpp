// Opening and saving game files from the menus, and the window title that names
// the current file. Only a finished game may be saved, and no file is opened
// over a rated game in play; every refusal is an information box. A file names
// the window only while it holds the game shown: a new game is untitled.
#include "frontend/mainwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "engine/game_types.h"
#include "frontend/renderarea.h"

void MainWindow::Show_information_box(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
}

QString MainWindow::Ask_open_file_name(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getOpenFileName(parent, caption, start);
}

QString MainWindow::Ask_save_file_name(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getSaveFileName(parent, caption, start);
}

bool MainWindow::Open_refused()
{
    if (render_area->logged_in && render_area->game_state == GAME_PLAYING) {
        report_information(this, render_area->app_title,
                           tr("You cannot open a saved game while playing a rated game."));
        return true;
    }
    return false;
}

void MainWindow::open()
{
    if (Open_refused())
        return;
    const QString file_name = ask_open_file_name(this, tr("Open File"), QDir::currentPath());
    // The dialog runs a nested event loop in which the server may begin a game: it is
    // asked again, so that a game begun meanwhile is not replaced.
    if (file_name.isEmpty() || Open_refused())
        return;
    render_area->Load_game(file_name);
}

bool MainWindow::save()
{
    // saveAs refuses an unfinished game, with the same box and result.
    if (untitled || render_area->game_state != GAME_FINISHED)
        return saveAs();
    return render_area->Save_game(current_file);
}

bool MainWindow::saveAs()
{
    if (render_area->game_state != GAME_FINISHED) {
        report_information(this, render_area->app_title, tr("You cannot save an unfinished game."));
        return true;
    }
    // The game as it stands now is saved, whatever begins while the dialog is open;
    // a file that holds an earlier game than the one shown does not name the window.
    const QString text = render_area->Saved_game_text();
    const int games_before = games_begun;
    const QString file_name = ask_save_file_name(this, tr("Save As"), current_file);
    if (file_name.isEmpty())
        return false;
    return render_area->Write_saved_game(file_name, text, games_begun == games_before);
}

void MainWindow::setCurrentFile(const QString& fileName)
{
    untitled = false;
    const QFileInfo info(fileName);
    // A file removed right after it was written has no canonical path; its
    // absolute path still names it.
    current_file = info.canonicalFilePath();
    if (current_file.isEmpty())
        current_file = info.absoluteFilePath();
    setWindowTitle(tr("%1[*]").arg(strippedName(current_file)));
}

void MainWindow::Set_untitled()
{
    ++games_begun;
    untitled = true;
    current_file.clear();
    // The title a window has without a file: the program's, and the player's name
    // once logged in.
    QString title = render_area->app_title;
    if (render_area->logged_in)
        title += QStringLiteral(" - ") + render_area->player_name;
    setWindowTitle(title);
}

QString MainWindow::strippedName(const QString& fullFileName) const
{
    return QFileInfo(fullFileName).fileName();
}
