// quorbel-referee on its own: games played through the real server by real
// clients (the online fixtures) and recorded as an observer receives them, then
// replayed by the referee, whose scores must be the ones every client reached:
// two and three players, captures, passes, a move forced by the server's clock, a
// player who leaves, an unplayable move. Moves a client ignores, the only inputs it
// must refuse, and a worker that judges one game after another.
#include <QtTest>

#include <QProcess>

#include "tests/online/online_fixture.h"
#include "tests/test_main.h"

using namespace online_fixture;

namespace {

const QString referee_program =
    QFileInfo(QStringLiteral(QUORBEL_SERVER_EXECUTABLE)).dir().filePath(QStringLiteral("quorbel-referee"));
const QString boards_file = QStringLiteral(QUORBEL_SOURCE_DIR "/boards.txt");

struct Referee_run {
    int status = -1;  // -1: did not run to an exit
    QStringList answers;  // one per game: its lines before "end_of_verdict"
    QString errors;
};

// Runs one referee worker on these games, each followed by the line that ends it
// (`closing`: "end_of_game" for finished games, "end_of_moves_so_far" for games in play).
Referee_run Run_referee(const QList<QStringList>& games, const QStringList& arguments = {boards_file},
                        const QString& closing = QStringLiteral("end_of_game"))
{
    QProcess referee;
    referee.start(referee_program, arguments);
    Referee_run run;
    if (!referee.waitForStarted(10000))
        return run;
    for (const QStringList& lines : games)
        referee.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + closing + QLatin1Char('\n')).toUtf8());
    referee.closeWriteChannel();
    if (!referee.waitForFinished(30000)) {
        referee.kill();
        referee.waitForFinished(5000);
        return run;
    }
    run.status = referee.exitStatus() == QProcess::NormalExit ? referee.exitCode() : -1;
    run.answers = QString::fromUtf8(referee.readAllStandardOutput()).split(QStringLiteral("end_of_verdict\n"));
    if (run.answers.last().isEmpty())
        run.answers.removeLast();  // what follows the last answer
    run.errors = QString::fromUtf8(referee.readAllStandardError());
    return run;
}

Referee_run Run_referee(const QStringList& game) { return Run_referee(QList<QStringList>{game}); }

// The "seat score" lines a referee prints for these scores.
QString Score_lines(const RenderArea& area)
{
    QString lines;
    for (int seat = 0; seat < area.player_count; ++seat)
        lines += QStringLiteral("%1 %2\n").arg(seat).arg(area.scores[seat]);
    return lines;
}

// What an observer of the game received, in order: the description and the moves.
QStringList Recorded_game(const QString& description, Protocol_client& recorder)
{
    QStringList lines{QStringLiteral("game_begin_observe::") + description};
    for (const QString& message : std::as_const(recorder.Received()))
        if (message.startsWith(QLatin1String("player_move::")))
            lines << message;
    return lines;
}

}  // namespace

class Referee_replay_test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(Prepare_test_program()); }
    void cleanupTestCase() { Release_private_stores(); }
    void the_referee_scores_as_the_clients_did_data();
    void the_referee_scores_as_the_clients_did();
    void a_game_it_cannot_use_is_refused_data();
    void a_game_it_cannot_use_is_refused();
    void every_move_is_handled_as_an_observer_does_data();
    void every_move_is_handled_as_an_observer_does();
    void the_moves_so_far_tell_where_the_game_ended_data();
    void the_moves_so_far_tell_where_the_game_ended();
    void a_worker_judges_game_after_game();
    void a_boards_file_it_cannot_read_is_refused();
    void the_replays_board_widget_is_built_without_a_connection();
};

void Referee_replay_test::the_referee_scores_as_the_clients_did_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("seats");
    QTest::addColumn<QString>("board");
    QTest::newRow("two players, captures, to the end") << "play" << 2 << "Hex Tiny";
    QTest::newRow("three players, many passes") << "passes" << 3 << "Quad Tiny";
    QTest::newRow("two players, the server's clock resigns a silent seat") << "clock" << 2 << "Hex Tiny";
    QTest::newRow("two players, one leaves and loses") << "leaver" << 2 << "Quad Tiny";
    QTest::newRow("three players, one leaves and passes from then on") << "leaver" << 3 << "Hex Tiny";
    QTest::newRow("two players, an unplayable move ends a turn") << "unplayable" << 2 << "Hex Tiny";
}

