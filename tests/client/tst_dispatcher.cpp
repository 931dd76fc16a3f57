// The server message dispatcher, one received message at a time, at a widget that is
// connected to a scripted server on 127.0.0.1: the boxes, console lines and answers
// of the catalogue, the login results, the lobby's list starts, a departing
// opponent, ratings, game starts and aborts, and messages that must change nothing.
#include <QtTest>

#include <QStandardItemModel>
#include <QTextEdit>

#include <memory>

#include "engine/player_move.h"
#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"

namespace {

// A two-player game text of the lobby: player 42 (Ann) against player 43 (Bob).
const QString two_player_game = QStringLiteral("300,Hex,0,1400,2,42,42,Ann,1500,43,Bob,1500");
// Ann, Bob and Cyd, players 42, 43 and 44, are all seated in this game. It shows that one
// departure from a game of more than two changes nothing.
const QString three_player_game =
    QStringLiteral("300,Hex,0,1400,3,42,42,Ann,1500,43,Bob,1500,44,Cyd,1500");
// Dan (50) plays Bob (43), and Ann (42) is not in this game. A departure of Bob from it must leave
// Ann's game running.
const QString other_game = QStringLiteral("300,Hex,0,1400,2,50,50,Dan,1500,43,Bob,1500");

}  // namespace

// Every data-driven function below is a pair: the _data function fills a table, and Qt Test runs
// the plain function of the same name once per row, reading its columns through QFETCH.
class TestDispatcher : public Private_stores_test {
    Q_OBJECT

private slots:
    // Qt Test calls init before every row of every test function. Each row therefore starts with a
    // freshly connected widget, an empty console and no counted dialog runs.
    void init();
    // Runs after every row. It drops the widget so that no state carries into the next row.
    void cleanup();

    void boxes_lines_and_answers_data();
    void boxes_lines_and_answers();
    void accepted_login_data();
    void accepted_login();
    void accepted_login_names_the_window();
    void a_login_answer_reads_its_numbers_under_one_rule_data();
    void a_login_answer_reads_its_numbers_under_one_rule();
    void a_registration_refusal_counts_only_for_a_registration_sent_data();
    void a_registration_refusal_counts_only_for_a_registration_sent();
    void game_over_adjusts_the_rating_data();
    void game_over_adjusts_the_rating();
    void list_starts_empty_their_table_data();
    void list_starts_empty_their_table();
    void departing_opponent_data();
    void departing_opponent();
    void game_aborted_data();
    void game_aborted();
    void game_descriptions_begin_games_data();
    void game_descriptions_begin_games();
    void bad_messages_change_nothing_data();
    void bad_messages_change_nothing();

private:
    // A widget of its own for every test function, connected, without the lobby's
    // tables: a test that needs them gives its own.
    std::unique_ptr<lobby_fixture::Online_widget> online;

    // Blank console lines are skipped, so spacing between entries never counts as an expected
    // line.
    QStringList Console_lines() const { return online->Console_lines(Qt::SkipEmptyParts); }
    // Starts a local game through game_fixture with the arguments shown. Callers wrap it in
    // QVERIFY, so a false result fails the row before any message is handled.
    bool Start_game()
    {
        return game_fixture::Start_game(*online->area, 2, SHAPE_HEX, 200, 3);
    }
};

void TestDispatcher::init()
{
    // Lobby_tables::none leaves the widget without lobby models. list_starts_empty_their_table
    // therefore plants its own three models and takes them away again.
    online = std::make_unique<lobby_fixture::Online_widget>(lobby_fixture::Lobby_tables::none);
    // A failed QVERIFY in init fails the row it precedes, so no test body runs on an unconnected
    // widget.
    QVERIFY(online->Connect_and_keep());
    // The greeting and the login dialog of the connection are not what we look at.
    online->console.clear();
    // Clearing the console and the dialog count leaves only what the handled message itself
    // produces to be compared.
    online->boxes.dialog_runs = 0;
}

void TestDispatcher::cleanup()
{
    // logged_in is cleared on the widget before it is destroyed by the reset below.
    online->area->logged_in = false;
    online.reset();
}

