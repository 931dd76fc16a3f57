// Starting games: the seek dialog, run for real and answered by a timer that finds
// it as the active modal window, begins a local game offline and sends the request
// online (to a loopback server of the test); the server's game description begins
// the game it names, and one that is too short or names what does not exist
// changes nothing.
#include <QtTest>

#include <QTextEdit>

#include "tests/support/game_fixture.h"
#include "tests/test_main.h"
#include "engine/player_move.h"
#include "frontend/renderarea.h"
#include "frontend/seek_dialog.h"

namespace {

// Rows index the dialog's lists, minutes and players feed its spin boxes, and a choice written
// with four values keeps the rank "1600".
struct Seek_choice {
    int shape_row;
    int board_row;
    int minutes;
    int players;
    QString rank = QStringLiteral("1600");
};

// Answers the next modal seek dialog with the choice, by a click on "Seek" or on
// "Cancel". Should no seek dialog be the modal window, every open dialog is
// rejected so that nothing hangs, and `answered` stays false.
void Answer_seek_dialog(const Seek_choice& choice, bool accept, bool* answered)
{
    *answered = false;
    // A zero timeout fires once an event loop turns, which happens inside the modal dialog that
    // Seek_game opens.
    QTimer::singleShot(0, [choice, accept, answered] {
        auto* dialog = qobject_cast<SeekDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* other = qobject_cast<QDialog*>(widget); other && other->isVisible())
                    other->reject();
            return;
        }
        // The shape is set before the board, because the board rows count only boards of the
        // chosen shape. Shape row 0 with board row 1 gives Hex D, the second Hex board.
        dialog->tile_shape_combobox->setCurrentIndex(choice.shape_row);
        dialog->board_combobox->setCurrentIndex(choice.board_row);
        dialog->game_time_limit_spinbox->setValue(choice.minutes);
        dialog->players_spinbox->setValue(choice.players);
        dialog->players_minimum_rank_edit->setText(choice.rank);
        *answered = true;
        QTest::mouseClick(accept ? dialog->ob_button : dialog->cancel_button, Qt::LeftButton);
    });
}

// Each board gets 200 tiles and tiling size 3, the same as the working copy set in init.
BoardPiecesSpec* New_board(const QString& name, int shape)
{
    auto* definition = new BoardPiecesSpec;
    definition->name = name;
    definition->shape = shape;
    definition->tiles_count = 200;
    definition->tiling_size = 3;
    return definition;
}

}  // namespace

class TestSeeking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void accepted_offline_begins_a_local_game_data();
    void accepted_offline_begins_a_local_game();
    void cancelled_changes_nothing();
    void a_second_seek_discards_the_game_unscored();
    void accepted_online_sends_the_request_and_begins_nothing_data();
    void accepted_online_sends_the_request_and_begins_nothing();
    void game_descriptions_data();
    void game_descriptions();

private:
    void Seek(const Seek_choice& choice, bool accept);
    void Start_local_game_with_one_move();

    RenderArea* area = nullptr;
    QTextEdit* console = nullptr;
};

void TestSeeking::initTestCase()
{
    // The widget reads the boards file from the working directory at construction.
    QVERIFY(QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR)));
}

void TestSeeking::init()
{
    // init runs before each test function and cleanup after it, so every test gets a fresh widget
    // and console.
    area = new RenderArea;
    game_fixture::Stay_offline(*area);
    console = new QTextEdit;
    area->console = console;
    area->resize(1000, 700);
    // The resize event is sent directly, so the widget takes its size without being shown.
    QResizeEvent resize(QSize(1000, 700), QSize());
    QCoreApplication::sendEvent(area, &resize);

    // A boards file of our own: positions 1 to 6 in boards.
    area->Delete_all_boards();
    area->Create_default_board();
    area->current_board->tiles_count = 200;
    area->current_board->tiling_size = 3;
    // The positions are 1 Hex A, 2 Quad B, 3 Quad C, 4 Hex D, 5 Hex E and 6 Quad F.
    area->boards << New_board("Hex A", SHAPE_HEX) << New_board("Quad B", SHAPE_QUAD)
                 << New_board("Quad C", SHAPE_QUAD) << New_board("Hex D", SHAPE_HEX)
                 << New_board("Hex E", SHAPE_HEX) << New_board("Quad F", SHAPE_QUAD);
}

