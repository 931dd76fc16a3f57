// The server's messages about games, checked before they touch the game shown: a
// message of another game changes nothing, a departure counts only from the game
// being played, an observer holds no seat, a game to be played must seat us,
// numbers out of range refuse their message, and the first "game_over" finishes
// the game once, or, come for the game played last while another is shown, only
// rates. Messages that come at the wrong moment do not lose the player's game: a
// game to watch is shown only when asked for and while nothing is played, the game
// played is not begun again, a move that cannot be played is told in the console,
// and a verdict on a game no longer held brings no results it never scored. Ann
// (player 42) is logged in at a widget connected to a scripted server; the
// messages are handed to the dispatcher one at a time.
#include <QtTest>

#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
#include "frontend/server_text.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

namespace {

// Ann in seat 0 against Bob, and a game of two others observed before it.
const QString played_game = QStringLiteral("game_begin::58,0,300,Hex,0,1600,2,Ann,1500,Bob,1500");
const QString observed_game =
    QStringLiteral("game_begin_observe::57,0,300,Hex,0,1600,2,Cyd,1500,Dan,1500");

struct Ann_online : lobby_fixture::Online_widget {
    Ann_online() { lobby_fixture::Add_small_board(*area); }
    bool Log_in()
    {
        if (!Connect())
            return false;
        lobby_fixture::Log_in_as_ann(*area);
        return true;
    }
    void Receive(const QString& message) { area->Handle_server_message(message); }
    // The player asks to watch game `id`, and the server's answer comes.
    void Watch(int id, const QString& answer)
    {
        area->Active_game_selected(id);
        Receive(answer);
    }
    bool Playing(int id) const
    {
        return area->game_state == GAME_PLAYING && area->game_id == id && area->online_game;
    }
    QString Last_console_line() const
    {
        return console.toPlainText().trimmed().split(QLatin1Char('\n')).last();
    }
    // A piece move of the seat to move the placement rules allow; null when it has none.
    PlayerMove* New_legal_piece_move(quint32 seed)
    {
        QRandomGenerator random(seed);
        return game_fixture::Random_legal_piece_move(*area, random);
    }
    // A piece move of the seat to move, played here and sent.
    bool Play_a_piece(quint32 seed = 5)
    {
        PlayerMove* move = New_legal_piece_move(seed);
        if (!move)
            return false;
        area->Game_make_next_move(move, true, true);
        return true;
    }
    // A piece move of the seat to move as the server relays it; empty when it has none.
    QString Relayed_piece_move(quint32 seed)
    {
        PlayerMove* move = New_legal_piece_move(seed);
        const QString text = move ? area->Get_player_move_as_string(move) : QString();
        delete move;
        return text;
    }
    QStringList Lines_with(const QString& words) const { return Console_lines().filter(words); }
    // The id of a piece of the seat's, and of a free board tile; -1 when it has none.
    int A_piece_of_seat(int seat) const
    {
        const QList<TilingSequence*>& pieces = area->player_pieces[seat];
        return pieces.isEmpty() ? -1 : pieces.last()->id;
    }
    int A_free_tile() const
    {
        int free_tile = -1;
        for (const Tile* tile : std::as_const(area->tiles))
            if (tile->state == TILE_FREE)
                free_tile = tile->id;
        return free_tile;
    }
};

}  // namespace

class TestGameMessageChecks : public QObject {
    Q_OBJECT

private slots:
    void messages_of_another_game_change_nothing_data();
    void messages_of_another_game_change_nothing();
    void a_departure_counts_only_from_the_game_being_played_data();
    void a_departure_counts_only_from_the_game_being_played();
    void an_observer_named_in_the_game_holds_no_seat();
    void a_game_to_be_played_without_our_seat_is_refused();
    void numbers_out_of_range_refuse_their_message_data();
    void numbers_out_of_range_refuse_their_message();
    void time_limits_of_an_hour_or_more_are_played_data();
    void time_limits_of_an_hour_or_more_are_played();
    void the_first_game_over_finishes_the_game_once();
    void the_game_over_of_the_game_played_last_still_rates_data();
    void the_game_over_of_the_game_played_last_still_rates();
    void a_game_to_watch_is_shown_only_when_asked_and_nothing_is_played_data();
    void a_game_to_watch_is_shown_only_when_asked_and_nothing_is_played();
    void the_game_played_is_not_begun_again_data();
    void the_game_played_is_not_begun_again();
    void a_move_that_cannot_be_played_is_told_in_the_console_data();
    void a_move_that_cannot_be_played_is_told_in_the_console();
    void a_move_of_a_seat_not_to_move_takes_no_turn_data();
    void a_move_of_a_seat_not_to_move_takes_no_turn();
    void a_verdict_on_a_game_no_longer_held_brings_no_results_data();
    void a_verdict_on_a_game_no_longer_held_brings_no_results();
};

