// A newly built board widget: the empty document, the board list, the defaults,
// hidden buttons, the two dialogs with what construction puts into them, the
// sounds, and the size hints.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

#include "frontend/login_register_dialog.h"
#include "frontend/renderarea.h"
#include "frontend/seek_dialog.h"
#include "tests/test_main.h"

// Each test builds its own widget and checks what the constructor alone leaves in it.
class TestBoardWidgetConstruction : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void new_widget_holds_the_empty_document();
    void new_widget_has_the_default_board_first();
    void without_a_boards_file_only_the_default_board_is_listed();
    void every_button_is_hidden();
    void dialogs_are_built_and_closed();
    void seek_dialog_offers_hex_then_quad_and_rank_1600();
    void sounds_are_loaded_from_the_sounds_directory();
    void tear_down_deletes_the_dialogs();
    void size_hints_data();
    void size_hints();
};

// A test that needs the missing file moves into an empty directory and returns to this one
// afterwards.
void TestBoardWidgetConstruction::initTestCase()
{
    // The data files are found relative to the working directory, as they are
    // next to the executable at start-up.
    QVERIFY(QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR)));
}

void TestBoardWidgetConstruction::new_widget_holds_the_empty_document()
{
    RenderArea area;
    QCOMPARE(area.game_state, int(GAME_NONE));
    QVERIFY(area.tiles.isEmpty());
    QVERIFY(area.pieces.isEmpty());
    QVERIFY(area.moves.isEmpty());
    QCOMPARE(area.center_tile, nullptr);
    QCOMPARE(area.partition_tree, nullptr);
    // Offline defaults: game 1, two players, a 300-second limit, seats named "Player 1" to "Player
    // 3" rated 1600, and no board or shape chosen for a seek.
    QCOMPARE(area.game_id, 1);
    QCOMPARE(area.player_count, 2);
    QCOMPARE(area.time_limit_seconds, 300);
    for (int seat = 0; seat < 3; ++seat) {
        QCOMPARE(area.player_names[seat], QStringLiteral("Player %1").arg(seat + 1));
        QCOMPARE(area.player_ratings[seat], 1600);
    }
    QCOMPARE(area.seek_shape_index, -1);
    QCOMPARE(area.seek_board_index, -1);
    QCOMPARE(area.app_title, QStringLiteral("Quorbel"));
    QVERIFY(!area.logged_in);
    QVERIFY(!area.connected);
    QCOMPARE(area.player_name, QStringLiteral("Player not logged in to server"));
    // No main window and no console are attached yet; the widget must run without either.
    QCOMPARE(area.main_window, nullptr);
    QCOMPARE(area.console, nullptr);
    QCOMPARE(area.colors[0], QColor(Qt::red));
    QCOMPARE(area.colors[9], QColor(Qt::darkMagenta));
    QCOMPARE(area.focusPolicy(), Qt::StrongFocus);
    // Not the toolkit's defaults: an empty QSize is (-1, -1).
    QCOMPARE(area.pan_offset, QSize(0, 0));
    QCOMPARE(area.pan_drag, QSize(0, 0));
    // A board's tiles start at radius 60 and tray pieces' tiles at radius 9.
    QCOMPARE(area.board_tile_radius, 60.0f);
    QCOMPARE(area.piece_tile_radius, 9.0f);
}

void TestBoardWidgetConstruction::new_widget_has_the_default_board_first()
{
    RenderArea area;
    QVERIFY(!area.boards.isEmpty());
    QCOMPARE(area.boards[0]->name, QStringLiteral("default"));
    QCOMPARE(area.current_board, area.boards[0]);
    // The name is relative, so the file is looked up in the working directory.
    QCOMPARE(area.boards_file_name, QStringLiteral("boards.txt"));
}

void TestBoardWidgetConstruction::without_a_boards_file_only_the_default_board_is_listed()
{
    // In an empty directory boards.txt cannot be found, so only the built-in board remains.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(empty.path()));
    {
        RenderArea area;
        QCOMPARE(area.boards.size(), 1);
        QCOMPARE(area.boards[0]->name, QStringLiteral("default"));
        // Only the built-in board, and it is of neither listed type.
        area.seek_dialog->tile_shape_combobox->setCurrentIndex(1);
        QCOMPARE(area.seek_dialog->board_combobox->count(), 0);
        area.seek_dialog->tile_shape_combobox->setCurrentIndex(0);
        QCOMPARE(area.seek_dialog->board_combobox->count(), 0);
    }
    QVERIFY(QDir::setCurrent(previous));
}

