// The referee's verdict through the real server: the scores of "game_over", the
// ratings and the stored record come from the replay of the moves, not from what a
// client says about itself; a referee that cannot give a verdict leaves the game
// unrated, the players told their own scores, and the server running; and no more
// replays run at once than the machine has cores.
#include <QtTest>

#include <QThread>

#include "frontend/renderarea.h"
#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"
#include "stand_in_referee.h"
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

namespace {

QString Move(int id, const QString& move) { return QStringLiteral("player_move::%1=").arg(id) + move; }

bool Log_in(const QList<Protocol_client*>& clients, quint16 port, int* accounts)
{
    for (Protocol_client* client : clients)
        if (!client->Register_and_login(QStringLiteral("p%1").arg(++*accounts), port))
            return false;
    return true;
}

// The summary line of a player's statistics ("Games 1, won 1, ...").
QString Summary(Protocol_client& asking, int account_id)
{
    asking.Send(QStringLiteral("player_stats::%1,0").arg(account_id));
    return asking.Take(QStringLiteral("player_stats")).section(QStringLiteral("<>"), -1);
}

// A two-player position of game `id` on the board the server seeks by default
// (the first of the shipped boards file), for moves a real client could send.
bool Set_up_the_board_of(RenderArea* area, int id)
{
    area->boards_file_name = QStringLiteral(QUORBEL_SOURCE_DIR "/boards.txt");
    area->Load_boards();
    area->Set_board(1);
    area->player_count = 2;
    if (!area->Generate_tiling_and_player_pieces(false))
        return false;
    area->game_id = id;
    return true;
}

// Ann, seat 0 of game `id`, places a real piece as her first move, so that she
// leads; true once Bob has received it.
bool Ann_places_a_piece(Protocol_client& ann, Protocol_client& bob, int id)
{
    RenderArea area(nullptr, RenderArea::Connection_steps::skip);
    if (!Set_up_the_board_of(&area, id))
        return false;
    QRandomGenerator random(5);
    PlayerMove* move = game_fixture::Random_move(area, random, 0);
    if (move->Kind() != MOVE_PIECE) {
        delete move;
        return false;
    }
    const QString placed = area.Get_player_move_as_string(move);
    area.Game_make_next_move(move, true, false);
    ann.Send(placed);
    return bob.Next(QStringLiteral("player_move"));
}

// Both were told the rated result of a two-player game of newcomers that Ann won,
// with a score of her own.
bool Ann_won_rated(Protocol_client& ann, Protocol_client& bob)
{
    const QStringList over = protocol::Fields(ann.Take(QStringLiteral("game_over")));
    return over.value(4) == QLatin1String("1616") && over.value(1).toInt() > 0
           && protocol::Fields(bob.Take(QStringLiteral("game_over"))).value(4) == QLatin1String("1584");
}

}  // namespace

class Referee_verdict_test : public QObject {
    Q_OBJECT
private slots:
    void a_client_that_reports_too_much_gets_its_true_score();
    void without_a_verdict_the_game_is_unrated_data();
    void without_a_verdict_the_game_is_unrated();
    void no_more_replays_run_at_once_than_there_are_cores();
    void a_worker_that_fails_costs_only_its_game_data();
    void a_worker_that_fails_costs_only_its_game();
    void a_piece_no_client_has_from_the_only_seat_in_play_keeps_the_verdict();
    void moves_no_client_can_play_do_not_keep_a_won_game_going_data();
    void moves_no_client_can_play_do_not_keep_a_won_game_going();
    void a_report_while_the_game_goes_on_is_ignored();

private:
    int accounts_ = 0;
};