// The columns hold one message and what it must yield: console lines, information boxes, warning
// boxes, frames the server receives, and login dialog runs. An empty list means nothing on that
// channel.
void TestDispatcher::boxes_lines_and_answers_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("information");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("login_dialogs");

    // One empty list stands for "nothing" in every column it fills.
    const QStringList none;
    QTest::newRow("message shows its text in a box")
        << "message::Hello, there" << none << QStringList{"Hello, there"} << none << none << 0;
    // Only the text between the first and the second separator is shown: "first part" appears and
    // "second part" is dropped.
    QTest::newRow("message ends at a second ::")
        << "message::first part::second part" << none << QStringList{"first part"} << none
        << none << 0;
    // The answer is exactly "verify_alive::1". Without the separator the same word is not
    // recognised as a command.
    QTest::newRow("verify_alive:: is answered")
        << "verify_alive::" << none << none << none << QStringList{"verify_alive::1"} << 0;
    QTest::newRow("a bare verify_alive is ignored") << "verify_alive" << none << none << none
                                                    << none << 0;
    QTest::newRow("an unknown command is ignored") << "no_such_command::1,2" << none << none
                                                   << none << none << 0;
    QTest::newRow("commands are compared case-sensitively")
        << "Message::hi" << none << none << none << none << 0;
    // NO_MESSAGE after the status field is a marker for "write no line", not text to show.
    QTest::newRow("accept_game_response NO_MESSAGE writes nothing")
        << "accept_game_response::0,NO_MESSAGE" << none << none << none << none << 0;
    // Angle brackets survive into the console's text as they were sent.
    QTest::newRow("accept_game_response writes its text unchanged")
        << "accept_game_response::0,The game is <full>." << QStringList{"The game is <full>."}
        << none << none << none << 0;
    // When the text field is missing, no line, box or answer comes, not even an empty line.
    QTest::newRow("accept_game_response without its text field does nothing")
        << "accept_game_response::0" << none << none << none << none << 0;
    QTest::newRow("clock_expired writes its text")
        << "clock_expired::57,Ann" << QStringList{"57,Ann"} << none << none << none << 0;
    QTest::newRow("chat_message writes its text")
        << "chat_message::Bob: hi, all" << QStringList{"Bob: hi, all"} << none << none << none
        << 0;
    // A refused login writes this text both as a console line and as a warning box.
    const QString login_failed = QStringLiteral(
        "Login failed. Please provide the email and password of a registered player.");
    QTest::newRow("a refused login: line and box")
        << "login_response::0" << QStringList{login_failed} << none << QStringList{login_failed}
        << none << 0;
    // The status "x" reads as 0, so the message takes the refusal path even though id, name and
    // rating follow.
    QTest::newRow("a status that is not a number reads 0: a failed login")
        << "login_response::x,42,Ann,1500" << QStringList{login_failed} << none
        << QStringList{login_failed} << none << 0;
    // Status -1 gives a warning box and no console line.
    QTest::newRow("an old version: a box alone")
        << "login_response::-1" << none << none
        << QStringList{"The version of this software is old. Please upgrade to the newest "
                       "version."}
        << none << 0;
    QTest::newRow("status 2 does nothing") << "login_response::2,42,Ann,1500" << none << none
                                           << none << none << 0;
    // An accepted login needs the name and rating fields too. With only the status and id,
    // logged_in stays false, as the test body checks.
    QTest::newRow("an accepted login with two fields changes nothing")
        << "login_response::1,42" << none << none << none << none << 0;
}

// Whatever a row expects on the five channels, every row here must leave the widget logged out,
// with player id 0 and no game.
void TestDispatcher::boxes_lines_and_answers()
{
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, information);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, sent);
    QFETCH(int, login_dialogs);
    RenderArea& area = *online->area;

    area.Handle_server_message(message);
    QCOMPARE(Console_lines(), lines);
    QCOMPARE(online->boxes.information, information);
    QCOMPARE(online->boxes.warnings, warnings);
    QCOMPARE(online->server.Sent(), sent);
    QCOMPARE(online->boxes.dialog_runs, login_dialogs);
    QVERIFY(!area.logged_in);
    QCOMPARE(area.player_id, 0);
    QCOMPARE(area.game_state, int(GAME_NONE));
}

// A registration answer writes its own line before the same login line a plain login writes.
void TestDispatcher::accepted_login_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("login") << "login_response::1,42,Ann,1500"
                           << QStringList{"Player Ann is logged in."};
    QTest::newRow("registration")
        << "register_response::1,42,Ann,1500"
        << QStringList{"Registration of player Ann was successful.", "Player Ann is logged in."};
}

