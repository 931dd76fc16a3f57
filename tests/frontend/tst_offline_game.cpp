// One whole offline game at one screen, played as a new user plays it, with the
// mouse only: the toolbar's "Seek game", the seek dialog's "Seek" button, pieces
// dragged from the trays onto the board, the seat buttons' "Pass", and the scored
// result in the console.
#include <QtTest>

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>

#include "tests/support/game_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"
#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"
#include "frontend/seek_dialog.h"
#include "mouse_player.h"

using namespace mouse_player;

class TestOfflineGame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void a_whole_game_from_the_seek_dialog_to_the_score();
};

void TestOfflineGame::initTestCase()
{
    Q_INIT_RESOURCE(quorbel);
    // The user's own settings are neither read nor written.
    Use_private_settings();
    QVERIFY(QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR)));
}

void TestOfflineGame::a_whole_game_from_the_seek_dialog_to_the_score()
{
    MainWindow window;
    game_fixture::Stay_offline(*window.render_area);
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    RenderArea* area = window.render_area;

    // The dialog is answered by clicks once it runs: Hex, its first board (the
    // built-in board when the file has none), 5 minutes, two players.
    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        auto* dialog = qobject_cast<SeekDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->tile_shape_combobox->setCurrentIndex(0);
        dialog->board_combobox->setCurrentIndex(0);
        dialog->game_time_limit_spinbox->setValue(5);
        dialog->players_spinbox->setValue(2);
        answered = true;
        QTest::mouseClick(dialog->ob_button, Qt::LeftButton);
    });
    QWidget* seek_button = window.game_tool_bar->widgetForAction(window.seek_action);
    QVERIFY(seek_button);
    QTest::mouseClick(seek_button, Qt::LeftButton);
    QVERIFY(answered);
    QTRY_COMPARE(area->game_state, int(GAME_PLAYING));
    QTRY_VERIFY(!area->board_appearance_running);
    QCOMPARE(area->player_count, 2);
    QVERIFY(window.console->toPlainText().contains(QStringLiteral("=> Creating game")));

    // Two pieces for each seat, each the first of its tray that fits somewhere.
    for (int turn = 0; turn < 4; ++turn) {
        const int seat = area->player_to_move;
        QCOMPARE(seat, turn % 2);
        bool played = false;
        for (TilingSequence* piece : area->player_pieces[seat]) {
            if (piece->placed_on)
                continue;
            const QPoint grab = Tray_point_of(*area, piece, 0);
            QTest::mousePress(area, Qt::LeftButton, {}, grab);
            if (area->dragged_piece != piece) {  // lower in a pile: the pile's first is taken
                QTest::mouseRelease(area, Qt::LeftButton, {}, grab);
                continue;
            }
            Tile* target = Hover_until(*area, [area] { return area->drop_allowed; });
            const QPoint release = target ? Widget_point_of(*area, target) : grab;
            QTest::mouseRelease(area, Qt::LeftButton, {}, release);
            if (target) {
                QCOMPARE(piece->placed_on, target);
                played = true;
                break;
            }
        }
        QVERIFY(played);
        QCOMPARE(area->moves.size(), turn + 1);
    }

    // Both seats pass: the game ends and is scored.
    for (int seat = 0; seat < 2; ++seat) {
        QPushButton* pass = area->pass_buttons[area->player_to_move];
        QVERIFY(pass->isVisible() && pass->isEnabled());
        QTest::mouseClick(pass, Qt::LeftButton);
    }
    QCOMPARE(area->game_state, int(GAME_FINISHED));
    QCOMPARE(area->moves.size(), 6);

    // Two points for each captured empty tile, one for each covered tile.
    int expected[2] = {0, 0};
    for (const Tile* tile : std::as_const(area->tiles))
        if (tile->state == TILE_PLAYER_1 || tile->state == TILE_PLAYER_2)
            expected[tile->state - TILE_PLAYER_1] += tile->piece ? 1 : 2;
    QVERIFY(expected[0] > 0 && expected[1] > 0);
    const QString text = window.console->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("=> Scoring game:")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Player 1 = %1").arg(expected[0])));
    QVERIFY(text.contains(QStringLiteral("Player 2 = %1").arg(expected[1])));
    QVERIFY(text.contains(QStringLiteral(" wins the game.")) || text.contains(QStringLiteral(" tied for the game win.")));
}

QUORBEL_TEST_MAIN(TestOfflineGame)
#include "tst_offline_game.moc"