void Referee_verdict_test::a_client_that_reports_too_much_gets_its_true_score()
{
    Server_process server;
    QVERIFY(server.Start());  // the real referee, found next to the server
    Protocol_client ann, bob;
    QVERIFY(Log_in({&ann, &bob}, server.Port(), &accounts_));
    const int id = Start_game({&ann, &bob});
    QVERIFY(id > 0);

    // The moves come from a board widget of the test's own, on the same board (the
    // first of the shipped boards file), played by the seeded player.
    RenderArea area(nullptr, RenderArea::Connection_steps::skip);
    QVERIFY(Set_up_the_board_of(&area, id));
    ann.Send(QStringLiteral("player_score::%1,9999").arg(id));
    QRandomGenerator random(11);
    Protocol_client* seats[] = {&ann, &bob};
    for (int played = 0; played < 1000 && area.game_state == GAME_PLAYING; ++played) {
        const int seat = area.player_to_move;
        PlayerMove* move = game_fixture::Random_move(area, random, 8);
        const QString text = area.Get_player_move_as_string(move);
        area.Game_make_next_move(move, true, false);
        seats[seat]->Send(text);
        QVERIFY(seats[1 - seat]->Next(QStringLiteral("player_move")));
    }
    QCOMPARE(area.game_state, int(GAME_FINISHED));
    // Ann claims 9999; the game's true scores decide, so she wins only if the moves say so.
    const int true_scores[2] = {area.scores[0], area.scores[1]};
    QVERIFY(true_scores[0] != true_scores[1]);  // the seed gives a game with a winner
    bob.Send(QStringLiteral("player_score::%1,%2").arg(id).arg(true_scores[1]));
    const int best = qMax(true_scores[0], true_scores[1]);
    const bool ann_wins = true_scores[0] > true_scores[1];
    QCOMPARE(ann.Take(QStringLiteral("game_over")),
             QStringLiteral("%1,%2,%3,1600,%4").arg(id).arg(true_scores[0]).arg(best).arg(ann_wins ? 1616 : 1584));
    QCOMPARE(bob.Take(QStringLiteral("game_over")),
             QStringLiteral("%1,%2,%3,1600,%4").arg(id).arg(true_scores[1]).arg(best).arg(ann_wins ? 1584 : 1616));
    // The stored record holds the true score too.
    ann.Send(QStringLiteral("player_stats::%1,0").arg(ann.Id()));
    QVERIFY(ann.Take(QStringLiteral("player_stats"))
                .startsWith(QStringLiteral("%1><%2><").arg(ann_wins ? "Won" : "Lost").arg(true_scores[0])));
    QVERIFY(server.Log().contains(
        QStringLiteral("game %1: seat 0 reported the score 9999; the replay gives %2").arg(id).arg(true_scores[0]).toUtf8()));
    QVERIFY(!server.Log().contains(QStringLiteral("game %1: seat 1 reported").arg(id).toUtf8()));
    QCOMPARE(server.Stop(), 0);
}

void Referee_verdict_test::without_a_verdict_the_game_is_unrated_data()
{
    QTest::addColumn<QString>("referee");  // the stand-in's script, after it has read the game
    QTest::addColumn<QString>("logged");   // why, as the log says
    QTest::newRow("no referee where it is named") << QString() << "cannot start";
    QTest::newRow("the referee exits with an error")
        << "echo 'starting' >&2; echo 'quorbel-referee: line 3 is no move' >&2; exit 1"
        << "exited with status 1: quorbel-referee: line 3 is no move)";
    QTest::newRow("the referee crashes") << "kill -SEGV $$" << "the referee crashed";
    QTest::newRow("the referee answers nonsense") << "echo 'zero 12'; echo '1 x'" << "not one score per seat";
    QTest::newRow("the referee scores one seat of two") << "echo '0 12'" << "not one score per seat";
    QTest::newRow("the referee runs past its time limit") << "exec sleep 20" << "ran past 500 ms";
}