// Both answers read id 42, name Ann and rating 1500. previous_rating starts equal to the rating.
// The client then asks the server for players, sought games and active games, in that order.
void TestDispatcher::accepted_login()
{
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    RenderArea& area = *online->area;
    area.Handle_server_message(message);
    QVERIFY(area.logged_in);
    QCOMPARE(area.player_id, 42);
    QCOMPARE(area.player_name, QStringLiteral("Ann"));
    QCOMPARE(area.player_rating, 1500);
    QCOMPARE(area.previous_rating, 1500);
    QVERIFY(area.credentials_valid);
    QCOMPARE(Console_lines(), lines);
    QCOMPARE(online->server.Sent(),
             (QStringList{"players::", "sought_games::ALL", "active_games::ALL"}));
    QVERIFY(online->boxes.warnings.isEmpty() && online->boxes.information.isEmpty());
}

// A full MainWindow is used here, put through Stay_offline first. An accepted login appends " -
// Ann" to the area's app_title in the window title.
void TestDispatcher::accepted_login_names_the_window()
{
    MainWindow window;
    game_fixture::Stay_offline(*window.render_area);
    window.render_area->Handle_server_message(QStringLiteral("login_response::1,42,Ann,1500"));
    QCOMPARE(window.windowTitle(), window.render_area->app_title + QStringLiteral(" - Ann"));
}

// The same login must be read whether a U+00A0 stands before the status or before the player id.
void TestDispatcher::a_login_answer_reads_its_numbers_under_one_rule_data()
{
    // A no-break space is a blank to the rule of this answer: before the status as
    // before the player id.
    QTest::addColumn<QString>("message");
    QTest::newRow("plain") << "login_response::1,42,Ann,1500";
    QTest::newRow("a no-break space before the player id")
        << QStringLiteral("login_response::1,\u00a042,Ann,1500");
    QTest::newRow("a no-break space before the status")
        << QStringLiteral("login_response::\u00a01,42,Ann,1500");
}

// Every row has the same outcome as the plain message: logged in, id 42, rating 1500, one line and
// no warning.
void TestDispatcher::a_login_answer_reads_its_numbers_under_one_rule()
{
    QFETCH(QString, message);
    RenderArea& area = *online->area;
    area.Handle_server_message(message);
    QVERIFY(area.logged_in);
    QCOMPARE(area.player_id, 42);
    QCOMPARE(area.player_rating, 1500);
    QCOMPARE(Console_lines(), QStringList{"Player Ann is logged in."});
    QVERIFY(online->boxes.warnings.isEmpty());
}

void TestDispatcher::a_registration_refusal_counts_only_for_a_registration_sent_data()
{
    // login_dialogs counts how often a refusal opens the dialog again. diagnostics counts the
    // logged warnings of refusals that answer nothing sent.
    QTest::addColumn<int>("registrations");  // sent before the game begins
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("login_dialogs");
    QTest::addColumn<int>("diagnostics");
    const QString registration_failed = QStringLiteral(
        "Registration failed. A player is already a registered with that email address.");
    const QString old_version = QStringLiteral(
        "The version of this software is old. Please upgrade to the newest version.");
    // One registration and one refusal give one warning box and one reopened dialog. That dialog
    // ends the running game, and one "Registration failed" line is written.
    QTest::newRow("a refused registration: line, box and the dialog again")
        << 1 << QStringList{"register_response::0"} << QStringList{registration_failed} << 1
        << 0;
    QTest::newRow("an old version answering our registration: the box")
        << 1 << QStringList{"register_response::-1"} << QStringList{old_version} << 0 << 0;
    QTest::newRow("a refusal of no registration sent: a diagnostic only")
        << 0 << QStringList{"register_response::0"} << QStringList() << 0 << 1;
    QTest::newRow("an old version answering no registration: a diagnostic only")
        << 0 << QStringList{"register_response::-1"} << QStringList() << 0 << 1;
    // The first refusal uses up the one registration sent. The second has nothing left to answer,
    // so it only logs a diagnostic: one box, one dialog, one diagnostic.
    QTest::newRow("one registration, two refusals: the second is a diagnostic")
        << 1 << QStringList{"register_response::0", "register_response::0"}
        << QStringList{registration_failed} << 1 << 1;
    QTest::newRow("two registrations, two refusals: both answer")
        << 2 << QStringList{"register_response::0", "register_response::0"}
        << QStringList{registration_failed, registration_failed} << 2 << 0;
}