void TestSeeking::cleanup()
{
    // The console is deleted after the area that holds a pointer to it.
    delete area;
    area = nullptr;
    delete console;
    console = nullptr;
}

void TestSeeking::Seek(const Seek_choice& choice, bool accept)
{
    bool answered = false;
    Answer_seek_dialog(choice, accept, &answered);
    area->Seek_game();
    QVERIFY(answered);
}

void TestSeeking::Start_local_game_with_one_move()
{
    // Shape row 0 with board row 0 is Hex A at position 1, for 5 minutes and two players. This is
    // the "300,Hex,1,1600,2" the later checks expect.
    Seek({0, 0, 5, 2}, true);
    QCOMPARE(area->game_state, int(GAME_PLAYING));
    // A pass by seat 0 gives one recorded move and sets passed[0].
    area->Game_make_next_move(New_move_without_piece(0, MOVE_PASS), true, true);
    QCOMPARE(area->moves.size(), 1);
}

void TestSeeking::accepted_offline_begins_a_local_game_data()
{
    QTest::addColumn<int>("shape_row");
    QTest::addColumn<int>("board_row");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("players");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("seek_string");
    QTest::addColumn<int>("remembered_row");
    // The seek string reads 420 seconds (7 × 60), shape, board position 4, rank and players.
    QTest::newRow("second Hex board, 7 minutes, three players")
        << 0 << 1 << 7 << 3 << "Hex D" << "420,Hex,4,1600,3" << 1;
    QTest::newRow("Quad at position 3, 5 minutes, two players")
        << 1 << 1 << 5 << 2 << "Quad C" << "300,Quad,3,1600,2" << 1;
    // The list then has no current row, whose item data reads as 0.
    QTest::newRow("a board row beyond the list plays the working copy")
        << 1 << 5 << 5 << 2 << "default" << "300,Quad,0,1600,2" << -1;
}

void TestSeeking::accepted_offline_begins_a_local_game()
{
    QFETCH(int, shape_row);
    QFETCH(int, board_row);
    QFETCH(int, minutes);
    QFETCH(int, players);
    QFETCH(QString, board);
    QFETCH(QString, seek_string);
    QFETCH(int, remembered_row);

    Seek({shape_row, board_row, minutes, players}, true);

    QCOMPARE(area->game_state, int(GAME_PLAYING));
    // The board chosen in the dialog becomes the current one and sits at position 0.
    QCOMPARE(area->current_board, area->boards[0]);
    QCOMPARE(area->current_board->name, board);
    QCOMPARE(area->time_limit_seconds, minutes * 60);
    QCOMPARE(area->player_count, players);
    QCOMPARE(area->player_to_move, 0);
    QCOMPARE(area->game_description, seek_string);
    QVERIFY(area->moves.isEmpty());
    QVERIFY(!area->tiles.isEmpty());
    QVERIFY(!area->player_pieces[players - 1].isEmpty());
    QCOMPARE(area->seek_shape_index, shape_row);
    QCOMPARE(area->seek_board_index, remembered_row);

    const QString text = console->toPlainText();
    QString vs = QStringLiteral("=> Creating game: Player 1 vs. Player 2");
    if (players == 3)
        vs += QStringLiteral(" vs. Player 3");
    QVERIFY2(text.contains(vs + QLatin1Char('\n')), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Game type: %1, players = %2, time = %3 minutes")
                              .arg(board)
                              .arg(players)
                              .arg(minutes)));
    QVERIFY(text.contains(QStringLiteral("Player 1 to move first.")));
}

void TestSeeking::cancelled_changes_nothing()
{
    Start_local_game_with_one_move();
    const Tile* centre = area->center_tile;
    const QString console_before = console->toHtml();

    // Every value differs from the running game's, so a change leaking through the cancel would
    // show.
    Seek({1, 2, 29, 3, QStringLiteral("9999")}, false);

    QCOMPARE(area->game_state, int(GAME_PLAYING));
    QCOMPARE(area->center_tile, centre);
    QCOMPARE(area->moves.size(), 1);
    QCOMPARE(area->time_limit_seconds, 300);
    QCOMPARE(area->player_count, 2);
    QCOMPARE(area->game_description, QStringLiteral("300,Hex,1,1600,2"));
    QCOMPARE(area->seek_shape_index, 0);
    QCOMPARE(area->seek_board_index, 0);
    QCOMPARE(console->toHtml(), console_before);
}