void Referee_verdict_test::without_a_verdict_the_game_is_unrated()
{
    QFETCH(QString, referee);
    QFETCH(QString, logged);
    const Stand_in_referee stand_in(referee);
    Server_process server;
    QVERIFY(server.Start(stand_in.Arguments() + QStringList{"--referee-time-limit", "0.5"}));
    Protocol_client ann, bob;
    QVERIFY(Log_in({&ann, &bob}, server.Port(), &accounts_));
    const int id = Start_game({&ann, &bob});
    QVERIFY(id > 0);
    ann.Send(QStringLiteral("player_score::%1,7").arg(id));
    ann.Send(Move(id, QStringLiteral("pass,0,")));
    QVERIFY(bob.Next(QStringLiteral("player_move")));
    bob.Send(QStringLiteral("player_score::%1,3").arg(id));
    bob.Send(Move(id, QStringLiteral("pass,1,")));

    // The players are still told, with their old ratings; no one's report about
    // itself stands for a score: their clients show their own.
    QCOMPARE(ann.Take(QStringLiteral("game_over")), QStringLiteral("%1,,,1600,1600").arg(id));
    QCOMPARE(bob.Take(QStringLiteral("game_over")), QStringLiteral("%1,,,1600,1600").arg(id));
    const QByteArray log = server.Log();
    QVERIFY(log.contains(QStringLiteral("game %1: no verdict").arg(id).toUtf8()));
    QVERIFY2(log.contains(logged.toUtf8()), log.constData());
    // The reports stay in the log, and only there.
    QVERIFY(log.contains("the clients reported the scores 7, 3"));
    // Stored, unrated and without a winner; the server goes on serving.
    QCOMPARE(Summary(ann, ann.Id()), QStringLiteral("Games 1, won 0, lost 0, tied 0, rating 1600"));
    QCOMPARE(Summary(bob, bob.Id()), QStringLiteral("Games 1, won 0, lost 0, tied 0, rating 1600"));
    ann.Send(QStringLiteral("player_stats::%1,0").arg(ann.Id()));
    QVERIFY(ann.Take(QStringLiteral("player_stats")).startsWith(QStringLiteral("Unrated><no verdict><")));
    QVERIFY(server.Running());
    QCOMPARE(server.Stop(), 0);
}

void Referee_verdict_test::no_more_replays_run_at_once_than_there_are_cores()
{
    const int cores = qMax(1, QThread::idealThreadCount());
    // Each replay notes its worker and how many run while it starts, and takes a while.
    const Stand_in_referee stand_in(
        "mkdir -p running; touch running/$$; echo $$ $(ls running | wc -l) >> starts; sleep 0.3; rm running/$$;"
        " cat verdict");
    QVERIFY(stand_in.Decide({0, 0}));
    Server_process server;
    QVERIFY(server.Start(stand_in.Arguments()));
    const int games = 2 * cores + 1;
    std::vector<std::unique_ptr<Protocol_client>> clients;
    QList<int> ids;
    for (int game = 0; game < games; ++game) {
        clients.push_back(std::make_unique<Protocol_client>());
        clients.push_back(std::make_unique<Protocol_client>());
        Protocol_client* ann = clients[clients.size() - 2].get();
        Protocol_client* bob = clients.back().get();
        QVERIFY(Log_in({ann, bob}, server.Port(), &accounts_));
        ids << Start_game({ann, bob});
        QVERIFY(ids.last() > 0);
    }
    // Every game ends at once: seat 0 resigns.
    for (int game = 0; game < games; ++game)
        clients[2 * size_t(game)]->Send(Move(ids[game], QStringLiteral("resign,0,")));
    for (int game = 0; game < games; ++game)
        QVERIFY(clients[2 * size_t(game) + 1]->Next(QStringLiteral("game_over"), nullptr, 30000));
    QFile starts(QFileInfo(stand_in.Arguments()[1]).dir().filePath(QStringLiteral("starts")));
    QVERIFY(starts.open(QIODevice::ReadOnly));
    const QList<QByteArray> starts_seen = starts.readAll().trimmed().split('\n');
    QCOMPARE(starts_seen.size(), games);
    QSet<QByteArray> workers;
    for (const QByteArray& start : starts_seen) {
        workers.insert(start.split(' ').value(0));
        QVERIFY2(start.split(' ').value(1).toInt() <= cores, start.constData());
    }
    // The workers are kept: no more processes judged them than there are cores.
    QVERIFY2(workers.size() <= cores, qPrintable(QString::number(workers.size())));
    QVERIFY(server.Log().contains("its replay is queued"));
    QCOMPARE(server.Stop(), 0);
}