// Each pass of the loop queues a typed answer for the dialog and calls Login_or_register. Each
// call sends exactly one frame, which the size check counts.
void TestDispatcher::a_registration_refusal_counts_only_for_a_registration_sent()
{
    QFETCH(int, registrations);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, warnings);
    QFETCH(int, login_dialogs);
    QFETCH(int, diagnostics);
    RenderArea& area = *online->area;
    for (int i = 0; i < registrations; ++i) {
        online->boxes.answers << lobby_fixture::Type_and_accept("ann@example.org", "pw", "Ann");
        area.Login_or_register();
    }
    QCOMPARE(online->server.Sent().size(), qsizetype(registrations));
    // The runs of the registration dialogs are cleared, so login_dialogs compares only reopenings
    // caused by refusals.
    online->boxes.dialog_runs = 0;
    // A game at this screen while not logged in: the dialog the refusal opens again
    // ends it first; nothing else may.
    QVERIFY(Start_game());

    // Each call expects one warning matching the pattern. A row whose expected diagnostic never
    // appears fails.
    for (int i = 0; i < diagnostics; ++i)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Ignored a registration answer to no registration"));
    for (const QString& message : messages)
        area.Handle_server_message(message);
    QCOMPARE(online->boxes.warnings, warnings);
    QCOMPARE(online->boxes.dialog_runs, login_dialogs);
    // The game is finished exactly in the rows where a refusal opened the dialog again. Otherwise
    // it is still being played.
    QCOMPARE(area.game_state, login_dialogs > 0 ? int(GAME_FINISHED) : int(GAME_PLAYING));
    QCOMPARE(Console_lines().filter(QStringLiteral("Registration failed")).size(), login_dialogs);
    QVERIFY(!area.logged_in);
}

// The fourth and fifth fields are the old and new rating. The new rating "x" reads as 0. With only
// four fields the message is ignored.
void TestDispatcher::game_over_adjusts_the_rating_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rating");
    QTest::addColumn<QString>("line");
    QTest::newRow("1500 -> 1520") << "game_over::57,30,40,1500,1520" << 1520
                                  << "Rating adjustment: 1500 --> 1520";
    QTest::newRow("a rating that is not a number reads 0")
        << "game_over::57,30,40,1500,x" << 0 << "Rating adjustment: 1500 --> 0";
    QTest::newRow("four fields: nothing") << "game_over::57,30,40,1500" << 1500 << "";
}

// The rating is set to 1500 and previous_rating to 1400 just before the message. An applied
// adjustment shows as previous_rating taking 1500: "1500,1520" gives rating 1520, previous 1500
// and the line "Rating adjustment: 1500 --> 1520".
void TestDispatcher::game_over_adjusts_the_rating()
{
    QFETCH(QString, message);
    QFETCH(int, rating);
    QFETCH(QString, line);
    RenderArea& area = *online->area;
    QVERIFY(Start_game());
    // This is the same id the game_over messages carry in their first field.
    area.game_id = 57;
    // Both seats pass before the answer arrives. Whatever state that leaves is captured below, and
    // game_over must not change it.
    area.Player_pass();
    area.Player_pass();
    const int state = area.game_state;
    area.player_rating = 1500;
    area.previous_rating = 1400;
    // Clearing here keeps the moves' output out of the lines compared, so only game_over's output
    // is checked.
    online->console.clear();

    area.Handle_server_message(message);
    QCOMPARE(area.player_rating, rating);
    QCOMPARE(area.game_state, state);
    if (line.isEmpty()) {
        QCOMPARE(area.previous_rating, 1400);
        QVERIFY(Console_lines().isEmpty());
    } else {
        QCOMPARE(area.previous_rating, 1500);
        // An applied adjustment also writes the scoring header before the rating line.
        QVERIFY(online->console.toPlainText().contains(QStringLiteral("=> Scoring game")));
        QCOMPARE(Console_lines().last(), line);
    }
}

void TestDispatcher::list_starts_empty_their_table_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("emptied");  // 0 sought games, 1 active games, 2 players
    QTest::newRow("sought_games_begin") << "sought_games_begin::" << 0;
    QTest::newRow("active_games_begin") << "active_games_begin::" << 1;
    QTest::newRow("players_begin") << "players_begin::" << 2;
}

