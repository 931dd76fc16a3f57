// The server's timers, with short test timings: the keep-alive probe and the
// inactivity limit, and the clock watchdog that ends a silent seat's turn (but not
// the turn of a seat whose move waited unread while the server was stopped).
#include <QtTest>

#include <csignal>

#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"

class Timers : public QObject {
    Q_OBJECT
private slots:
    void a_silent_session_is_closed_and_an_answering_one_stays()
    {
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--probe-interval"), QStringLiteral("0.1"),
                              QStringLiteral("--inactivity-limit"), QStringLiteral("1")}));
        Protocol_client silent, answering;
        QVERIFY(silent.Register_and_login(QStringLiteral("silent"), server.Port()));
        QVERIFY(answering.Register_and_login(QStringLiteral("answering"), server.Port()));
        // Answer probes for well over the limit, as every client does.
        QElapsedTimer time;
        time.start();
        int probes = 0;
        while (time.elapsed() < 2500) {
            QVERIFY(answering.Next(QStringLiteral("verify_alive"), nullptr, 2000));
            answering.Send(QStringLiteral("verify_alive::1"));
            ++probes;
        }
        QVERIFY(probes >= 5);
        QVERIFY(silent.Next(QStringLiteral("killed_inactivity")));
        QVERIFY(silent.Has(QStringLiteral("verify_alive")));  // probed, never answered
        QVERIFY(silent.Wait_disconnected());
        QCOMPARE(answering.Socket().state(), QAbstractSocket::ConnectedState);
        QVERIFY(answering.Next(QStringLiteral("player_remove")));
        QVERIFY(answering.Sync());
        QCOMPARE(server.Stop(), 0);
    }

    void the_watchdog_ends_a_silent_seat_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("forced");
        QTest::newRow("two players: resigns") << 2 << "resign";
        QTest::newRow("three players: passes for the rest") << 3 << "pass_all";
    }
    void the_watchdog_ends_a_silent_seat()
    {
        QFETCH(int, players);
        QFETCH(QString, forced);
        // One clock second is 5 ms: a 60-second limit runs out in 0.3 s.
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--clock-second-ms"), QStringLiteral("5"),
                              QStringLiteral("--clock-grace"), QStringLiteral("0.2")}));
        QList<Protocol_client*> seats;
        for (int i = 0; i < players; ++i) {
            seats << new Protocol_client;
            QVERIFY(seats.last()->Register_and_login(QStringLiteral("seat%1").arg(i), server.Port()));
        }
        Protocol_client observer;
        QVERIFY(observer.Register_and_login(QStringLiteral("observer"), server.Port()));
        QElapsedTimer time;
        time.start();
        const int id = Start_game(seats, nullptr, 60);
        QVERIFY(id > 0);
        observer.Send(QStringLiteral("active_game_observe::%1").arg(id));
        QVERIFY(observer.Next(QStringLiteral("game_begin_observe")));

        // Seat 0 never moves: everyone, seat 0's own client too, is told and sees the move.
        const QString move = QStringLiteral("%1=%2,0,").arg(id).arg(forced);
        for (Protocol_client* client : seats + QList<Protocol_client*>{&observer}) {
            QCOMPARE(client->Take(QStringLiteral("clock_expired")), QStringLiteral("The clock of seat0 ran out."));
            QCOMPARE(client->Take(QStringLiteral("player_move")), move);
        }
        QVERIFY(time.elapsed() >= 500);  // not before the limit and the grace
        if (players == 3) {
            // Play goes on with seat 1.
            seats[1]->Send(QStringLiteral("player_move::%1=pass,1,").arg(id));
            QCOMPARE(seats[2]->Take(QStringLiteral("player_move")), QStringLiteral("%1=pass,1,").arg(id));
        } else {
            for (Protocol_client* client : seats)
                client->Send(QStringLiteral("player_score::%1,0").arg(id));
            QCOMPARE(protocol::Fields(seats[1]->Take(QStringLiteral("game_over"))).value(4), QStringLiteral("1616"));
        }
        qDeleteAll(seats);
        QCOMPARE(server.Stop(), 0);
    }

    void a_client_reporting_its_own_expiry_is_relayed_once_when_due_data()
    {
        QTest::addColumn<QString>("grace");
        QTest::addColumn<int>("relayed");
        // A 60-second clock that has just started is 50 s from the grace.
        QTest::newRow("far from running out") << QStringLiteral("10") << 0;
        // A grace longer than the limit: the clock is within it from the start.
        QTest::newRow("within the grace") << QStringLiteral("100") << 1;
    }
    void a_client_reporting_its_own_expiry_is_relayed_once_when_due()
    {
        QFETCH(QString, grace);
        QFETCH(int, relayed);
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--clock-grace"), grace}));
        Protocol_client ann, bob;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
        const int id = Start_game({&ann, &bob}, nullptr, 60);
        QVERIFY(id > 0);
        bob.Send(QStringLiteral("clock_expired::%1,bob").arg(id));  // not bob's turn: dropped
        // A flood of notices in one turn: at most one goes on, with the server's name.
        QByteArray flood;
        for (int i = 0; i < 2000; ++i)
            flood += protocol::Encode_frame(QStringLiteral("clock_expired::%1,someone else").arg(id));
        ann.Send_bytes(flood);
        ann.Send(QStringLiteral("player_move::%1=resign,0,").arg(id));
        QCOMPARE(bob.Take(QStringLiteral("player_move")), QStringLiteral("%1=resign,0,").arg(id));
        QVERIFY(bob.Sync());
        QCOMPARE(int(bob.Received().count(QStringLiteral("clock_expired::The clock of ann ran out."))), relayed);
        QVERIFY(ann.Sync());
        QVERIFY(!ann.Has(QStringLiteral("clock_expired")));
        QVERIFY(server.Log().contains(relayed ? "this turn's clock notice has gone out already"
                                              : "not within the grace of running out"));
        QCOMPARE(server.Stop(), 0);
    }

    void a_move_that_waited_while_the_server_was_stopped_counts()
    {
        // One clock second is 5 ms: a 60-second limit and the grace run out in 0.5 s.
        Server_process server;
        QVERIFY(server.Start({QStringLiteral("--clock-second-ms"), QStringLiteral("5"),
                              QStringLiteral("--clock-grace"), QStringLiteral("0.2")}));
        Protocol_client ann, bob, cyd, dan;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
        QVERIFY(cyd.Register_and_login(QStringLiteral("cyd"), server.Port()));
        QVERIFY(dan.Register_and_login(QStringLiteral("dan"), server.Port()));
        const int moving = Start_game({&ann, &bob}, nullptr, 60);
        QVERIFY(!cyd.Take(QStringLiteral("sought_game_add")).isEmpty());  // Ann's, before Cyd seeks his own
        const int silent = Start_game({&cyd, &dan}, nullptr, 60);
        QVERIFY(moving > 0 && silent > 0);

        // Ann moves at once, but the server is stopped: her move waits unread, and
        // the server goes on only after both seats to move would have run out.
        QCOMPARE(::kill(pid_t(server.Pid()), SIGSTOP), 0);
        QTRY_VERIFY(server.Stopped());
        QElapsedTimer stopped;
        stopped.start();
        ann.Send(QStringLiteral("player_move::%1=pass,0,").arg(moving));
        QTest::qWait(1000);  // the stop itself, twice what a clock allows
        QVERIFY(stopped.elapsed() >= 1000);
        QCOMPARE(::kill(pid_t(server.Pid()), SIGCONT), 0);

        // Her move counts; Cyd, who sent nothing, ran out.
        QCOMPARE(bob.Take(QStringLiteral("player_move")), QStringLiteral("%1=pass,0,").arg(moving));
        QCOMPARE(dan.Take(QStringLiteral("clock_expired")), QStringLiteral("The clock of cyd ran out."));
        QCOMPARE(dan.Take(QStringLiteral("player_move")), QStringLiteral("%1=resign,0,").arg(silent));
        // Her clock was charged up to her move's arrival, not through the stop: her
        // next turn still has its time.
        bob.Send(QStringLiteral("player_move::%1=piece,1,1,2,3,4").arg(moving));
        QCOMPARE(ann.Take(QStringLiteral("player_move")), QStringLiteral("%1=piece,1,1,2,3,4").arg(moving));
        // A clock charged through the stop would have run out as her turn began.
        QVERIFY(ann.Sync());
        QVERIFY(!ann.Has(QStringLiteral("clock_expired")));
        ann.Send(QStringLiteral("player_move::%1=piece,0,5,0,0,6").arg(moving));
        QCOMPARE(bob.Take(QStringLiteral("player_move")), QStringLiteral("%1=piece,0,5,0,0,6").arg(moving));
        QVERIFY(bob.Sync());
        QVERIFY(!bob.Has(QStringLiteral("clock_expired")));
        QVERIFY(server.Log().contains("unread; its clock is charged up to its arrival"));
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Timers)
#include "tst_timers.moc"