void Referee_verdict_test::a_worker_that_fails_costs_only_its_game_data()
{
    // The stand-in's first game (over all its workers) fails in this way; every
    // later one gets its verdict.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("logged");
    QTest::newRow("it crashes") << "kill -SEGV $$" << "the referee crashed";
    QTest::newRow("it hangs") << "exec sleep 20" << "ran past 1000 ms";
    QTest::newRow("it answers nonsense") << "echo 'zero 12'" << "not one score per seat";
    QTest::newRow("it exits") << "exit 3" << "exited with status 3";
}

void Referee_verdict_test::a_worker_that_fails_costs_only_its_game()
{
    QFETCH(QString, failure);
    QFETCH(QString, logged);
    const Stand_in_referee stand_in("if mkdir failed-once 2>/dev/null; then " + failure + "; fi\n"
                                    "while [ -e hold ]; do sleep 0.01; done; cat verdict");
    QVERIFY(stand_in.Decide({12, 0}));
    Server_process server;
    QVERIFY(server.Start(stand_in.Arguments() + QStringList{"--referee-time-limit", "1"}));
    // Two games end together: one worker fails on the first, the other judges the second.
    Protocol_client ann, bob, cid, dan;
    QVERIFY(Log_in({&ann, &bob}, server.Port(), &accounts_));
    const int first = Start_game({&ann, &bob});
    QVERIFY(Log_in({&cid, &dan}, server.Port(), &accounts_));
    const int second = Start_game({&cid, &dan});
    QVERIFY(first > 0 && second > 0);
    ann.Send(Move(first, QStringLiteral("resign,0,")));
    cid.Send(Move(second, QStringLiteral("resign,0,")));
    // Both are rated: the failed game was judged once more, by a fresh worker.
    QCOMPARE(bob.Take(QStringLiteral("game_over"), 20000), QStringLiteral("%1,0,0,1600,1616").arg(first));
    QCOMPARE(dan.Take(QStringLiteral("game_over"), 20000), QStringLiteral("%1,0,0,1600,1616").arg(second));
    const QByteArray log = server.Log();
    QCOMPARE(log.count("the referee failed ("), 1);
    QVERIFY2(log.contains(logged.toUtf8()), log.constData());
    QVERIFY(log.contains("a fresh one judges it once more"));
    QVERIFY(!log.contains("no verdict"));
    // The ended worker was freed only once it had ended.
    QVERIFY2(!log.contains("still running"), log.constData());
    QCOMPARE(server.Stop(), 0);
}

void Referee_verdict_test::a_piece_no_client_has_from_the_only_seat_in_play_keeps_the_verdict()
{
    Server_process server;
    QVERIFY(server.Start());  // the real referee
    Protocol_client ann, bob;
    QVERIFY(Log_in({&ann, &bob}, server.Port(), &accounts_));
    const int id = Start_game({&ann, &bob});
    QVERIFY(id > 0);
    QVERIFY(Ann_places_a_piece(ann, bob, id));
    // Bob passes for the rest of the game; Ann, the only seat in play, sends a piece
    // no client has, which ends her turn on every client, and then passes.
    bob.Send(Move(id, QStringLiteral("pass_all,1,")));
    QVERIFY(ann.Next(QStringLiteral("player_move")));
    ann.Send(Move(id, QStringLiteral("piece,0,999999,0,0,0")));
    QVERIFY(bob.Next(QStringLiteral("player_move")));
    ann.Send(Move(id, QStringLiteral("pass,0,")));
    QVERIFY(Ann_won_rated(ann, bob));
    QVERIFY(!server.Log().contains("no verdict"));
    QCOMPARE(server.Stop(), 0);
}