void TestBoardWidgetConstruction::every_button_is_hidden()
{
    RenderArea area;
    // Shown, because a widget that is never shown has no visible children anyway; only now does a
    // hidden button differ from one never hidden.
    area.resize(800, 600);
    area.show();
    QList<QPushButton*> buttons;
    for (int seat = 0; seat < 3; ++seat)
        buttons << area.pass_buttons[seat] << area.pass_all_buttons[seat]
                << area.resign_buttons[seat] << area.abort_buttons[seat];
    buttons << area.restart_button << area.next_move_button;
    int built = 0;
    for (QPushButton* button : std::as_const(buttons)) {
        // A button that was not built is skipped, and the exact count below catches a missing one.
        if (!button)
            continue;
        ++built;
        QVERIFY2(!button->isVisible(), qPrintable(button->text()));
    }
    QVERIFY2(built > 0, "none of the seat and review buttons is built");
    // Four buttons for each of the three seats, plus restart and next move: 3 × 4 + 2 = 14.
    QCOMPARE(built, 14);
}

void TestBoardWidgetConstruction::dialogs_are_built_and_closed()
{
    RenderArea area;
    QVERIFY(area.login_dialog);
    QVERIFY(area.seek_dialog);
    // Both dialogs are children of the widget, which is why deleting it also deletes them.
    QCOMPARE(area.login_dialog->parent(), &area);
    QCOMPARE(area.seek_dialog->parent(), &area);
    QVERIFY(!area.login_dialog->isVisible());
    QVERIFY(!area.seek_dialog->isVisible());
    // The seek dialog is given the widget it belongs to.
    QCOMPARE(area.seek_dialog->render_area, &area);
}

void TestBoardWidgetConstruction::seek_dialog_offers_hex_then_quad_and_rank_1600()
{
    RenderArea area;
    const QComboBox* shapes = area.seek_dialog->tile_shape_combobox;
    // The seek dialog offers exactly two shapes, Hex first and Quad second, and its minimum-rank
    // field starts at 1600.
    QCOMPARE(shapes->count(), 2);
    QCOMPARE(shapes->itemText(0), QStringLiteral("Hex"));
    QCOMPARE(shapes->itemText(1), QStringLiteral("Quad"));
    // Inserting into the empty list made the first row current.
    QCOMPARE(shapes->currentIndex(), 0);
    QCOMPARE(area.seek_dialog->players_minimum_rank_edit->text(), QStringLiteral("1600"));
}

void TestBoardWidgetConstruction::sounds_are_loaded_from_the_sounds_directory()
{
    RenderArea area;
    // With no audio output at all, none of the four sound objects is built, and the rest of this
    // test is skipped.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        // No device to play on: the game runs silently, with no sound objects at all.
        QVERIFY(!area.begin_sound && !area.piece_sound && !area.capture_sound && !area.end_sound);
        QSKIP("no audio output on this machine: the sources cannot be checked");
    }
    QVERIFY(area.begin_sound && area.piece_sound && area.capture_sound && area.end_sound);
    // Owned without being children, so the widget's destructor has to free them.
    QCOMPARE(area.begin_sound->parent(), nullptr);
    // The sources are relative paths, resolved against the working directory set in initTestCase,
    // and the files exist there.
    QCOMPARE(area.begin_sound->source(), QUrl::fromLocalFile("sounds/radarping.wav"));
    QCOMPARE(area.piece_sound->source(), QUrl::fromLocalFile("sounds/play_piece.wav"));
    QCOMPARE(area.capture_sound->source(), QUrl::fromLocalFile("sounds/blip.wav"));
    QCOMPARE(area.end_sound->source(), QUrl::fromLocalFile("sounds/radarping.wav"));
    // Begin and end play the same file but are separate objects.
    QVERIFY(area.end_sound != area.begin_sound);
    QVERIFY(QFileInfo::exists(QStringLiteral("sounds/radarping.wav")));
    QVERIFY(QFileInfo::exists(QStringLiteral("sounds/play_piece.wav")));
    QVERIFY(QFileInfo::exists(QStringLiteral("sounds/blip.wav")));
}

void TestBoardWidgetConstruction::tear_down_deletes_the_dialogs()
{
    // On the heap, so that the test can delete the widget itself and then watch both dialogs
    // disappear through QPointer.
    auto* area = new RenderArea;
    QPointer<LoginRegisterDialog> login = area->login_dialog;
    QPointer<SeekDialog> seek = area->seek_dialog;
    delete area;
    QVERIFY(login.isNull());
    QVERIFY(seek.isNull());
}

void TestBoardWidgetConstruction::size_hints_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("no game") << int(GAME_NONE);
    QTest::newRow("playing") << int(GAME_PLAYING);
    QTest::newRow("finished") << int(GAME_FINISHED);
}

void TestBoardWidgetConstruction::size_hints()
{
    QFETCH(int, state);
    RenderArea area;
    area.game_state = state;
    // The hints ignore the game state and the widget's current size: always 600 × 600, with a
    // minimum of 400 × 400.
    area.resize(1234, 321);
    QCOMPARE(area.sizeHint(), QSize(600, 600));
    QCOMPARE(area.minimumSizeHint(), QSize(400, 400));
}

QUORBEL_TEST_MAIN(TestBoardWidgetConstruction)
#include "tst_board_widget_construction.moc"