void TestGameMessageChecks::messages_of_another_game_change_nothing_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("diagnostic");
    QTest::newRow("a move of the game observed before is ignored")
        << "player_move::57=pass,1," << false << "^Ignored a move of another game";
    QTest::newRow("an abort of the game observed before is ignored")
        << "game_aborted::57" << false << "^Ignored an abort of game 57";
    QTest::newRow("a move whose game id is no number is ignored")
        << "player_move::x=pass,1," << false << "^Ignored a move of another game";
    QTest::newRow("the played game's move is applied") << "player_move::58=pass,1," << true << "";
    QTest::newRow("the played game's abort ends it") << "game_aborted::58" << true << "";
}

void TestGameMessageChecks::messages_of_another_game_change_nothing()
{
    QFETCH(QString, message);
    QFETCH(bool, applies);
    QFETCH(QString, diagnostic);
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Watch(57, observed_game);
    QCOMPARE(online.area->game_state, int(GAME_OBSERVING));
    online.Receive(played_game);
    QVERIFY(online.Playing(58));
    // Ann plays; Bob, seat 1, is to move: the move of the observed game would fit.
    QVERIFY(online.Play_a_piece());
    QCOMPARE(online.area->player_to_move, 1);

    if (!diagnostic.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(diagnostic));
    online.Receive(message);
    const bool abort = message.startsWith(QLatin1String("game_aborted"));
    QCOMPARE(online.area->game_state, applies && abort ? int(GAME_FINISHED) : int(GAME_PLAYING));
    QCOMPARE(online.area->moves.size(), qsizetype(applies && !abort ? 2 : 1));
    QCOMPARE(online.area->player_to_move, applies && !abort ? 0 : 1);
}

void TestGameMessageChecks::a_departure_counts_only_from_the_game_being_played_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ends");
    // Cyd sits with Ann in game 60, still listed from before: Cyd is not in game 58.
    QTest::newRow("a player of another listed game that also lists us leaves: ours goes on")
        << 4 << false;
    QTest::newRow("our opponent leaves: ours ends, the opponent lost") << 3 << true;
}

void TestGameMessageChecks::a_departure_counts_only_from_the_game_being_played()
{
    QFETCH(int, key);
    QFETCH(bool, ends);
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Receive("players::3=3,43,Bob,1500,no:4=4,44,Cyd,1500,no:5=5,42,Ann,1500,no");
    online.Receive("active_games::60=300,Hex,0,1600,2,44,44,Cyd,1500,42,Ann,1500");
    online.Receive("active_game_add::58=300,Hex,0,1600,2,42,42,Ann,1500,43,Bob,1500");
    online.Receive(played_game);
    QVERIFY(online.Playing(58));

    online.Receive(QStringLiteral("player_remove::%1").arg(key));
    QCOMPARE(online.area->game_state, ends ? int(GAME_FINISHED) : int(GAME_PLAYING));
    QVERIFY(!online.area->resigned[0]);  // never the local seat
    QCOMPARE(online.area->resigned[1], ends);
    QCOMPARE(online.area->winners[0], ends);
    QVERIFY(!online.area->winners[1]);
}

void TestGameMessageChecks::an_observer_named_in_the_game_holds_no_seat()
{
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Watch(57, "game_begin_observe::57,0,300,Hex,0,1600,2,Ann,1500,Bob,1500");
    RenderArea& area = *online.area;
    QCOMPARE(area.game_state, int(GAME_OBSERVING));
    QCOMPARE(area.local_seat, -1);
    for (int seat = 0; seat < 2; ++seat) {
        QVERIFY(!area.Seat_may_act(seat));
        for (QPushButton* button : {area.pass_buttons[seat], area.pass_all_buttons[seat],
                                    area.resign_buttons[seat], area.abort_buttons[seat]})
            QVERIFY(!button->isEnabled());
    }
    for (const TilingSequence* piece : std::as_const(area.pieces))
        QVERIFY(!area.Piece_may_be_picked_up(piece));
    // The login going does not hand the observer a seat either.
    area.logged_in = false;
    QVERIFY(!area.Seat_may_act(0));
}