void Referee_verdict_test::moves_no_client_can_play_do_not_keep_a_won_game_going_data()
{
    // Ann leads by a piece; Bob answers with a piece no client has, a pass on every
    // client but not on the server, which cannot see the board. Ann's pass then ends
    // the game on every client, and her client reports her score.
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("log");
    // Her client reports just before the pass, as the mover's client does.
    QTest::newRow("the report comes with the pass that ends it") << "with the pass"
                                                                   << "after move 3 of 3";
    // Read on its own, the report finds the game in play; the pass that follows
    // has the moves replayed once more.
    QTest::newRow("the report is read before the pass") << "before the pass" << "after move 3 of 3";
    // Bob answered her pass too before her report came: the game ends at the pass.
    QTest::newRow("the report comes after a move past the end") << "after another move"
                                                                  << "after move 3 of 4";
}

void Referee_verdict_test::moves_no_client_can_play_do_not_keep_a_won_game_going()
{
    QFETCH(QString, report);
    QFETCH(QString, log);
    Server_process server;
    QVERIFY(server.Start());  // the real referee
    Protocol_client ann, bob;
    QVERIFY(Log_in({&ann, &bob}, server.Port(), &accounts_));
    const int id = Start_game({&ann, &bob});
    QVERIFY(id > 0);
    QVERIFY(Ann_places_a_piece(ann, bob, id));
    const QString unplayable = Move(id, QStringLiteral("piece,1,999999,0,0,0"));
    bob.Send(unplayable);
    QVERIFY(ann.Next(QStringLiteral("player_move")));
    if (report != "after another move")
        ann.Send(QStringLiteral("player_score::%1,3").arg(id));
    if (report == "before the pass") {
        QVERIFY(ann.Sync());
        QTRY_VERIFY_WITH_TIMEOUT(server.Log().contains("the replay goes on after the moves so far"), 20000);
    }
    ann.Send(Move(id, QStringLiteral("pass,0,")));
    QVERIFY(bob.Next(QStringLiteral("player_move")));
    if (report == "after another move") {
        bob.Send(unplayable);
        QVERIFY(ann.Next(QStringLiteral("player_move")));
        ann.Send(QStringLiteral("player_score::%1,3").arg(id));
    }

    // Judged as usual: Ann won.
    QVERIFY(Ann_won_rated(ann, bob));
    QVERIFY2(server.Log().contains(log.toUtf8()), server.Log().constData());
    QVERIFY(!server.Log().contains("no verdict"));
    QCOMPARE(server.Stop(), 0);
}

void Referee_verdict_test::a_report_while_the_game_goes_on_is_ignored()
{
    Server_process server;
    QVERIFY(server.Start());  // the real referee
    Protocol_client ann, bob;
    QVERIFY(Log_in({&ann, &bob}, server.Port(), &accounts_));
    const int id = Start_game({&ann, &bob});
    QVERIFY(id > 0);
    ann.Send(Move(id, QStringLiteral("pass,0,")));
    QVERIFY(bob.Next(QStringLiteral("player_move")));
    // Bob's reports in his turn: the moves so far are replayed once, and the game
    // goes on.
    for (int i = 0; i < 3; ++i)
        bob.Send(QStringLiteral("player_score::%1,0").arg(id));
    QTRY_VERIFY_WITH_TIMEOUT(server.Log().contains("the report of seat 1 is ignored"), 20000);
    QCOMPARE(server.Log().count("the moves are replayed once a turn for each seat"), 2);
    QVERIFY(server.Log().contains("seat 1 reported a score in its own turn and made no move within"));
    QCOMPARE(server.Log().count("the referee replays the 1 moves so far"), 1);
    bob.Send(Move(id, QStringLiteral("resign,1,")));
    QCOMPARE(ann.Take(QStringLiteral("player_move")), QStringLiteral("%1=resign,1,").arg(id));
    QCOMPARE(protocol::Fields(ann.Take(QStringLiteral("game_over"))).value(4), QStringLiteral("1616"));
    QCOMPARE(server.Stop(), 0);
}

QUORBEL_TEST_MAIN(Referee_verdict_test)
#include "tst_referee_verdict.moc"