void Referee_replay_test::the_referee_scores_as_the_clients_did()
{
    QFETCH(QString, scenario);
    QFETCH(int, seats);
    QFETCH(QString, board);
    Server_process server;
    // A clock second of 30 ms: a one-minute limit passes in 1.8 s.
    QVERIFY(server.Start(scenario == "clock" ? QStringList{"--clock-second-ms", "30", "--clock-grace", "0.2"}
                                             : QStringList{}));
    Table table;
    QVERIFY(table.Open(server.Port(), QStringList{"Ann", "Bob", "Cyd"}.mid(0, seats), board, 1));
    QList<RenderArea*> players = table.clients;
    const int id = players[0]->game_id;
    // The recorder observes from the first move on; an observing client as well.
    Protocol_client recorder;
    QVERIFY(recorder.Register_and_login(QStringLiteral("Rec"), server.Port()));
    recorder.Send(QStringLiteral("active_game_observe::%1").arg(id));
    QString description;
    QVERIFY(recorder.Next(QStringLiteral("game_begin_observe"), &description));
    Player observer(server.Port());
    QVERIFY(observer.Register("Oli"));
    QVERIFY(observer.Observe());
    QList<RenderArea*> clients = players;
    clients << &observer.Area();
    QRandomGenerator random(7);

    if (scenario == "play") {
        QVERIFY(Play_to_end(players, clients, random, 30));
        QVERIFY(Captured_anything(*players[0]));
    } else if (scenario == "passes") {
        QVERIFY(Play_to_end(players, clients, random, 3));
    } else if (scenario == "clock") {
        QCOMPARE(Play_moves(players, clients, random, 3, 0), 3);
        // Bob's client stays silent; the server resigns his seat.
        QTRY_VERIFY_WITH_TIMEOUT(players[0]->game_state == GAME_FINISHED, wait_ms);
        QVERIFY(players[1]->resigned[1]);
    } else if (scenario == "leaver") {
        // Bob's program closes while Ann is to move.
        QCOMPARE(Play_moves(players, clients, random, 2 * seats, 0), 2 * seats);
        table.users[1]->Quit();
        players.removeAt(1);
        clients.removeAt(1);
        if (seats == 2)
            QTRY_VERIFY_WITH_TIMEOUT(players[0]->game_state == GAME_FINISHED, wait_ms);
        else
            QVERIFY(Play_to_end(players, clients, random, 10));
    } else if (scenario == "unplayable") {
        QCOMPARE(Play_moves(players, clients, random, 4, 0), 4);
        // Ann's program sends a piece onto a covered tile, past its own engine, and
        // then ends its own turn as every other client does.
        RenderArea& ann = *players[0];
        QCOMPARE(ann.player_to_move, 0);
        int tray_piece = -1, covered_tile = -1;
        for (const TilingSequence* piece : std::as_const(ann.player_pieces[0]))
            if (!piece->placed_on && tray_piece < 0)
                tray_piece = piece->id;
        for (const Tile* tile : std::as_const(ann.tiles))
            if (tile->piece && covered_tile < 0)
                covered_tile = tile->id;
        QVERIFY(tray_piece >= 0 && covered_tile >= 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A move from the server cannot be played"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A move from the server cannot be played"));
        ann.Write_to_server(QStringLiteral("player_move::%1=piece,0,%2,0,0,%3").arg(id).arg(tray_piece).arg(covered_tile));
        ann.Take_turn_without_move();
        QVERIFY(In_step(clients));
        QVERIFY(Play_to_end(players, clients, random, 10));
    }
    // (Ann's client ends a two-player game on Bob's departure without a move, so
    // only the scores, not the seat to move, are common to every client then.)
    if (scenario != "leaver" || seats == 3)
        QVERIFY(In_step(clients));
    for (RenderArea* client : clients)
        QTRY_COMPARE_WITH_TIMEOUT(client->game_state, int(GAME_FINISHED), wait_ms);

    // Every move is in once the game has left the lobby's list.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.Received().contains(QStringLiteral("active_game_remove::%1").arg(id)), wait_ms);
    const QStringList game = Recorded_game(description, recorder);
    QVERIFY(game.size() > 1);
    if (scenario == "clock")
        QCOMPARE(game.last(), QStringLiteral("player_move::%1=resign,1,").arg(id));
    if (scenario == "unplayable")
        QCOMPARE(game.size() - 1, int(players[0]->moves.size()) + 1);

    const Referee_run run = Run_referee(game);
    QVERIFY2(run.status == 0, qPrintable(run.errors));
    QCOMPARE(run.answers.size(), 1);
    for (RenderArea* client : clients)
        QCOMPARE(run.answers[0], Score_lines(*client));
    server.Stop();
}