void TestSeeking::a_second_seek_discards_the_game_unscored()
{
    Start_local_game_with_one_move();
    QVERIFY(area->passed[0]);

    // Shape row 1 with board row 0 is the first Quad board, Quad B at position 2.
    Seek({1, 0, 3, 2}, true);

    QCOMPARE(area->game_state, int(GAME_PLAYING));
    QCOMPARE(area->current_board->name, QStringLiteral("Quad B"));
    QVERIFY(area->moves.isEmpty());
    QVERIFY(!area->passed[0]);
    QCOMPARE(area->player_to_move, 0);
    const QString text = console->toPlainText();
    // The earlier game leaves no scoring line, and two creation lines appear.
    QVERIFY(!text.contains(QStringLiteral("=> Scoring game")));
    QCOMPARE(text.count(QStringLiteral("=> Creating game")), 2);
}

void TestSeeking::accepted_online_sends_the_request_and_begins_nothing_data()
{
    QTest::addColumn<QString>("rank");
    QTest::addColumn<int>("players");
    QTest::addColumn<QString>("request");
    QTest::newRow("Quad at position 3, 5 minutes, two players, rank 1600")
        << "1600" << 2 << "seek_game::300,Quad,2,1600,2";
    QTest::newRow("a rank typed with a comma is sent as typed")
        << "16,00" << 3 << "seek_game::300,Quad,2,16,00,3";
}

void TestSeeking::accepted_online_sends_the_request_and_begins_nothing()
{
    QFETCH(QString, rank);
    QFETCH(int, players);
    QFETCH(QString, request);

    // A socket of the test's own, so that nothing of the widget's connection handling
    // (a login dialog on connecting) runs here.
    game_fixture::FrameCollector server;
    QVERIFY(server.Connect(*area));
    area->logged_in = true;
    // The time limit is set beforehand, so the check afterwards shows that seeking online leaves
    // it alone.
    area->time_limit_seconds = 600;

    Seek({1, 1, 5, players, rank}, true);
    // The frame is flushed so that it leaves the socket before the wait.
    area->socket->flush();
    QVERIFY(server.Wait_for_frames(1));
    const QString received = server.Frames().value(0);

    area->connected = false;
    area->logged_in = false;

    QCOMPARE(received, request);
    // No game begins online, yet the dialog's shape and board rows are still remembered.
    QCOMPARE(area->game_state, int(GAME_NONE));
    QVERIFY(area->tiles.isEmpty());
    QCOMPARE(area->time_limit_seconds, 600);
    QCOMPARE(area->player_count, 2);
    QCOMPARE(area->seek_shape_index, 1);
    QCOMPARE(area->seek_board_index, 1);
    QVERIFY(console->toPlainText().isEmpty());
}