void TestGameMessageChecks::a_game_to_be_played_without_our_seat_is_refused()
{
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Receive(played_game);
    online.area->Player_pass();
    const QList<int> position = game_fixture::Position(*online.area);

    online.Receive("game_begin::59,0,300,Hex,0,1600,2,Bob,1500,Cyd,1500");
    QCOMPARE(online.Last_console_line(),
             QStringLiteral("Game 59 not started: it gives no seat to Ann."));
    QVERIFY(online.Playing(58));
    QCOMPARE(online.area->local_seat, 0);
    QCOMPARE(online.area->moves.size(), qsizetype(1));
    QCOMPARE(online.area->player_names[1], QStringLiteral("Bob"));
    QCOMPARE(game_fixture::Position(*online.area), position);
}

void TestGameMessageChecks::numbers_out_of_range_refuse_their_message_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");        // the console line of the refusal, if any
    QTest::addColumn<QString>("diagnostic");  // the diagnostic of the refusal, if any
    const QString refused = QStringLiteral("Game 59 not started: ");
    QTest::newRow("a player count near 2^62")
        << "game_begin::59,0,300,Hex,0,1600,4611686018427387904,Ann,1500,Bob,1500"
        << refused + "player count 4611686018427387904; a game has 2 or 3 players." << "";
    QTest::newRow("a time limit of -2147483648")
        << "game_begin::59,0,-2147483648,Hex,0,1600,2,Ann,1500,Bob,1500"
        << refused + "time limit -2147483648 is not between 1 and 86398 seconds." << "";
    QTest::newRow("a time limit beyond 64 bits")
        << "game_begin::59,0,99999999999999999999,Hex,0,1600,2,Ann,1500,Bob,1500"
        << refused + "time limit 99999999999999999999 is not between 1 and 86398 seconds." << "";
    QTest::newRow("a time limit whose time-out a clock of one day cannot reach")
        << "game_begin::59,0,86399,Hex,0,1600,2,Ann,1500,Bob,1500"
        << refused + "time limit 86399 is not between 1 and 86398 seconds." << "";
    QTest::newRow("a board number beyond 32 bits")
        << "game_begin::59,0,300,Hex,4294967296,1600,2,Ann,1500,Bob,1500"
        << refused + "board number 4294967296 names no board of the boards file." << "";
    // Every game begins with seat 0 to move, on the server and here: whether or not
    // the game has the seat named, the game is refused alike.
    QTest::newRow("a first seat of 1, a seat of the game")
        << "game_begin::59,1,300,Hex,0,1600,2,Ann,1500,Bob,1500"
        << refused + "first seat 1; a game begins with seat 0 to move." << "";
    QTest::newRow("a first seat the game does not have")
        << "game_begin::59,2,300,Hex,0,1600,2,Ann,1500,Bob,1500"
        << refused + "first seat 2; a game begins with seat 0 to move." << "";
    QTest::newRow("a first seat of 5")
        << "game_begin::59,5,300,Hex,0,1600,3,Ann,1500,Bob,1500,Cyd,1500"
        << refused + "first seat 5; a game begins with seat 0 to move." << "";
    QTest::newRow("a game id of 0")
        << "game_begin::0,0,300,Hex,0,1600,2,Ann,1500,Bob,1500"
        << "Game 0 not started: the game id is not a number above 0." << "";
    QTest::newRow("a rating beyond 32 bits")
        << "game_begin::59,0,300,Hex,0,1600,2,Ann,1500,Bob,99999999999"
        << refused + "rating 99999999999 is out of range." << "";
    QTest::newRow("a seat beyond 32 bits, which would read as seat 0")
        << "player_move::58=pass,4294967296," << "" << "^Ignored a move from the server";
    QTest::newRow("a new rating beyond 32 bits")
        << "game_over::58,0,0,1500,99999999999" << "" << "^Ignored a game over whose rating";
    QTest::newRow("a player id beyond 32 bits")
        << "login_response::1,99999999999,Ann,1500" << "" << "^Ignored a login answer";
    // The status is read under the rule of the id beside it.
    QTest::newRow("a login status beyond 32 bits")
        << "login_response::99999999999,42,Ann,1500" << "" << "^Ignored a login answer";
}

