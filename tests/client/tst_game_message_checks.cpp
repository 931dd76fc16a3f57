// The server's messages about games, checked before they touch the game shown: a
// message of another game changes nothing, a departure counts only from the game
// being played, an observer holds no seat, a game to be played must seat us,
// numbers out of range refuse their message, and the first "game_over" finishes
// the game once, or, come for the game played last while another is shown, only
// rates. Ann (player 42) is logged in at a widget connected to a scripted
// server; the messages are handed to the dispatcher one at a time.
#include <QtTest>

#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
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
    bool Playing(int id) const
    {
        return area->game_state == GAME_PLAYING && area->game_id == id && area->online_game;
    }
    QString Last_console_line() const
    {
        return console.toPlainText().trimmed().split(QLatin1Char('\n')).last();
    }
    // A piece move of the seat to move, played here and sent.
    bool Play_a_piece()
    {
        QRandomGenerator random(5);
        PlayerMove* move = game_fixture::Random_legal_piece_move(*area, random);
        if (!move)
            return false;
        area->Game_make_next_move(move, true, true);
        return true;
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
    online.Receive(observed_game);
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
    online.Receive("game_begin_observe::57,0,300,Hex,0,1600,2,Ann,1500,Bob,1500");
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
    QTest::newRow("a first seat the game does not have")
        << "game_begin::59,2,300,Hex,0,1600,2,Ann,1500,Bob,1500"
        << refused + "first seat 2 is no seat of the game." << "";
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
        QCOMPARE(online.area->game_state, int(GAME_FINISHED));
    }
    // The player goes to watch another game before the verdict on game 58 comes.
    online.Receive(observed_game);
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

QUORBEL_TEST_MAIN(TestGameMessageChecks)
#include "tst_game_message_checks.moc"
