// The main window's commands: twelve actions, the "&Game" and "&Help" menus, the
// toolbar, the status bar's first message, and the About, help and "Save board"
// slots. Actions are never disabled: the slots themselves refuse what the state
// does not allow, with a message.
#include "frontend/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

#include "frontend/help_browser.h"
#include "frontend/renderarea.h"

// Each action is created with the window as its parent and connected here, so this must run before
// createMenus and createToolBars, which only add these pointers. The window's destructor deletes
// all twelve itself.
void MainWindow::createActions()
{
    login_action = new QAction(QIcon(QStringLiteral(":/images/login.png")),
                               tr("Login or register"), this);
    login_action->setShortcut(QKeySequence(tr("Ctrl+L")));
    login_action->setStatusTip(tr("Login or register"));
    // The login, logout, seek and stats slots only forward to the board widget, which holds the
    // connection state and decides what each command may do.
    connect(login_action, &QAction::triggered, this, &MainWindow::Show_login_register_dialog);

    logout_action = new QAction(QIcon(QStringLiteral(":/images/logout.png")), tr("Logout"), this);
    logout_action->setStatusTip(tr("Logout"));
    connect(logout_action, &QAction::triggered, this, &MainWindow::Logout);

    seek_action = new QAction(QIcon(QStringLiteral(":/images/seek.png")), tr("Seek game"), this);
    seek_action->setShortcut(QKeySequence(tr("Ctrl+N")));
    seek_action->setStatusTip(tr("Seek a game with selected parameters"));
    connect(seek_action, &QAction::triggered, this, &MainWindow::Show_seek_game_dialog);

    stats_action = new QAction(QIcon(QStringLiteral(":/images/stats.png")),
                               tr("Player statistics"), this);
    stats_action->setShortcut(QKeySequence(tr("Ctrl+P")));
    stats_action->setStatusTip(tr("Show statistics of selected player"));
    connect(stats_action, &QAction::triggered, this, &MainWindow::Show_stats);

    open_action = new QAction(QIcon(QStringLiteral(":/images/open.png")), tr("&Open"), this);
    open_action->setShortcut(QKeySequence(tr("Ctrl+O")));
    open_action->setStatusTip(tr("Open a saved game"));
    connect(open_action, &QAction::triggered, this, &MainWindow::open);

    save_action = new QAction(QIcon(QStringLiteral(":/images/save.png")), tr("&Save"), this);
    save_action->setShortcut(QKeySequence(tr("Ctrl+S")));
    save_action->setStatusTip(tr("Save the finished game"));
    connect(save_action, &QAction::triggered, this, &MainWindow::save);

    // Save As, Close, Exit, About and Help get no icon; of them, only Save As would fit the
    // toolbar, and createToolBars leaves it out.
    save_as_action = new QAction(tr("Save &As..."), this);
    save_as_action->setStatusTip(tr("Save the game under a new name"));
    connect(save_as_action, &QAction::triggered, this, &MainWindow::saveAs);

    // Save board is built in every mode, but createMenus and createToolBars add it only when the
    // board widget is in designer mode.
    save_board_action = new QAction(QIcon(QStringLiteral(":/images/quorbel_color.png")),
                                    tr("Save board"), this);
    save_board_action->setStatusTip(tr("Save board"));
    connect(save_board_action, &QAction::triggered, this, &MainWindow::save_board);

    close_action = new QAction(tr("&Close"), this);
    close_action->setShortcut(QKeySequence(tr("Ctrl+W")));
    close_action->setStatusTip(tr("Close this window"));
    // Close goes through QWidget::close, so closeEvent runs and writes the settings. Exit asks the
    // application to close every top-level window, and each one gets its own close event.
    connect(close_action, &QAction::triggered, this, &QWidget::close);

    exit_action = new QAction(tr("E&xit"), this);
    exit_action->setShortcut(QKeySequence(tr("Ctrl+Q")));
    exit_action->setStatusTip(tr("Exit the application"));
    connect(exit_action, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    about_action = new QAction(tr("&About"), this);
    about_action->setStatusTip(tr("Show the application's About box"));
    connect(about_action, &QAction::triggered, this, &MainWindow::about);

    help_action = new QAction(tr("&Help"), this);
    help_action->setStatusTip(tr("Show the help pages"));
    connect(help_action, &QAction::triggered, this, &MainWindow::help);
}

// This reads render_area->designer_mode, so the board widget must already exist when it runs; the
// constructor creates it first. The separators split the Game menu into login, lobby, file and
// window groups.
void MainWindow::createMenus()
{
    game_menu = menuBar()->addMenu(tr("&Game"));
    game_menu->addAction(login_action);
    game_menu->addAction(logout_action);
    game_menu->addSeparator();
    game_menu->addAction(seek_action);
    game_menu->addAction(stats_action);
    game_menu->addSeparator();
    game_menu->addAction(open_action);
    game_menu->addAction(save_action);
    game_menu->addAction(save_as_action);
    if (render_area->designer_mode) {
        menuBar()->addSeparator();
        game_menu->addAction(save_board_action);
    }
    game_menu->addSeparator();
    game_menu->addAction(close_action);
    game_menu->addAction(exit_action);

    // The separator on the menu bar sets the Help menu apart from Game; whether it is drawn
    // depends on the style.
    menuBar()->addSeparator();

    help_menu = menuBar()->addMenu(tr("&Help"));
    help_menu->addAction(about_action);
    help_menu->addAction(help_action);
}

void MainWindow::createStatusBar()
{
    // With no timeout, "Ready" stays until the board widget's Status_message replaces it.
    statusBar()->showMessage(tr("Ready"));
}

// The icons are square, with the side taken from the board widget's toolbar_icon_size. Only
// actions with icons are placed here.
void MainWindow::createToolBars()
{
    game_tool_bar = addToolBar(tr("Game"));
    game_tool_bar->setIconSize(QSize(render_area->toolbar_icon_size, render_area->toolbar_icon_size));
    game_tool_bar->addAction(login_action);
    game_tool_bar->addAction(logout_action);
    game_tool_bar->addSeparator();
    game_tool_bar->addAction(seek_action);
    game_tool_bar->addAction(stats_action);
    game_tool_bar->addSeparator();
    game_tool_bar->addAction(open_action);
    game_tool_bar->addAction(save_action);
    if (render_area->designer_mode)
        game_tool_bar->addAction(save_board_action);
}

void MainWindow::about()
{
    // The box is modal and parented to this window.
    QMessageBox::about(this, tr("About"), tr("<p>Existance</p>"));
}

void MainWindow::help()
{
    // The static call opens the help contents page by its file name, independently of this window.
    HelpBrowser::ShowPage("quorbel_contents.html");
}

void MainWindow::save_board()
{
    // The board widget writes the board; this slot is reachable only through the designer-mode
    // action.
    render_area->Save_board();
}