void TestGameMessageChecks::numbers_out_of_range_refuse_their_message()
{
    QFETCH(QString, message);
    QFETCH(QString, line);
    QFETCH(QString, diagnostic);
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Receive(played_game);
    QVERIFY(online.Playing(58));
    online.console.clear();

    if (!diagnostic.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(diagnostic));
    online.Receive(message);
    QVERIFY(online.Playing(58));
    QVERIFY(online.area->moves.isEmpty());
    QCOMPARE(online.area->time_limit_seconds, 300);
    QCOMPARE(online.area->player_rating, 1500);
    QCOMPARE(online.area->player_id, 42);
    QCOMPARE(online.console.toPlainText().trimmed(), line);
}

void TestGameMessageChecks::time_limits_of_an_hour_or_more_are_played_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("an hour") << 3600;
    QTest::newRow("ninety minutes") << 5400;
    QTest::newRow("the longest a clock holds") << 86398;
}

void TestGameMessageChecks::time_limits_of_an_hour_or_more_are_played()
{
    QFETCH(int, limit);
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Receive(QStringLiteral("game_begin::59,0,%1,Hex,0,1600,2,Ann,1500,Bob,1500").arg(limit));
    QVERIFY(online.Playing(59));
    QCOMPARE(online.area->time_limit_seconds, limit);
    game_fixture::Finish_zoom_in(*online.area);
    // An hour or more left: the clock text is empty.
    QCOMPARE(online.area->clock_texts[0], QString());
    QVERIFY(online.area->game_timer && online.area->game_timer->isActive());
}

void TestGameMessageChecks::the_first_game_over_finishes_the_game_once()
{
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Receive(played_game);
    QVERIFY(online.Playing(58));
    online.console.clear();

    online.Receive("game_over::58,0,0,1500,1520");
    RenderArea& area = *online.area;
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    QCOMPARE(area.player_rating, 1520);
    QCOMPARE(area.previous_rating, 1500);

    // Later moves and a repeated "game_over" change nothing.
    const QList<int> position = game_fixture::Position(area);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignored a move from the server"));
    online.Receive("player_move::58=pass,0,");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignored a game over"));
    online.Receive("game_over::58,0,0,1520,1540");
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    QVERIFY(area.moves.isEmpty());
    QCOMPARE(game_fixture::Position(area), position);
    QCOMPARE(area.player_rating, 1520);
    QCOMPARE(area.previous_rating, 1500);
    QCOMPARE(online.Console_lines().filter(QStringLiteral("Rating adjustment")),
             QStringList{"Rating adjustment: 1500 --> 1520"});
}

void TestGameMessageChecks::the_game_over_of_the_game_played_last_still_rates_data()
{
    QTest::addColumn<bool>("ended_here");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("ended and scored here: its results and the rating")
        << true
        << QStringList{"=> Scoring game 58:", "Ann and Bob tied for the game win.", "Ann = 0",
                       "Bob = 0", "Rating adjustment: 1500 --> 1520"};
    // As when the connection is lost during it: no game is watched while one is played.
    QTest::newRow("not ended here: the rating alone")
        << false << QStringList{"Rating adjustment: 1500 --> 1520"};
}

