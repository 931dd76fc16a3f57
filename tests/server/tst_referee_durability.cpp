// Nothing that has ended is lost: a game is stored as it ends, pending its verdict,
// so a server killed outright while verdicts are awaited judges those games when it
// starts again on the same database; and SIGTERM lets the verdicts being worked out
// come in before the server ends, bounded by the referee's time limit.
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"
#include "stand_in_referee.h"

namespace {

QString Move(int id, const QString& move) { return QStringLiteral("player_move::%1=").arg(id) + move; }

// A game of two new accounts that seat 1 ends by resigning.
struct Ended_game_run {
    Protocol_client ann, bob;
    int id = 0;
};

bool Play_and_resign(Ended_game_run& game, quint16 port, const QString& names)
{
    if (!game.ann.Register_and_login(names + QStringLiteral("a"), port)
        || !game.bob.Register_and_login(names + QStringLiteral("b"), port))
        return false;
    game.id = Start_game({&game.ann, &game.bob});
    if (game.id == 0)
        return false;
    game.ann.Send(Move(game.id, QStringLiteral("pass,0,")));
    if (!game.bob.Next(QStringLiteral("player_move")))
        return false;
    game.bob.Send(Move(game.id, QStringLiteral("resign,1,")));
    return game.ann.Next(QStringLiteral("player_move"));
}

}  // namespace

class Referee_durability_test : public QObject {
    Q_OBJECT
private slots:
    void games_ended_before_a_kill_are_judged_at_the_next_start();
    void sigterm_lets_running_verdicts_finish_data();
    void sigterm_lets_running_verdicts_finish();
    void game_ids_go_on_after_a_restart();
};

void Referee_durability_test::games_ended_before_a_kill_are_judged_at_the_next_start()
{
    QTemporaryDir directory;
    const QString database = directory.filePath(QStringLiteral("kept.db"));
    const Stand_in_referee held;
    QVERIFY(held.Hold());
    QVERIFY(held.Decide({12, 0}));
    constexpr int games = 4;
    {
        Server_process first;
        QVERIFY(first.Start(held.Arguments(), database));
        std::vector<std::unique_ptr<Ended_game_run>> runs;
        for (int game = 0; game < games; ++game) {
            runs.push_back(std::make_unique<Ended_game_run>());
            QVERIFY(Play_and_resign(*runs.back(), first.Port(), QStringLiteral("k%1").arg(game)));
        }
        // Every game has ended and is stored, and none has its verdict: the server
        // dies outright.
        QTRY_COMPARE(int(first.Log().count("stored as it ended; its verdict is awaited")), games);
        QTRY_VERIFY(held.Judging());
        QVERIFY(!runs[0]->ann.Has(QStringLiteral("game_over")));
        QCOMPARE(::kill(pid_t(first.Pid()), SIGKILL), 0);
        QVERIFY(runs[0]->ann.Wait_disconnected());
    }
    QVERIFY(held.Release());  // the killed server's workers end with their input

    const Stand_in_referee deciding;
    QVERIFY(deciding.Decide({12, 0}));
    Server_process second;
    QVERIFY(second.Start(deciding.Arguments(), database));
    QTRY_VERIFY2_WITH_TIMEOUT(second.Log().count("finished") == games, second.Log().constData(), 20000);
    QVERIFY(second.Log().contains("4 stored games await their verdict"));
    for (int game = 0; game < games; ++game) {
        QCOMPARE(Stats_summary(second.Port(), QStringLiteral("k%1a").arg(game)),
                 QStringLiteral("Games 1, won 1, lost 0, tied 0, rating 1616"));
        QCOMPARE(Stats_summary(second.Port(), QStringLiteral("k%1b").arg(game)),
                 QStringLiteral("Games 1, won 0, lost 1, tied 0, rating 1584"));
    }
    QCOMPARE(second.Stop(), 0);
    // Judged once: a third start finds nothing pending.
    Server_process third;
    QVERIFY(third.Start(deciding.Arguments(), database));
    QCOMPARE(Stats_summary(third.Port(), QStringLiteral("k0a")), QStringLiteral("Games 1, won 1, lost 0, tied 0, rating 1616"));
    QVERIFY(!third.Log().contains("await their verdict"));
    QCOMPARE(third.Stop(), 0);
}

