// Building and destroying the main window: the board widget with the chat row
// under it, the lobby dock with its three tables and the console dock.
#include "frontend/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

#include "client/lobby_table_model.h"
#include "frontend/renderarea.h"

namespace {

QTableView* Create_lobby_view(QStandardItemModel* model, const QList<int>& column_widths)
{
    auto* view = new QTableView;
    view->setModel(model);
    view->setSortingEnabled(true);
    view->setShowGrid(false);
    for (int column = 0; column < column_widths.size(); ++column)
        view->setColumnWidth(column, column_widths[column]);
    return view;
}

// A model of the lobby's own: sorting a table and removing many rows from it then
// cost one pass over the table.
QStandardItemModel* Create_lobby_model(const QStringList& headers, QObject* owner)
{
    auto* model = new Lobby_table_model(0, int(headers.size()), owner);
    model->setHorizontalHeaderLabels(headers);
    return model;
}

// Only the active colour group changes: an inactive window keeps the toolkit's.
void Set_active_window_color(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

MainWindow::MainWindow() : QMainWindow(nullptr)
{
    current_file.clear();
    untitled = true;
    setWindowTitle(tr("Quorbel"));

    central_widget = new QWidget(this);
    setCentralWidget(central_widget);

    // The board widget's constructor runs before main_window is set, so it must
    // not use the window.
    render_area = new RenderArea(central_widget);
    render_area->main_window = this;
    Connect_board_widget_reports();

    // The settings overwrite the board widget's defaults of the values they hold.
    readSettings();
    createActions();
    createMenus();
    createStatusBar();
    createToolBars();

    Create_chat_row();
    Create_designer_controls();

    auto* chat_row = new QGroupBox(tr(""), central_widget);
    auto* chat_layout = new QHBoxLayout(chat_row);
    // Narrow margins: the row is at most 40 pixels high, and the style's default
    // margins would squeeze the button's text.
    chat_layout->setContentsMargins(6, 2, 6, 2);
    chat_layout->addWidget(chat_target_combo);
    chat_layout->addWidget(chat_edit);
    chat_layout->addWidget(send_button);
    chat_row->setMaximumHeight(40);

    Lay_out_central_widget(chat_row);
    Create_docks_and_lobby();

    render_area->console = console;
    render_area->lists_tab_widget = lists_tab_widget;
    render_area->sought_games_view = sought_games_view;
    render_area->active_games_view = active_games_view;
    render_area->players_view = players_view;
    render_area->sought_games_model = sought_games_model;
    render_area->active_games_model = active_games_model;
    render_area->players_model = players_model;

    Set_window_colors();
}

MainWindow::~MainWindow()
{
    delete chat_target_combo;
    delete chat_edit;
    delete send_button;
    // Laid out or not, every designer control goes with the window.
    Delete_designer_controls();
    delete game_menu;
    delete help_menu;
    delete game_tool_bar;
    for (QAction* action : {login_action, logout_action, seek_action, stats_action, open_action,
                            save_action, save_as_action, save_board_action, close_action,
                            exit_action, about_action, help_action})
        delete action;

    // The board widget logs out and empties the lobby when it is torn down, so it
    // goes (with the central widget) before the docks and the models.
    delete central_widget;
    render_area = nullptr;
    delete lobby_dock;
    delete console_dock;
    delete sought_games_model;
    delete active_games_model;
    delete players_model;
}

RenderArea* MainWindow::GetRenderArea() const
{
    return render_area;
}

void MainWindow::Set_loop_strings_info(const QString& text)
{
    loop_info_label->setText(text);
}

void MainWindow::Show_loop_lines(const QList<QString>& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    Set_loop_strings_info(text);
}

void MainWindow::Set_mouse_hover_info(const QString& text)
{
    hover_info_label->setText(text);
}

void MainWindow::Connect_board_widget_reports()
{
    connect(render_area, &RenderArea::Status_message, this,
            [this](const QString& text, int milliseconds) {
                statusBar()->showMessage(text, milliseconds);
            });
    connect(render_area, &RenderArea::Game_file_named, this, &MainWindow::setCurrentFile);
    connect(render_area, &RenderArea::Game_begun, this, &MainWindow::Set_untitled);
    connect(render_area, &RenderArea::Working_board_replaced, this, &MainWindow::Set_controls);
    // Only the designer and debug layouts show the loop label (Lay_out_central_widget
    // asks the same), so in a game the lines of a capture are never joined: a move
    // can record a thousand loops.
    if (render_area->designer_mode || render_area->debug_mode)
        connect(render_area, &RenderArea::Loop_lines_recorded, this, &MainWindow::Show_loop_lines);
}

void MainWindow::Create_chat_row()
{
    chat_target_combo = new QComboBox;
    chat_target_combo->addItem(tr("Say to players"), int(CHAT_TO_PLAYERS));
    chat_target_combo->addItem(tr("Say to observers"), int(CHAT_TO_OBSERVERS));
    chat_target_combo->addItem(tr("Say to all"), int(CHAT_TO_ALL));
    chat_target_combo->setCurrentIndex(0);

    chat_edit = new QLineEdit;
    chat_edit->setMaxLength(240);
    connect(chat_edit, &QLineEdit::returnPressed, this, &MainWindow::chat_message_completed);

    chat_target_combo->setMinimumHeight(20);
    chat_edit->setMinimumHeight(20);

    send_button = new QPushButton(QStringLiteral("Send message"));
    connect(send_button, &QPushButton::clicked, this, &MainWindow::chat_message_completed);
}

void MainWindow::Lay_out_central_widget(QWidget* chat_row)
{
    auto* grid = new QGridLayout(central_widget);
    grid->addWidget(render_area, 0, 0, 1, 6);
    grid->addWidget(chat_row, 1, 0, 1, -1);

    if (render_area->designer_mode) {
        grid->setRowMinimumHeight(1, 6);
        grid->addWidget(shape_label, 2, 0, Qt::AlignLeft);
        grid->addWidget(shape_combo, 2, 1, Qt::AlignLeft);
        grid->addWidget(tiling_size_label, 2, 2, Qt::AlignLeft);
        grid->addWidget(tiling_size_spin, 2, 3, Qt::AlignLeft);
        grid->addWidget(tiles_count_label, 2, 4, Qt::AlignLeft);
        grid->addWidget(tiles_count_spin, 2, 5, Qt::AlignLeft);
        grid->addWidget(make_border_button, 2, 6, Qt::AlignLeft);
        grid->addWidget(tiles_omit_max_steps_label, 3, 0, Qt::AlignLeft);
        grid->addWidget(tiles_omit_max_steps_spin, 3, 1, Qt::AlignLeft);
        grid->addWidget(tiles_omit_max_distance_label, 3, 2, Qt::AlignLeft);
        grid->addWidget(tiles_omit_max_distance_spin, 3, 3, Qt::AlignLeft);
        grid->addWidget(hover_info_label, 3, 4, Qt::AlignLeft);
        grid->addWidget(loop_info_label, 4, 4, Qt::AlignLeft);
    } else if (render_area->debug_mode) {
        grid->addWidget(loop_info_label, 2, 4, Qt::AlignLeft);
    }
}

void MainWindow::Create_docks_and_lobby()
{
    lobby_dock = new QDockWidget(tr(" == Game and player information =="), this);
    lobby_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    lobby_dock->setAllowedAreas(Qt::BottomDockWidgetArea);
    console_dock = new QDockWidget(tr(" == Game and player dialog =="), this);
    console_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    console_dock->setAllowedAreas(Qt::RightDockWidgetArea);

    // Left editable: a click moves the point where later lines are inserted.
    console = new QTextEdit(console_dock);
    lists_tab_widget = new QTabWidget(lobby_dock);

    const QStringList game_headers = {
        QStringLiteral("Time Limit"), QStringLiteral("Tiling"),   QStringLiteral("Board"),
        QStringLiteral("Minimum Rank"), QStringLiteral("Players"), QStringLiteral("Player 1"),
        QStringLiteral("Player 2"),   QStringLiteral("Player 3")};
    const QStringList player_headers = {QStringLiteral("Name"), QStringLiteral("Rank"),
                                        QStringLiteral("Available")};
    sought_games_model = Create_lobby_model(game_headers, this);
    active_games_model = Create_lobby_model(game_headers, this);
    players_model = Create_lobby_model(player_headers, this);

    const QList<int> game_widths = {90, 60, 200, 110, 80, 150, 150, 150};
    players_view = Create_lobby_view(players_model, {90, 60, 100});
    sought_games_view = Create_lobby_view(sought_games_model, game_widths);
    active_games_view = Create_lobby_view(active_games_model, game_widths);

    lists_tab_widget->addTab(sought_games_view, QStringLiteral("Sought Games"));
    lists_tab_widget->addTab(active_games_view, QStringLiteral("Active Games"));
    lists_tab_widget->addTab(players_view, QStringLiteral("Players"));
    lists_tab_widget->setTabToolTip(0, QStringLiteral("List of games sought by active players"));
    lists_tab_widget->setTabToolTip(1, QStringLiteral("List of games being played"));
    lists_tab_widget->setTabToolTip(2, QStringLiteral("List of players logged in"));

    connect(sought_games_view, &QTableView::clicked, this, &MainWindow::Sought_game_selected);
    connect(active_games_view, &QTableView::clicked, this, &MainWindow::Active_game_selected);
    connect(players_view, &QTableView::clicked, this, &MainWindow::Player_selected);

    lobby_dock->setWidget(lists_tab_widget);
    addDockWidget(Qt::BottomDockWidgetArea, lobby_dock);
    console_dock->setWidget(console);
    addDockWidget(Qt::RightDockWidgetArea, console_dock);
    console_dock->setMinimumWidth(250);
    lobby_dock->setMinimumHeight(150);
}

void MainWindow::Set_window_colors()
{
    const QColor dock_color(204, 204, 102);
    Set_active_window_color(lobby_dock, dock_color);
    Set_active_window_color(console_dock, dock_color);

    QPalette tabs = lists_tab_widget->palette();
    tabs.setBrush(QPalette::Active, QPalette::Window,
                  QBrush(tabs.color(QPalette::Active, QPalette::Window), Qt::SolidPattern));
    tabs.setColor(QPalette::Active, QPalette::WindowText, Qt::darkRed);
    lists_tab_widget->setPalette(tabs);
    lists_tab_widget->setAutoFillBackground(true);

    // The designer's controls and the debug labels sit on the toolkit's colour.
    if (render_area->designer_mode || render_area->debug_mode) {
        central_widget->setPalette(central_widget->palette());
        central_widget->setAutoFillBackground(true);
    } else {
        Set_active_window_color(central_widget, Qt::black);
    }
}
