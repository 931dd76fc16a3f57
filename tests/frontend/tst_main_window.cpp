// A newly built main window: its menus, toolbar and status bar, the fixed docks,
// the empty lobby tables, the chat row, what it hands to the board widget, and the
// designer controls that stay hidden while designer mode is off.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

#include "tests/support/game_fixture.h"
#include "tests/test_main.h"
#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"

namespace {

// Menu or toolbar entries as texts, a separator as "--".
QStringList Entries(const QList<QAction*>& actions)
{
    QStringList entries;
    for (const QAction* action : actions)
        entries << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return entries;
}

// Reads the horizontal header text of each column in order, so a comparison with a literal list
// checks both the labels and their order; a model with no columns gives an empty list.
QStringList Header_labels(const QStandardItemModel* model)
{
    QStringList labels;
    for (int column = 0; column < model->columnCount(); ++column)
        labels << model->headerData(column, Qt::Horizontal).toString();
    return labels;
}

// The column count comes from the model the view shows, while the widths come from the view
// itself; the view must already have a model, because view->model() is dereferenced without a
// check.
QList<int> Column_widths(const QTableView* view)
{
    QList<int> widths;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        widths << view->columnWidth(column);
    return widths;
}

}  // namespace

// Each test slot gets a newly built window from init and loses it in cleanup, so no slot sees
// another slot's changes to menus, models, labels or the working board.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void game_menu_entries_with_designer_mode_off();
    void help_menu_entries();
    void actions_have_their_shortcuts_tips_and_icons();
    void toolbar_shows_six_buttons_in_three_groups();
    void status_bar_says_ready();
    void docks_cannot_be_closed_floated_or_moved();
    void lobby_has_three_empty_tables_with_headers();
    void chat_row_starts_with_say_to_players();
    void chat_line_takes_at_most_240_characters();
    void board_widget_gets_the_console_and_the_lobby();
    void central_area_holds_only_the_board_and_the_chat_row();
    void hidden_information_labels_still_take_their_texts();
    void set_controls_does_nothing_with_designer_mode_off();
    void clicking_a_player_selects_that_player();
    void designer_controls_change_and_regrow_the_working_board();

private:
    // Owned by the test between init and cleanup, and null outside a test slot.
    MainWindow* window = nullptr;
};

void TestMainWindow::initTestCase()
{
    // Registers the embedded resources before any window is built, so the icon checks find their
    // images.
    Q_INIT_RESOURCE(quorbel);
    // Every later test runs with the source tree as its working directory, so relative paths the
    // window uses resolve there.
    QVERIFY(QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR)));
}

void TestMainWindow::init()
{
    // A newly built window for each slot, put offline by the fixture before any test step runs.
    window = new MainWindow;
    game_fixture::Stay_offline(*window->render_area);
}

void TestMainWindow::cleanup()
{
    // Qt deletes the window's child objects along with it; resetting the pointer leaves no
    // dangling value between slots.
    delete window;
    window = nullptr;
}

void TestMainWindow::game_menu_entries_with_designer_mode_off()
{
    // The ampersand marks the mnemonic letter, so titles and entries are compared with it
    // included.
    QCOMPARE(window->game_menu->title(), QStringLiteral("&Game"));
    QCOMPARE(Entries(window->game_menu->actions()),
             (QStringList{"Login or register", "Logout", "--", "Seek game", "Player statistics",
                          "--", "&Open", "&Save", "Save &As...", "--", "&Close", "E&xit"}));
    // Built and connected in every mode, shown in no menu while the mode is off.
    QVERIFY(window->save_board_action);
    // The pointer is checked first so that the contains() check cannot pass merely because the
    // action was never built.
    QVERIFY(!window->game_menu->actions().contains(window->save_board_action));
}

void TestMainWindow::help_menu_entries()
{
    QCOMPARE(window->help_menu->title(), QStringLiteral("&Help"));
    QCOMPARE(Entries(window->help_menu->actions()), (QStringList{"&About", "&Help"}));
    // The separator between the two menus counts as an entry, so the menu bar lists three items.
    QCOMPARE(Entries(window->menuBar()->actions()), (QStringList{"&Game", "--", "&Help"}));
}