void TestGameMessageChecks::the_game_over_of_the_game_played_last_still_rates()
{
    QFETCH(bool, ended_here);
    QFETCH(QStringList, lines);
    Ann_online online;
    QVERIFY(online.Log_in());
    online.Receive(played_game);
    QVERIFY(online.Playing(58));
    if (ended_here) {
        online.area->Player_pass();
        online.Receive("player_move::58=pass,1,");
    } else {
        online.area->End_online_game_on_lost_connection();
    }
    QCOMPARE(online.area->game_state, int(GAME_FINISHED));
    // The player goes to watch another game before the verdict on game 58 comes.
    online.Watch(57, observed_game);
    RenderArea& area = *online.area;
    QCOMPARE(area.game_state, int(GAME_OBSERVING));
    const QList<int> position = game_fixture::Position(area);
    online.console.clear();

    online.Receive("game_over::58,0,0,1500,1520");
    QCOMPARE(area.player_rating, 1520);
    QCOMPARE(area.previous_rating, 1500);
    QCOMPARE(online.console.toPlainText().trimmed().split(QLatin1Char('\n')), lines);
    // Nothing of the game shown changes.
    QCOMPARE(area.game_state, int(GAME_OBSERVING));
    QCOMPARE(area.game_id, 57);
    QCOMPARE(area.player_names[0], QStringLiteral("Cyd"));
    QCOMPARE(game_fixture::Position(area), position);
    QVERIFY(!area.game_over_received);

    // The verdict rates once.
    online.console.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignored a game over"));
    online.Receive("game_over::58,0,0,1520,1540");
    QCOMPARE(area.player_rating, 1520);
    QVERIFY(online.console.toPlainText().trimmed().isEmpty());
}

void TestGameMessageChecks::a_game_to_watch_is_shown_only_when_asked_and_nothing_is_played_data()
{
    QTest::addColumn<QStringList>("first");  // what the server sends before the player asks
    QTest::addColumn<int>("asked");          // the game the player asks to watch; 0: none
    QTest::addColumn<QStringList>("then");   // what the server sends before its answer
    QTest::addColumn<bool>("local_game");    // a game at this screen begins before the answer
    QTest::addColumn<bool>("shown");
    const QStringList nothing;
    QTest::newRow("asked for: shown") << nothing << 57 << nothing << false << true;
    QTest::newRow("never asked for: not shown") << nothing << 0 << nothing << false << false;
    QTest::newRow("another game asked for: not shown")
        << nothing << 56 << nothing << false << false;
    QTest::newRow("asked for after a game played to its end: shown")
        << QStringList{played_game, "game_over::58,0,0,1500,1516"} << 57 << nothing << false
        << true;
    // The player clicked JOIN, then a running game; the sought game began first.
    QTest::newRow("asked for, then the game joined began: not shown, the game is played")
        << nothing << 57 << QStringList{played_game} << false << false;
    QTest::newRow("asked for, then a game at this screen began: not shown")
        << nothing << 57 << nothing << true << false;
}

void TestGameMessageChecks::a_game_to_watch_is_shown_only_when_asked_and_nothing_is_played()
{
    QFETCH(QStringList, first);
    QFETCH(int, asked);
    QFETCH(QStringList, then);
    QFETCH(bool, local_game);
    QFETCH(bool, shown);
    Ann_online online;
    QVERIFY(online.Log_in());
    RenderArea& area = *online.area;
    for (const QString& message : std::as_const(first))
        online.Receive(message);
    if (asked > 0) {
        area.Active_game_selected(asked);
        QCOMPARE(lobby_fixture::Messages_of(online.Sent(), QStringLiteral("active_game_observe")),
                 QStringList{QStringLiteral("active_game_observe::%1").arg(asked)});
    }
    for (const QString& message : std::as_const(then))
        online.Receive(message);
    if (local_game)
        QVERIFY(game_fixture::Start_game(area, 2, SHAPE_HEX, 200, 3));
    const int state_before = area.game_state;
    const int game_before = area.game_id;
    const QList<int> position = game_fixture::Position(area);
    online.console.clear();

    if (!shown)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignored a game to watch"));
    online.Receive(observed_game);
    if (shown) {
        QCOMPARE(area.game_state, int(GAME_OBSERVING));
        QCOMPARE(area.game_id, 57);
        QCOMPARE(area.player_names[0], QStringLiteral("Cyd"));
        return;
    }
    QCOMPARE(area.game_state, state_before);
    QCOMPARE(area.game_id, game_before);
    QCOMPARE(game_fixture::Position(area), position);
    QVERIFY(online.Lines_with(QStringLiteral("Observing")).isEmpty());
    if (state_before != GAME_PLAYING || local_game)
        return;
    // The game played goes on: the player's move goes out, and the opponent's
    // answer is played.
    QCOMPARE(area.local_seat, 0);
    area.Player_pass();
    QCOMPARE(lobby_fixture::Messages_of(online.Sent(), QStringLiteral("player_move")),
             QStringList{"player_move::58=pass,0,"});
    const QString answer = online.Relayed_piece_move(3);
    QVERIFY(!answer.isEmpty());
    online.Receive(answer);
    QCOMPARE(area.moves.size(), qsizetype(2));
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    QCOMPARE(area.player_to_move, 0);
}