// Each of the three tables is filled with one model row, one text under key 7 and one row entry 7.
// Only the table the message addresses must empty; the other two keep their row.
void TestDispatcher::list_starts_empty_their_table()
{
    QFETCH(QString, message);
    QFETCH(int, emptied);
    RenderArea& area = *online->area;
    // The models are locals while the widget lives until cleanup. Their pointers are therefore
    // cleared again at the end of this function.
    QStandardItemModel models[3];
    area.sought_games_model = &models[0];
    area.active_games_model = &models[1];
    area.players_model = &models[2];
    QHash<int, QString>* texts[3] = {&area.sought_game_texts,
                                     &area.active_game_texts, &area.player_texts};
    Lobby_rows* rows[3] = {&area.sought_game_rows, &area.active_game_rows,
                                &area.player_rows};
    for (int table = 0; table < 3; ++table) {
        models[table].setHorizontalHeaderLabels({QStringLiteral("Name")});
        models[table].appendRow(new QStandardItem(QStringLiteral("row")));
        texts[table]->insert(7, QStringLiteral("7,42,Ann"));
        rows[table]->Append(7);
    }

    area.Handle_server_message(message);
    for (int table = 0; table < 3; ++table) {
        const bool empty = table == emptied;
        QCOMPARE(models[table].rowCount(), empty ? 0 : 1);
        QCOMPARE(texts[table]->isEmpty(), empty);
        QCOMPARE(rows[table]->isEmpty(), empty);
        // The column count staying 1 shows the rows are removed without clearing the header
        // labels.
        QCOMPARE(models[table].columnCount(), 1);  // the header labels stay
    }
    area.sought_games_model = nullptr;
    area.active_games_model = nullptr;
    area.players_model = nullptr;
}

// departing_text is stored under key 7, the key "player_remove::7" names. Its second field is the
// departing player's id.
void TestDispatcher::departing_opponent_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("departing_text");  // empty: the key is not listed
    QTest::addColumn<bool>("observing");
    QTest::addColumn<bool>("ends");
    // Ann (42) plays Bob (43), so Bob leaving ends the game.
    QTest::newRow("the opponent of a two-player game leaves: it ends")
        << two_player_game << "7,43,Bob,1500,yes" << false << true;
    QTest::newRow("a player of another game leaves: ours goes on")
        << other_game << "7,43,Bob,1500,yes" << false << false;
    QTest::newRow("a player not in our game leaves") << two_player_game << "7,77,Eve,1500,yes"
                                                     << false << false;
    QTest::newRow("a departure from a three-player game changes nothing")
        << three_player_game << "7,43,Bob,1500,yes" << false << false;
    // An empty text means key 7 is never stored, so the departure matches no player.
    QTest::newRow("a key that is not listed names nobody") << two_player_game << "" << false
                                                           << false;
    QTest::newRow("while observing nothing ends") << two_player_game << "7,43,Bob,1500,yes"
                                                  << true << false;
}

// The game text is stored under the running game's id with Ann as player 42. From it the
// dispatcher decides whether the departing player was her only opponent.
void TestDispatcher::departing_opponent()
{
    QFETCH(QString, game);
    QFETCH(QString, departing_text);
    QFETCH(bool, observing);
    QFETCH(bool, ends);
    RenderArea& area = *online->area;
    QVERIFY(Start_game());
    if (observing)
        area.game_state = GAME_OBSERVING;
    const int state = area.game_state;
    area.player_id = 42;
    area.active_game_texts.insert(area.game_id, game);
    if (!departing_text.isEmpty())
        area.player_texts.insert(7, departing_text);

    area.Handle_server_message(QStringLiteral("player_remove::7"));
    // A game ended this way is finished; in every other row the state stays as captured.
    QCOMPARE(area.game_state, ends ? int(GAME_FINISHED) : state);
    // The score is counted when the game ends this way.
    QCOMPARE(area.winners[0] || area.winners[1] || area.tied, ends);
}

void TestDispatcher::game_aborted_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("state_after");
    QTest::newRow("a game being played ends") << int(GAME_PLAYING) << int(GAME_FINISHED);
    QTest::newRow("an observed game ends") << int(GAME_OBSERVING) << int(GAME_FINISHED);
    // Without a game, the state stays GAME_NONE but the console line is still written.
    QTest::newRow("without a game: the line alone") << int(GAME_NONE) << int(GAME_NONE);
}