void Referee_replay_test::a_game_it_cannot_use_is_refused_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    const QString begin = QStringLiteral("game_begin_observe::5,0,60,Hex,0,,2,ann,1500,bob,1500");
    QTest::newRow("nothing") << QStringList{} << "the first line is no game description";
    QTest::newRow("a move before the description") << QStringList{"player_move::5=pass,0,"}
                                                   << "the first line is no game description";
    QTest::newRow("a board the file does not hold")
        << QStringList{"game_begin_observe::5,0,60,Hex,999,,2,ann,1500,bob,1500", "player_move::5=resign,0,"}
        << "the description names no game";
    QTest::newRow("four players") << QStringList{"game_begin_observe::5,0,60,Hex,0,,4,a,1,b,1,c,1,d,1"}
                                  << "the description names no game";
    QTest::newRow("another message among the moves")
        << QStringList{begin, "chat_message::ann: hi", "player_move::5=resign,0,"} << "line 2 is no move";
    QTest::newRow("moves that do not end the game") << QStringList{begin, "player_move::5=pass,0,"}
                                                    << "the moves do not end the game";
    QTest::newRow("a move the client ignores, and no end")
        << QStringList{begin, "player_move::5=pass,1,", "player_move::5=pass,0,"}
        << "the moves do not end the game";
}

void Referee_replay_test::a_game_it_cannot_use_is_refused()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, error);
    const Referee_run run = Run_referee(lines);
    // One answer of one line, and the worker goes on to the end of its input.
    QCOMPARE(run.status, 0);
    QCOMPARE(run.answers.size(), 1);
    QVERIFY2(run.answers[0].startsWith(QStringLiteral("failed: ") + error), qPrintable(run.answers[0]));
    QCOMPARE(run.answers[0].count(QLatin1Char('\n')), 1);
    QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
}

void Referee_replay_test::the_moves_so_far_tell_where_the_game_ended_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("answer");
    const QString begin = QStringLiteral("game_begin_observe::5,0,60,Hex,0,,2,ann,1500,bob,1500");
    QTest::newRow("a game that goes on") << QStringList{begin, "player_move::5=pass,0,"} << "in_play\n";
    QTest::newRow("no move yet") << QStringList{begin} << "in_play\n";
    QTest::newRow("a pass answered by a piece no client has")
        << QStringList{begin, "player_move::5=pass,0,", "player_move::5=piece,1,999999,0,0,0"} << "ended_after 2\n";
    QTest::newRow("moves after the end")
        << QStringList{begin, "player_move::5=piece,0,999999,0,0,0", "player_move::5=pass,1,",
                       "player_move::5=pass,0,", "player_move::5=piece,1,999999,0,0,0"}
        << "ended_after 2\n";
    QTest::newRow("a resignation") << QStringList{begin, "player_move::5=resign,0,"} << "ended_after 1\n";
    QTest::newRow("a line that is no move") << QStringList{begin, "chat_message::ann: hi"}
                                            << "failed: line 2 is no move: chat_message::ann: hi\n";
}

void Referee_replay_test::the_moves_so_far_tell_where_the_game_ended()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, answer);
    const Referee_run run = Run_referee({lines}, {boards_file}, QStringLiteral("end_of_moves_so_far"));
    QCOMPARE(run.status, 0);
    QCOMPARE(run.answers, QStringList{answer});
}