void Referee_durability_test::sigterm_lets_running_verdicts_finish_data()
{
    QTest::addColumn<bool>("verdict_comes");
    QTest::newRow("the verdict comes while the server ends") << true;
    QTest::newRow("the verdict hangs past the time limit") << false;
}

void Referee_durability_test::sigterm_lets_running_verdicts_finish()
{
    QFETCH(bool, verdict_comes);
    QTemporaryDir directory;
    const QString database = directory.filePath(QStringLiteral("kept.db"));
    const Stand_in_referee held;
    QVERIFY(held.Hold());
    QVERIFY(held.Decide({12, 0}));
    {
        Server_process first;
        QVERIFY(first.Start(held.Arguments() + QStringList{"--referee-time-limit", "2"}, database));
        Ended_game_run game;
        QVERIFY(Play_and_resign(game, first.Port(), QStringLiteral("t")));
        QTRY_VERIFY(held.Judging());
        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(first.Pid()), SIGTERM), 0);
        if (verdict_comes) {
            // The server waits for the verdict and tells the players before it ends.
            QTRY_VERIFY(first.Log().contains("shutting down once 1 verdicts are in"));
            QVERIFY(first.Running());
            QVERIFY(held.Release());
            QCOMPARE(game.ann.Take(QStringLiteral("game_over")), QStringLiteral("%1,12,12,1600,1616").arg(game.id));
        }
        // It ends by itself, within the referee's time limit.
        QTRY_VERIFY_WITH_TIMEOUT(!first.Running(), 10000);
        QVERIFY2(ending.elapsed() < 2000 + 2000, qPrintable(QString::number(ending.elapsed())));
        QCOMPARE(first.Stop(), 0);
        // Its workers were ended and reaped before it went.
        QVERIFY2(!first.Log().contains("still running"), first.Log().constData());
    }
    QVERIFY(held.Release() || verdict_comes);

    // A game judged before the end is stored; one that was not is judged now.
    const Stand_in_referee next(verdict_comes ? QStringLiteral("exit 1") : QStringLiteral("cat verdict"));
    QVERIFY(next.Decide({12, 0}));
    Server_process second;
    QVERIFY(second.Start(next.Arguments(), database));
    QCOMPARE(second.Log().contains("1 stored games await their verdict"), !verdict_comes);
    QTRY_VERIFY(verdict_comes || second.Log().contains("finished"));
    QCOMPARE(Stats_summary(second.Port(), QStringLiteral("ta")), QStringLiteral("Games 1, won 1, lost 0, tied 0, rating 1616"));
    QCOMPARE(Stats_summary(second.Port(), QStringLiteral("tb")), QStringLiteral("Games 1, won 0, lost 1, tied 0, rating 1584"));
    QCOMPARE(second.Stop(), 0);
}

void Referee_durability_test::game_ids_go_on_after_a_restart()
{
    QTemporaryDir directory;
    const QString database = directory.filePath(QStringLiteral("kept.db"));
    const Stand_in_referee referee;
    QVERIFY(referee.Decide({12, 0}));
    {
        // One game finished, and one stored pending its verdict when the server dies.
        Server_process first;
        QVERIFY(first.Start(referee.Arguments(), database));
        Ended_game_run finished, pending;
        QVERIFY(Play_and_resign(finished, first.Port(), QStringLiteral("f")));
        QVERIFY(finished.ann.Next(QStringLiteral("game_over")));
        QVERIFY(referee.Hold());
        QVERIFY(Play_and_resign(pending, first.Port(), QStringLiteral("p")));
        QCOMPARE(pending.id, finished.id + 1);
        QTRY_VERIFY(referee.Judging());
        QCOMPARE(::kill(pid_t(first.Pid()), SIGKILL), 0);
        QVERIFY(pending.ann.Wait_disconnected());
    }
    QVERIFY(referee.Release());
    Server_process second;
    QVERIFY(second.Start(referee.Arguments(), database));
    QTRY_VERIFY(second.Log().contains("finished"));
    Ended_game_run next;
    QVERIFY(Play_and_resign(next, second.Port(), QStringLiteral("n")));
    // Above both stored games' ids (1 and 2), not a second game 1.
    QCOMPARE(next.id, 3);
    QVERIFY(second.Log().contains("game ids go on from 3"));
    QCOMPARE(second.Stop(), 0);
}

QTEST_GUILESS_MAIN(Referee_durability_test)
#include "tst_referee_durability.moc"