void TestDispatcher::game_aborted()
{
    QFETCH(int, state);
    QFETCH(int, state_after);
    RenderArea& area = *online->area;
    if (state != GAME_NONE) {
        QVERIFY(Start_game());
        area.game_state = state;
    }
    // The id matches the one the message names, and it is set in every row, including the row
    // without a game.
    area.game_id = 57;
    online->console.clear();
    area.Handle_server_message(QStringLiteral("game_aborted::57"));
    QCOMPARE(area.game_state, state_after);
    QCOMPARE(Console_lines(), QStringList{"Game aborted on first move"});
}

void TestDispatcher::game_descriptions_begin_games_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("local_seat");
    QTest::addColumn<QString>("line");
    // Ann is the second name, so she holds seat 1. When observing, local_seat is -1 because no
    // seat belongs to the user.
    QTest::newRow("game_begin: our seat plays")
        << "game_begin::57,0,300,Hex,0,1600,2,Bob,1500,Ann,1500" << int(GAME_PLAYING) << 1
        << "=> Creating game 57: Bob (1500) vs. Ann (1500)";
    QTest::newRow("game_begin_observe: nobody's seat is ours")
        << "game_begin_observe::58,0,300,Hex,0,1600,2,Bob,1500,Cyd,1500" << int(GAME_OBSERVING)
        << -1 << "=> Observing game 58: Bob (1500) vs. Cyd (1500)";
}

void TestDispatcher::game_descriptions_begin_games()
{
    QFETCH(QString, message);
    QFETCH(int, state);
    QFETCH(int, local_seat);
    QFETCH(QString, line);
    RenderArea& area = *online->area;
    // A board must exist for the described game to be laid out; the tiles check below depends on
    // it.
    lobby_fixture::Add_small_board(area);
    area.logged_in = true;
    area.player_name = QStringLiteral("Ann");
    // An observed game is selected in the lobby first, under the id the message carries (58).
    if (state == GAME_OBSERVING)
        area.Active_game_selected(58);

    area.Handle_server_message(message);
    QCOMPARE(area.game_state, state);
    QCOMPARE(area.local_seat, local_seat);
    QVERIFY(!area.tiles.isEmpty());
    QVERIFY2(online->console.toPlainText().contains(line),
             qPrintable(online->console.toPlainText()));
}

// Each row is one malformed or out-of-range message. Several fall short of their field count, and
// the last two are a bare separator and the empty string.
void TestDispatcher::bad_messages_change_nothing_data()
{
    QTest::addColumn<QString>("message");
    const char* messages[] = {
        "game_begin::57,0",
        "game_begin::x",
        "game_begin_observe::",
        "game_begin::57,0,300,Hex,999,1600,2,Ann,1500,Bob,1500",
        "game_begin::57,0,300,Hex,0,1600,7,Ann,1500,Bob,1500",
        "player_move::",
        "player_move::57",
        "player_move::57=piece,0,1",
        "player_move::57=pass,5,",
        "player_move::57=piece,0,99999,0,0,0",
        "game_over::1,2",
        "player_add::7",
        "players::7",
        "players::=:x",
        "sought_game_add::5",
        "active_game_add::",
        "sought_game_remove::",
        "active_games::x:y",
        "register_response::1,2,3",
        "player_remove::",
        "::",
        "",
    };
    // The message text is the row's name, so a failure names the message that caused it.
    for (const char* message : messages)
        QTest::newRow(message) << QString::fromLatin1(message);
}

// A game is started and one pass played, and then the position, the player to move and the
// description are captured. A bad message must not change them, add a move, log in, disconnect or
// open a box.
void TestDispatcher::bad_messages_change_nothing()
{
    QFETCH(QString, message);
    RenderArea& area = *online->area;
    QVERIFY(Start_game());
    // The single pass leaves exactly one move on record, which the moves size check below relies
    // on.
    area.Game_make_next_move(New_move_without_piece(0, MOVE_PASS), true, false);
    const QList<int> position = game_fixture::Position(area);
    const int to_move = area.player_to_move;
    const QString description = area.game_description;

    area.Handle_server_message(message);
    QCOMPARE(game_fixture::Position(area), position);
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    QCOMPARE(area.player_to_move, to_move);
    QCOMPARE(area.moves.size(), qsizetype(1));
    QCOMPARE(area.game_description, description);
    QVERIFY(!area.logged_in);
    QVERIFY(area.connected);
    QVERIFY(online->boxes.information.isEmpty() && online->boxes.warnings.isEmpty());
}

QUORBEL_TEST_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
