// MainWindow: the program's one top-level window. It owns the board widget, the
// chat row under it, the lobby dock (three tables) and the console dock, and hands
// the console and the lobby models to the board widget, which fills them itself.
//
// Assumption to keep in mind: the board widget's tear-down writes to the console
// and empties the lobby models, so it must be destroyed before them; the
// destructor deletes in that order on purpose.
#pragma once

#include <QMainWindow>
#include <QModelIndex>
#include <QString>

#include <functional>

class BoardPiecesSpec;
class CredentialStore;
class QCloseEvent;
class QAction;
class QComboBox;
class QDockWidget;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolBar;
class RenderArea;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    RenderArea* GetRenderArea() const;
    void Set_loop_strings_info(const QString& text);
    // The recorded loops' lines, each ended by a line break, on the loop label.
    void Show_loop_lines(const QList<QString>& lines);
    void Set_mouse_hover_info(const QString& text);
    // Fills the designer controls from a definition; only in designer mode.
    void Set_controls(BoardPiecesSpec* definition);
    // A game file was saved or opened: it names the window from now on.
    void setCurrentFile(const QString& fileName);
    // A new game began: no file holds it, so the next Save asks for a name.
    void Set_untitled();

    // The boxes and file dialogs of the file commands and of closing go through
    // these hooks, so that a test can answer them in place of a user. The defaults
    // are the toolkit's modal boxes and dialogs.
    using Information_box = std::function<void(QWidget* parent, const QString& title,
                                               const QString& text)>;
    using File_dialog = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& start)>;
    static void Show_information_box(QWidget* parent, const QString& title, const QString& text);
    static QString Ask_open_file_name(QWidget* parent, const QString& caption, const QString& start);
    static QString Ask_save_file_name(QWidget* parent, const QString& caption, const QString& start);
    Information_box report_information = Show_information_box;
    File_dialog ask_open_file_name = Ask_open_file_name;
    File_dialog ask_save_file_name = Ask_save_file_name;

    // Where the remembered password lives; made by readSettings, a child of the
    // window.
    CredentialStore* credential_store = nullptr;

    // What a clicked lobby cell offers: the game or player id it carries (0 for
    // none), and whether it is a "JOIN GAME" cell, with its game and seat.
    static int Cell_id(const QModelIndex& index);
    static bool Cell_join_request(const QModelIndex& index, int* id, int* seat);

    // The window's parts. Public, like the board widget's members, so that the
    // tests can inspect what the window built.
    QWidget* central_widget = nullptr;
    RenderArea* render_area = nullptr;
    QDockWidget* lobby_dock = nullptr;
    QDockWidget* console_dock = nullptr;
    QTextEdit* console = nullptr;
    QTabWidget* lists_tab_widget = nullptr;
    QTableView* sought_games_view = nullptr;
    QTableView* active_games_view = nullptr;
    QTableView* players_view = nullptr;
    QStandardItemModel* sought_games_model = nullptr;
    QStandardItemModel* active_games_model = nullptr;
    QStandardItemModel* players_model = nullptr;

    // The chat row
    QLineEdit* chat_edit = nullptr;
    QComboBox* chat_target_combo = nullptr;
    QPushButton* send_button = nullptr;

    // The board designer's controls: always created, laid out only in designer
    // mode, and without a parent otherwise, so that they never appear.
    QLabel* shape_label = nullptr;
    QComboBox* shape_combo = nullptr;
    QLabel* tiling_size_label = nullptr;
    QSpinBox* tiling_size_spin = nullptr;
    QLabel* tiles_count_label = nullptr;
    QSpinBox* tiles_count_spin = nullptr;
    QLabel* tiles_omit_max_steps_label = nullptr;
    QSpinBox* tiles_omit_max_steps_spin = nullptr;
    QLabel* tiles_omit_max_distance_label = nullptr;
    QDoubleSpinBox* tiles_omit_max_distance_spin = nullptr;
    QPushButton* make_border_button = nullptr;
    QLabel* hover_info_label = nullptr;
    QLabel* loop_info_label = nullptr;

    QString current_file;
    bool untitled = true;
    // Games begun since the window was built: a file dialog compares it before and
    // after, since the server may begin a game while the dialog is open.
    int games_begun = 0;

    // Commands
    QMenu* game_menu = nullptr;
    QMenu* help_menu = nullptr;
    QToolBar* game_tool_bar = nullptr;
    QAction* login_action = nullptr;
    QAction* logout_action = nullptr;
    QAction* seek_action = nullptr;
    QAction* stats_action = nullptr;
    QAction* open_action = nullptr;
    QAction* save_action = nullptr;
    QAction* save_as_action = nullptr;
    QAction* save_board_action = nullptr;
    QAction* close_action = nullptr;
    QAction* exit_action = nullptr;
    QAction* about_action = nullptr;
    QAction* help_action = nullptr;

protected:
    // Warns when a rated game is abandoned, writes the settings, always closes
    // (frontend/mainwindow_settings.cpp).
    void closeEvent(QCloseEvent* event) override;

private slots:
    void chat_message_completed();
    void shape_changed(int row);
    void tiles_count_Changed(int value);
    void tiling_size_Changed(int value);
    void tiles_omit_max_steps_Changed(int value);
    void tiles_omit_max_distance_Changed(double value);
    void Make_border_neutral();
    void Show_login_register_dialog();
    void Show_seek_game_dialog();
    void Logout();
    void Show_stats();
    void Sought_game_selected(const QModelIndex& index);
    void Active_game_selected(const QModelIndex& index);
    void Player_selected(const QModelIndex& index);
    void open();
    bool save();
    bool saveAs();
    void save_board();
    void about();
    void help();

private:
    // ---- Construction and lobby views (frontend/mainwindow_construction.cpp) ----
    // The board widget's reports: status texts, the file it names, the working board
    // it replaced and, where a layout shows them, the loop lines.
    void Connect_board_widget_reports();
    void Create_chat_row();
    void Lay_out_central_widget(QWidget* chat_row);
    void Create_docks_and_lobby();
    void Set_window_colors();

    // ---- Designer controls (frontend/mainwindow_designer.cpp) -------------------
    void Create_designer_controls();
    void Delete_designer_controls();

    // ---- Actions, menus, toolbar, status bar (frontend/mainwindow_actions.cpp) ---
    void createActions();
    void createMenus();
    void createStatusBar();
    void createToolBars();

    // ---- Settings (frontend/mainwindow_settings.cpp) ----------------------------
    void readSettings();
    void writeSettings();
    void Offer_remembered_password(const QString& address, const QString& stored);

    // ---- File commands (frontend/mainwindow_file_commands.cpp) ------------------
    QString strippedName(const QString& fullFileName) const;
    // Refuses, with its box, to open a file over the game now shown.
    bool Open_refused();
};