void TestGameMessageChecks::the_game_played_is_not_begun_again_data()
{
    QTest::addColumn<QString>("again");
    QTest::newRow("the same description") << played_game;
    QTest::newRow("the same game id with a clock and players of its own")
        << "game_begin::58,0,600,Hex,0,1600,3,Ann,1500,Cyd,1500,Dan,1500";
}

void TestGameMessageChecks::the_game_played_is_not_begun_again()
{
    QFETCH(QString, again);
    Ann_online online;
    QVERIFY(online.Log_in());
    RenderArea& area = *online.area;
    online.Receive(played_game);
    QVERIFY(online.Playing(58));
    // Ann plays a piece; Bob's pass follows the second beginning.
    QVERIFY(online.Play_a_piece(7));
    QCOMPARE(area.player_to_move, 1);
    const QList<int> position = game_fixture::Position(area);
    online.console.clear();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignored a new beginning of game 58"));
    online.Receive(again);
    QVERIFY(online.Playing(58));
    QCOMPARE(area.moves.size(), qsizetype(1));
    QCOMPARE(game_fixture::Position(area), position);
    QCOMPARE(area.player_count, 2);
    QCOMPARE(area.time_limit_seconds, 300);
    QCOMPARE(area.player_names[1], QStringLiteral("Bob"));
    QVERIFY(online.Lines_with(QStringLiteral("=> Creating game")).isEmpty());

    online.Receive("player_move::58=pass,1,");
    QCOMPARE(area.moves.size(), qsizetype(2));
    QCOMPARE(area.player_to_move, 0);
    QVERIFY(online.Playing(58));
}

void TestGameMessageChecks::a_move_that_cannot_be_played_is_told_in_the_console_data()
{
    QTest::addColumn<bool>("watched");
    QTest::addColumn<QString>("mover");   // the name of seat 0, to move
    QTest::addColumn<QString>("move");    // %1: a piece of seat 1, %2: a free board tile
    QTest::addColumn<QString>("reason");  // %1 as in the move
    QTest::newRow("watched: a board tile the board does not have")
        << true << "Cyd" << "piece,0,0,0,0,99999" << "it names no move of this game";
    QTest::newRow("watched: a board tile no int holds")
        << true << "Cyd" << "piece,0,0,0,0,99999999999" << "it names no move of this game";
    QTest::newRow("watched: a piece the game does not have")
        << true << "Cyd" << "piece,0,99999,0,0,0" << "it names no move of this game";
    QTest::newRow("watched: the other seat's piece")
        << true << "Cyd" << "piece,0,%1,0,0,%2" << "piece %1 is not a piece of seat 0";
    QTest::newRow("watched: a name of two million characters is cut")
        << true << QString(2000000, QLatin1Char('W')) << "piece,0,0,0,0,99999"
        << "it names no move of this game";
    QTest::newRow("played: the opponent's move off the board")
        << false << "Bob" << "piece,0,0,0,0,99999" << "it names no move of this game";
}

void TestGameMessageChecks::a_move_that_cannot_be_played_is_told_in_the_console()
{
    QFETCH(bool, watched);
    QFETCH(QString, mover);
    QFETCH(QString, move);
    QFETCH(QString, reason);
    Ann_online online;
    QVERIFY(online.Log_in());
    RenderArea& area = *online.area;
    if (watched) {
        online.Watch(57, QStringLiteral("game_begin_observe::57,0,300,Hex,0,1600,2,%1,1500,Dan,1500")
                             .arg(mover));
        QCOMPARE(area.game_state, int(GAME_OBSERVING));
    } else {
        online.Receive("game_begin::57,0,300,Hex,0,1600,2,Bob,1500,Ann,1500");
        QCOMPARE(area.local_seat, 1);
    }
    const int other_piece = online.A_piece_of_seat(1);
    const int free_tile = online.A_free_tile();
    QVERIFY(other_piece >= 0 && free_tile >= 0);
    online.console.clear();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A move from the server cannot be played"));
    online.Receive(QStringLiteral("player_move::57=") + move.arg(other_piece).arg(free_tile));
    const QString line = Shown_server_text(mover) + QStringLiteral("'s move cannot be played (")
                         + reason.arg(other_piece) + QStringLiteral(").");
    QCOMPARE(online.Lines_with(QStringLiteral("move cannot be played")), QStringList{line});
    QVERIFY(line.size() < max_shown_server_text + 100);
    // The seat's turn went by without a piece.
    QCOMPARE(area.player_to_move, 1);
    QVERIFY(area.moves.isEmpty());
}