void Referee_replay_test::every_move_is_handled_as_an_observer_does_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("scores");
    const QString begin = QStringLiteral("game_begin_observe::5,0,60,Hex,0,,2,ann,1500,bob,1500");
    QTest::newRow("a move of the seat not to move is ignored")
        << QStringList{begin, "player_move::5=pass,1,", "player_move::5=pass,0,", "player_move::5=pass,1,"}
        << "0 0\n1 0\n";
    QTest::newRow("a move after the end is ignored")
        << QStringList{begin, "player_move::5=pass,0,", "player_move::5=pass,1,", "player_move::5=pass,0,"}
        << "0 0\n1 0\n";
    // No client can play piece 999999: it ends the seat's turn as its pass, so with
    // the other seat's pass for good the game ends there, as on every client.
    QTest::newRow("a piece no client has, from the only seat in play")
        << QStringList{begin, "player_move::5=piece,0,999999,0,0,0", "player_move::5=pass_all,1,",
                       "player_move::5=piece,0,999999,0,0,0", "player_move::5=pass,0,"}
        << "0 0\n1 0\n";
    QTest::newRow("a move of another game is ignored")
        << QStringList{begin, "player_move::6=pass,0,", "player_move::5=pass,0,", "player_move::5=pass,1,"}
        << "0 0\n1 0\n";
}

void Referee_replay_test::every_move_is_handled_as_an_observer_does()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, scores);
    const Referee_run run = Run_referee(lines);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.answers, QStringList{scores});
}

void Referee_replay_test::a_worker_judges_game_after_game()
{
    // The same game before and after others, one of them refused: every answer is
    // the one a fresh referee gives it.
    const QString begin = QStringLiteral("game_begin_observe::5,0,60,Hex,0,,2,ann,1500,bob,1500");
    const QStringList game{begin, "player_move::5=pass,0,", "player_move::5=pass,1,"};
    const QStringList other{QStringLiteral("game_begin_observe::7,0,60,Quad,1,,3,a,1,b,1,c,1"),
                            "player_move::7=resign,0,", "player_move::7=pass,1,", "player_move::7=pass,2,"};
    const Referee_run alone = Run_referee(game);
    QCOMPARE(alone.answers.size(), 1);
    const Referee_run other_alone = Run_referee(other);
    QCOMPARE(other_alone.answers.size(), 1);
    QVERIFY(!other_alone.answers[0].startsWith(QLatin1String("failed")));
    const Referee_run run = Run_referee(QList<QStringList>{game, other, {"nothing"}, game, other});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.answers.size(), 5);
    QCOMPARE(run.answers[0], alone.answers[0]);
    QCOMPARE(run.answers[1], other_alone.answers[0]);
    QVERIFY(run.answers[2].startsWith(QLatin1String("failed: the first line is no game description")));
    QCOMPARE(run.answers[3], alone.answers[0]);
    QCOMPARE(run.answers[4], other_alone.answers[0]);
}

void Referee_replay_test::a_boards_file_it_cannot_read_is_refused()
{
    const Referee_run run = Run_referee(QList<QStringList>{{QStringLiteral("game_begin_observe::5,0,60,Hex,0,,2,ann,1500,bob,1500"),
                                                            QStringLiteral("player_move::5=resign,0,")}},
                                        {QStringLiteral("/nonexistent/boards.txt")});
    QCOMPARE(run.status, 1);
    QVERIFY(run.answers.isEmpty());
    QVERIFY2(run.errors.contains("/nonexistent/boards.txt"), qPrintable(run.errors));
}

void Referee_replay_test::the_replays_board_widget_is_built_without_a_connection()
{
    // The program's widget connects when it is built; the referee's has nothing to
    // connect with and no inactivity rule, and is otherwise built alike.
    RenderArea program;
    game_fixture::Stay_offline(program);
    QVERIFY(program.socket && program.disconnect_timer && program.disconnect_timer->isActive());
    RenderArea replay(nullptr, RenderArea::Connection_steps::skip);
    QVERIFY(!replay.socket && !replay.disconnect_timer && !replay.connected);
    QCOMPARE(replay.boards.size(), program.boards.size());
    QCOMPARE(replay.game_state, int(GAME_NONE));
    QVERIFY(replay.login_dialog && replay.seek_dialog);
}

QUORBEL_TEST_MAIN(Referee_replay_test)
#include "tst_referee_replay.moc"