void TestSeeking::game_descriptions_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("login_name");
    QTest::addColumn<bool>("begun");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("seats");
    QTest::addColumn<int>("local_seat");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("observed");

    // The fields are game id, first seat, seconds, a text, board number, a text and player count,
    // then a name and a rating for each player: 7 + 2 × players fields. Logged in as "bob", the
    // second name, the local seat is 1.
    QTest::newRow("eleven fields, two players, logged in as the second")
        << "17,0,600,any text,4,any text,2,ann,1610,bob,1590" << "bob" << true << "Hex E"
        << QStringList{"ann=1610", "bob=1590"} << 1 << "" << false;
    // "dan" is not among the names, so the local seat is -1. Names keep their blanks, as with " cy
    // ".
    QTest::newRow("thirteen fields, watched")
        << "17,0,600,,0,,3,ann,1610,bob,1590, cy ,1500" << "dan" << true << "Hex A"
        << QStringList{"ann=1610", "bob=1590", " cy =1500"} << -1 << "" << true;
    // Every game begins with seat 0 to move, on the server and here.
    QTest::newRow("a first seat other than 0 is refused")
        << "17,1,600,,0,,3,ann,1610,bob,1590, cy ,1500" << "dan" << false << "" << QStringList()
        << -1 << "Game 17 not started: first seat 1; a game begins with seat 0 to move." << true;
    // Three players need thirteen fields, so eleven are ignored without a message.
    QTest::newRow("three players with only eleven fields is ignored")
        << "17,0,600,x,4,y,3,ann,1610,bob,1590" << "bob" << false << "" << QStringList()
        << -1 << "" << false;
    QTest::newRow("fewer than seven fields is ignored")
        << "17,0,600,x,4,y" << "bob" << false << "" << QStringList() << -1 << "" << false;
    // The six boards of the file are numbered 0 to 5, so 6 names none.
    QTest::newRow("a board number past the boards file is refused")
        << "17,0,600,x,6,y,2,ann,1610,bob,1590" << "bob" << false << "" << QStringList() << -1
        << "Game 17 not started: board number 6 names no board of the boards file." << false;
    QTest::newRow("a negative board number is refused")
        << "17,0,600,x,-1,y,2,ann,1610,bob,1590" << "bob" << false << "" << QStringList() << -1
        << "Game 17 not started: board number -1 names no board of the boards file." << false;
    QTest::newRow("four players are refused")
        << "17,0,600,x,0,y,4,a,1,b,2,c,3,d,4" << "bob" << false << "" << QStringList() << -1
        << "Game 17 not started: player count 4; a game has 2 or 3 players." << false;
    QTest::newRow("one player is refused")
        << "17,0,600,x,0,y,1,ann,1610" << "ann" << false << "" << QStringList() << -1
        << "Game 17 not started: player count 1; a game has 2 or 3 players." << false;
    QTest::newRow("a player count that is no number reads as 0 and is refused")
        << "17,0,600,x,0,y,many" << "ann" << false << "" << QStringList() << -1
        << "Game 17 not started: player count 0; a game has 2 or 3 players." << false;
}

void TestSeeking::game_descriptions()
{
    QFETCH(QString, description);
    QFETCH(QString, login_name);
    QFETCH(bool, begun);
    QFETCH(QString, board);
    QFETCH(QStringList, seats);
    QFETCH(int, local_seat);
    QFETCH(QString, refusal);
    QFETCH(bool, observed);

    // A running game is started first so that a refused or ignored description can be shown to
    // leave it untouched.
    Start_local_game_with_one_move();
    console->clear();
    const Tile* centre = area->center_tile;
    // The login name decides which seat, if any, is local.
    area->player_name = login_name;

    QCOMPARE(area->Play_sought_game(description, observed), begun);

    if (begun) {
        QCOMPARE(area->game_state, int(GAME_PLAYING));
        QCOMPARE(area->game_id, 17);
        QCOMPARE(area->time_limit_seconds, 600);
        QCOMPARE(area->current_board, area->boards[0]);
        QCOMPARE(area->current_board->name, board);
        QCOMPARE(area->player_count, int(seats.size()));
        for (int seat = 0; seat < seats.size(); ++seat) {
            // Each expected seat is written "name=rating" and split at the '='.
            QCOMPARE(area->player_names[seat], seats[seat].section(QLatin1Char('='), 0, 0));
            QCOMPARE(area->player_ratings[seat], seats[seat].section(QLatin1Char('='), 1).toInt());
        }
        QCOMPARE(area->local_seat, local_seat);
        QCOMPARE(area->player_to_move, 0);
        QCOMPARE(area->game_description, description);
        QVERIFY(area->moves.isEmpty());
        return;
    }

    // The game in progress goes on untouched.
    QCOMPARE(area->game_state, int(GAME_PLAYING));
    QCOMPARE(area->center_tile, centre);
    QCOMPARE(area->moves.size(), 1);
    // The local game keeps its id 1, as begun by Start_local_game_with_one_move.
    QCOMPARE(area->game_id, 1);
    QCOMPARE(area->player_count, 2);
    QCOMPARE(area->time_limit_seconds, 300);
    QCOMPARE(area->game_description, QStringLiteral("300,Hex,1,1600,2"));
    if (refusal.isEmpty()) {
        QVERIFY(console->toPlainText().isEmpty());
    } else {
        QCOMPARE(console->toPlainText().trimmed(), refusal);
        // The kind "game_info_message" is the red one.
        QVERIFY(console->toHtml().contains(QStringLiteral("#ff0000")));
    }
}

QUORBEL_TEST_MAIN(TestSeeking)
#include "tst_seeking.moc"