void TestGameMessageChecks::a_move_of_a_seat_not_to_move_takes_no_turn_data()
{
    // Every number of the move is read under one rule: the seat the turn is judged
    // by is the seat the move is built with.
    QTest::addColumn<QString>("move");  // %1: a piece of seat 1, %2: a free board tile
    QTest::newRow("seat 1 after a no-break space")
        << QStringLiteral("piece,\u00a01,%1,0,0,%2");
    QTest::newRow("a seat no int holds") << "piece,99999999999,%1,0,0,%2";
}

void TestGameMessageChecks::a_move_of_a_seat_not_to_move_takes_no_turn()
{
    QFETCH(QString, move);
    Ann_online online;
    QVERIFY(online.Log_in());
    RenderArea& area = *online.area;
    online.Watch(57, observed_game);
    QCOMPARE(area.game_state, int(GAME_OBSERVING));
    QCOMPARE(area.player_to_move, 0);
    const int other_piece = online.A_piece_of_seat(1);
    const int free_tile = online.A_free_tile();
    QVERIFY(other_piece >= 0 && free_tile >= 0);
    const QList<int> position = game_fixture::Position(area);
    online.console.clear();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Ignored a move from the server"));
    online.Receive(QStringLiteral("player_move::57=") + move.arg(other_piece).arg(free_tile));
    QCOMPARE(area.player_to_move, 0);
    QVERIFY(area.moves.isEmpty());
    QCOMPARE(game_fixture::Position(area), position);
    QVERIFY(online.Lines_with(QStringLiteral("move cannot be played")).isEmpty());
}

void TestGameMessageChecks::a_verdict_on_a_game_no_longer_held_brings_no_results_data()
{
    QTest::addColumn<bool>("connection_lost");
    QTest::addColumn<QStringList>("lines");  // the console lines, each as it begins
    QTest::newRow("the connection was lost in it, then a new login: the rating alone")
        << true << QStringList{"Rating adjustment: 1500 --> 1484"};
    QTest::newRow("ended and scored here: its results and the rating")
        << false
        << QStringList{"=> Scoring game 40:", "Bob wins the game.", "Bob = ", "Ann = 0",
                       "Rating adjustment: 1500 --> 1484"};
}

void TestGameMessageChecks::a_verdict_on_a_game_no_longer_held_brings_no_results()
{
    QFETCH(bool, connection_lost);
    QFETCH(QStringList, lines);
    Ann_online online;
    QVERIFY(online.Log_in());
    RenderArea& area = *online.area;
    // Bob plays a piece, so that his tiles would count.
    online.Receive("game_begin::40,0,300,Hex,0,1600,2,Bob,1500,Ann,1500");
    const QString bob_move = online.Relayed_piece_move(11);
    QVERIFY(!bob_move.isEmpty());
    online.Receive(bob_move);
    QCOMPARE(area.moves.size(), qsizetype(1));

    if (connection_lost) {
        online.server.collector.Peer()->disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(!area.connected, 5000);
        QCOMPARE(area.game_state, int(GAME_FINISHED));
        QVERIFY(online.Connect());
        online.Receive("login_response::1,42,Ann,1500");
        QVERIFY(area.logged_in);
    } else {
        // Ann resigns: the game ends here and is scored.
        area.Player_resign();
        QCOMPARE(area.game_state, int(GAME_FINISHED));
    }
    online.console.clear();

    online.Receive("game_over::40,0,3,1500,1484");
    const QStringList shown = online.Console_lines(Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(shown[i].startsWith(lines[i]), qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(area.player_rating, 1484);
}

QUORBEL_TEST_MAIN(TestGameMessageChecks)
#include "tst_game_message_checks.moc"