void TestMainWindow::actions_have_their_shortcuts_tips_and_icons()
{
    // Shortcuts are compared as QKeySequence values, so the portable text "Ctrl+L" matches
    // whatever native form the platform uses.
    QCOMPARE(window->login_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    QCOMPARE(window->seek_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(window->stats_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(window->open_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(window->save_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(window->close_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    QCOMPARE(window->exit_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    // Logout is the only checked action whose shortcut must be empty.
    QVERIFY(window->logout_action->shortcut().isEmpty());
    QCOMPARE(window->seek_action->statusTip(),
             QStringLiteral("Seek a game with selected parameters"));
    QCOMPARE(window->save_action->statusTip(), QStringLiteral("Save the finished game"));
    QCOMPARE(window->about_action->statusTip(), QStringLiteral("Show the application's About box"));
    // The icons are embedded, present before any game exists.
    for (QAction* action : {window->login_action, window->logout_action, window->seek_action,
                            window->stats_action, window->open_action, window->save_action,
                            window->save_board_action})
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    // Save As is expected to have no icon, unlike the seven actions checked in the loop above.
    QVERIFY(window->save_as_action->icon().isNull());
    // Only actions owned directly by the window are walked; each must start enabled, and the
    // failure message gives the text of the first one that is not.
    for (QAction* action : window->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
}

void TestMainWindow::toolbar_shows_six_buttons_in_three_groups()
{
    QCOMPARE(window->game_tool_bar->windowTitle(), QStringLiteral("Game"));
    // The toolbar's icons are fixed at 32 by 32 pixels.
    QCOMPARE(window->game_tool_bar->iconSize(), QSize(32, 32));
    // The toolbar repeats the first eight game menu entries, six texts and two separators, and
    // leaves out Close and Exit.
    QCOMPARE(Entries(window->game_tool_bar->actions()),
             (QStringList{"Login or register", "Logout", "--", "Seek game", "Player statistics",
                          "--", "&Open", "&Save"}));
}

void TestMainWindow::status_bar_says_ready()
{
    // Read right after construction, before any status tip could replace the message.
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Ready"));
}

void TestMainWindow::docks_cannot_be_closed_floated_or_moved()
{
    QCOMPARE(window->lobby_dock->windowTitle(), QStringLiteral(" == Game and player information =="));
    QCOMPARE(window->console_dock->windowTitle(), QStringLiteral(" == Game and player dialog =="));
    // NoDockWidgetFeatures removes closing, floating and moving together, so one comparison covers
    // all three for both docks.
    for (QDockWidget* dock : {window->lobby_dock, window->console_dock})
        QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(window->lobby_dock->allowedAreas(), Qt::BottomDockWidgetArea);
    QCOMPARE(window->console_dock->allowedAreas(), Qt::RightDockWidgetArea);
    // allowedAreas only limits where a dock may go; dockWidgetArea checks where each dock was
    // actually placed.
    QCOMPARE(window->dockWidgetArea(window->lobby_dock), Qt::BottomDockWidgetArea);
    QCOMPARE(window->dockWidgetArea(window->console_dock), Qt::RightDockWidgetArea);
    QCOMPARE(window->lobby_dock->minimumHeight(), 150);
    QCOMPARE(window->console_dock->minimumWidth(), 250);
    QCOMPARE(window->console_dock->widget(), window->console);
    QCOMPARE(window->lobby_dock->widget(), window->lists_tab_widget);
    // The console starts empty and is still editable.
    QVERIFY(window->console->toPlainText().isEmpty());
    QVERIFY(!window->console->isReadOnly());
}

void TestMainWindow::lobby_has_three_empty_tables_with_headers()
{
    const QStringList game_headers = {"Time Limit", "Tiling",   "Board",    "Minimum Rank",
                                      "Players",    "Player 1", "Player 2", "Player 3"};
    // The two game tables share these eight headers and eight widths, paired by position: Time
    // Limit is 90 wide, Board is 200, and each Player column is 150.
    const QList<int> game_widths = {90, 60, 200, 110, 80, 150, 150, 150};
    QTabWidget* tabs = window->lists_tab_widget;
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Sought Games"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Active Games"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Players"));
    QCOMPARE(tabs->tabToolTip(0), QStringLiteral("List of games sought by active players"));
    QCOMPARE(tabs->tabToolTip(1), QStringLiteral("List of games being played"));
    QCOMPARE(tabs->tabToolTip(2), QStringLiteral("List of players logged in"));
    QCOMPARE(tabs->widget(0), window->sought_games_view);
    QCOMPARE(tabs->widget(1), window->active_games_view);
    QCOMPARE(tabs->widget(2), window->players_view);

    // All three tables start with no rows.
    QCOMPARE(window->sought_games_model->rowCount(), 0);
    QCOMPARE(window->active_games_model->rowCount(), 0);
    QCOMPARE(window->players_model->rowCount(), 0);
    QCOMPARE(Header_labels(window->sought_games_model), game_headers);
    QCOMPARE(Header_labels(window->active_games_model), game_headers);
    QCOMPARE(Header_labels(window->players_model), (QStringList{"Name", "Rank", "Available"}));
    QCOMPARE(Column_widths(window->sought_games_view), game_widths);
    QCOMPARE(Column_widths(window->active_games_view), game_widths);
    // The players table has three columns, 90, 60 and 100 wide.
    QCOMPARE(Column_widths(window->players_view), (QList<int>{90, 60, 100}));
    for (QTableView* view :
         {window->sought_games_view, window->active_games_view, window->players_view}) {
        // Sorting is on and grid lines are off in all three tables.
        QVERIFY(view->isSortingEnabled());
        QVERIFY(!view->showGrid());
    }
}

void TestMainWindow::chat_row_starts_with_say_to_players()
{
    QComboBox* targets = window->chat_target_combo;
    QCOMPARE(targets->count(), 3);
    // The first target is selected at start.
    QCOMPARE(targets->currentIndex(), 0);
    QCOMPARE(targets->currentText(), QStringLiteral("Say to players"));
    QCOMPARE(targets->itemText(1), QStringLiteral("Say to observers"));
    QCOMPARE(targets->itemText(2), QStringLiteral("Say to all"));
    // Each target's item data equals its index, 0 to 2, so the data cannot drift from the order of
    // the entries unnoticed.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(targets->itemData(row).toInt(), row);
    QCOMPARE(window->send_button->text(), QStringLiteral("Send message"));
}

void TestMainWindow::chat_line_takes_at_most_240_characters()
{
    QCOMPARE(window->chat_edit->maxLength(), 240);
    // 300 keystrokes against a 240 limit: the line edit ignores the last 60, leaving exactly 240
    // characters.
    QTest::keyClicks(window->chat_edit, QString(300, QLatin1Char('a')));
    QCOMPARE(window->chat_edit->text().size(), 240);
}

void TestMainWindow::board_widget_gets_the_console_and_the_lobby()
{
    RenderArea* area = window->GetRenderArea();
    QVERIFY(area);
    // The accessor and the public member must be the same board widget, parented to the central
    // widget.
    QCOMPARE(area, window->render_area);
    QCOMPARE(area->main_window, window);
    QCOMPARE(area->parentWidget(), window->central_widget);
    // The board widget holds the same console, tab widget, views and models as the window, pointer
    // for pointer, so rows it adds appear in the lobby tables.
    QCOMPARE(area->console, window->console);
    QCOMPARE(area->lists_tab_widget, window->lists_tab_widget);
    QCOMPARE(area->sought_games_view, window->sought_games_view);
    QCOMPARE(area->active_games_view, window->active_games_view);
    QCOMPARE(area->players_view, window->players_view);
    QCOMPARE(area->sought_games_model, window->sought_games_model);
    QCOMPARE(area->active_games_model, window->active_games_model);
    QCOMPARE(area->players_model, window->players_model);
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorbel"));
}

void TestMainWindow::central_area_holds_only_the_board_and_the_chat_row()
{
    // qobject_cast gives null if the layout is not a grid, which the next line catches.
    auto* grid = qobject_cast<QGridLayout*>(window->central_widget->layout());
    QVERIFY(grid);
    // Two layout items only: the board at row 0, column 0, and the chat row, whose container is a
    // direct child of the central widget.
    QCOMPARE(grid->count(), 2);
    QCOMPARE(grid->itemAtPosition(0, 0)->widget(), window->render_area);
    QCOMPARE(window->chat_edit->parentWidget()->parentWidget(), window->central_widget);
    // Visibility only means something once the window is shown and exposed; before that every
    // child reports not visible, and the hidden check would pass for any widget.
    window->resize(1200, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The designer controls and both information labels exist but stay hidden while designer mode
    // is off.
    for (QWidget* control :
         QList<QWidget*>{window->shape_label, window->shape_combo, window->tiling_size_spin,
                         window->tiles_count_spin, window->tiles_omit_max_steps_spin,
                         window->tiles_omit_max_distance_spin, window->make_border_button,
                         window->hover_info_label, window->loop_info_label})
        QVERIFY(!control->isVisible());
    QVERIFY(window->render_area->isVisible());
    QVERIFY(window->chat_edit->isVisible());
}

void TestMainWindow::hidden_information_labels_still_take_their_texts()
{
    QCOMPARE(window->hover_info_label->text(), QStringLiteral("Mouse over tile ID"));
    QCOMPARE(window->loop_info_label->text(), QStringLiteral("Loop path tile IDs"));
    // The setters replace the label texts even though the labels stay hidden.
    window->Set_mouse_hover_info(QStringLiteral("Tile 17"));
    window->Set_loop_strings_info(QStringLiteral("1 2 3"));
    QCOMPARE(window->hover_info_label->text(), QStringLiteral("Tile 17"));
    QCOMPARE(window->loop_info_label->text(), QStringLiteral("1 2 3"));
    QVERIFY(!window->hover_info_label->isVisible());
    // The recorded loops' lines, each ended by a line break.
    window->Show_loop_lines({QStringLiteral("(12) :: 1,2,"), QStringLiteral("(9) :: 3,")});
    QCOMPARE(window->loop_info_label->text(), QStringLiteral("(12) :: 1,2,\n(9) :: 3,\n"));
}

void TestMainWindow::set_controls_does_nothing_with_designer_mode_off()
{
    // Every field of this definition differs from what the controls hold at start, so any write to
    // them would show.
    BoardPiecesSpec definition;
    definition.shape = SHAPE_TRI;
    definition.tiling_size = 4;
    definition.tiles_count = 300;
    definition.tiles_omit_max_steps = 7;
    definition.tiles_omit_max_distance = 250.0f;
    // A copy of the working board taken before the call, to compare with afterwards.
    const BoardPiecesSpec before = *window->render_area->current_board;
    window->Set_controls(&definition);
    // The spin boxes still read 0 and the shape combo index 0, their values as built, so
    // Set_controls wrote none of them.
    QCOMPARE(window->tiling_size_spin->value(), 0);
    QCOMPARE(window->tiles_count_spin->value(), 0);
    QCOMPARE(window->tiles_omit_max_steps_spin->value(), 0);
    QCOMPARE(window->tiles_omit_max_distance_spin->value(), 0.0);
    QCOMPARE(window->shape_combo->currentIndex(), 0);
    // The working board keeps its tile count and shape as well.
    QCOMPARE(window->render_area->current_board->tiles_count, before.tiles_count);
    QCOMPARE(window->render_area->current_board->shape, before.shape);
}

void TestMainWindow::clicking_a_player_selects_that_player()
{
    auto* named = new QStandardItem(QStringLiteral("ann"));
    // Column 0 carries the player id 7 in Qt::UserRole; the item in column 1 has no such data.
    named->setData(7, Qt::UserRole);
    auto* plain = new QStandardItem(QStringLiteral("1600"));
    window->players_model->appendRow({named, plain});  // the model owns the items
    // Emitting clicked directly runs the window's handler without a mouse event or a shown window.
    emit window->players_view->clicked(window->players_model->index(0, 0));
    // The selection takes the 7 stored in UserRole, not the item text.
    QCOMPARE(window->render_area->selected_player_id, 7);
    // A cell without an id selects nobody and keeps the selection.
    emit window->players_view->clicked(window->players_model->index(0, 1));
    // A click on column 1, whose item holds no UserRole data, leaves the selection at 7 instead of
    // clearing it.
    QCOMPARE(window->render_area->selected_player_id, 7);
}

void TestMainWindow::designer_controls_change_and_regrow_the_working_board()
{
    // Built and connected in every mode, though only laid out in designer mode.
    RenderArea* area = window->render_area;
    // The window is never shown in this test, so the widget and board rectangles are set directly
    // before the spin boxes make the board regrow.
    area->widget_rect = QRect(0, 0, 1000, 700);
    area->board_rect = QRect(0, 0, 700, 700);
    window->tiles_count_spin->setValue(120);
    QCOMPARE(area->current_board->tiles_count, 120);
    // Tile count after growing to 120; it must be above zero so that the next comparison means
    // something.
    const qsizetype smaller = area->tiles.size();
    QVERIFY(smaller > 0);
    // Raising the count to 400 must regrow the board with more tiles than at 120.
    window->tiles_count_spin->setValue(400);
    QVERIFY(area->tiles.size() > smaller);
    window->tiles_omit_max_steps_spin->setValue(2);
    QCOMPARE(area->current_board->tiles_omit_max_steps, 2);
    window->tiles_omit_max_distance_spin->setValue(250.5);
    // 250.5 is exactly representable as a float, so the exact comparison after the double value is
    // narrowed to float holds.
    QCOMPARE(area->current_board->tiles_omit_max_distance, 250.5f);
}

QUORBEL_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
