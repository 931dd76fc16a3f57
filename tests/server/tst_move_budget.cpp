// Moves on the real server: a session's moves over its budget are held and relayed
// in order at the budget's rate (never dropped), with what it sent after them still
// behind them; and a game that reaches the most moves a game may have ends there,
// judged as it stands, instead of dropping the next move without a word.
#include <QtTest>

#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"
#include "stand_in_referee.h"

namespace {

QString Move(int id, const QString& move) { return QStringLiteral("player_move::%1=").arg(id) + move; }

// The relayed moves and chat lines among what `client` has received, in order.
QStringList Moves_and_chat(Protocol_client& client)
{
    QStringList kept;
    for (const QString& text : client.Received())
        if (text.startsWith(QLatin1String("player_move::")) || text.startsWith(QLatin1String("chat_message::")))
            kept << text;
    return kept;
}

int Count_moves(Protocol_client& client)
{
    int count = 0;
    for (const QString& text : client.Received())
        count += text.startsWith(QLatin1String("player_move::")) ? 1 : 0;
    return count;
}

}  // namespace

class Move_budget_test : public QObject {
    Q_OBJECT
private slots:
    void moves_over_the_budget_are_held_and_relayed_in_order();
    void a_game_at_the_move_cap_ends_judged_as_it_stands();
};

void Move_budget_test::moves_over_the_budget_are_held_and_relayed_in_order()
{
    Server_process server;
    QVERIFY(server.Start());
    Protocol_client ann, bob;
    QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
    QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
    const int id = Start_game({&ann, &bob});
    QVERIFY(id > 0);
    // Bob passes for the rest of the game, so Ann moves again and again.
    ann.Send(Move(id, QStringLiteral("piece,0,0,0,0,0")));
    QVERIFY(bob.Next(QStringLiteral("player_move")));
    bob.Send(Move(id, QStringLiteral("pass_all,1,")));
    QVERIFY(ann.Next(QStringLiteral("player_move")));
    bob.Clear();

    // 30 moves at once, then a chat line: the budget's burst (20, one spent) goes at
    // once, the rest at 5 a second; the line was sent after them and comes after them.
    constexpr int sent = 30;
    QByteArray frames;
    for (int i = 1; i <= sent; ++i)
        frames += protocol::Encode_frame(Move(id, QStringLiteral("piece,0,0,0,0,%1").arg(i)));
    frames += protocol::Encode_frame(QStringLiteral("chat_to_players::%1,after the moves").arg(id));
    QElapsedTimer relayed;
    relayed.start();
    ann.Send_bytes(frames);
    QTRY_VERIFY_WITH_TIMEOUT(Count_moves(bob) >= 19, 5000);
    const qint64 burst_ms = relayed.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(Count_moves(bob), sent, 15000);
    const qint64 all_ms = relayed.elapsed();
    QTRY_VERIFY(bob.Has(QStringLiteral("chat_message")));

    QStringList expected;
    for (int i = 1; i <= sent; ++i)
        expected << QStringLiteral("player_move::%1=piece,0,0,0,0,%2").arg(id).arg(i);
    expected << QStringLiteral("chat_message::ann: after the moves");
    QCOMPARE(Moves_and_chat(bob), expected);
    // The 11 held moves came one every 200 ms at the earliest, after the burst.
    QVERIFY2(all_ms - burst_ms >= 9 * 200 - 50, qPrintable(QStringLiteral("burst %1 ms, all %2 ms").arg(burst_ms).arg(all_ms)));
    QVERIFY(server.Log().contains("moves over its budget (20 at once, then 5 a second)"));
    QVERIFY(!server.Log().contains("ignored player_move"));
    // The game goes on: Ann's turn again, her moves keep coming.
    ann.Send(Move(id, QStringLiteral("resign,0,")));
    QVERIFY(bob.Next(QStringLiteral("player_move")));
    QCOMPARE(server.Stop(), 0);
}

void Move_budget_test::a_game_at_the_move_cap_ends_judged_as_it_stands()
{
    constexpr int cap = 6;
    const Stand_in_referee referee;
    QVERIFY(referee.Decide({7, 3}));
    Server_process server;
    QVERIFY(server.Start(referee.Arguments() + QStringList{QStringLiteral("--max-moves"), QString::number(cap)}));
    Protocol_client ann, bob, watcher;
    QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
    QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
    QVERIFY(watcher.Register_and_login(QStringLiteral("watcher"), server.Port()));
    const int id = Start_game({&ann, &bob});
    QVERIFY(id > 0);
    watcher.Send(QStringLiteral("active_game_observe::%1").arg(id));
    QVERIFY(watcher.Next(QStringLiteral("game_begin_observe")));
    for (int i = 0; i < cap; ++i) {
        Protocol_client& mover = i % 2 ? bob : ann;
        Protocol_client& other = i % 2 ? ann : bob;
        mover.Send(Move(id, QStringLiteral("piece,%1,0,0,0,%2").arg(i % 2).arg(i)));
        QVERIFY(other.Next(QStringLiteral("player_move")));
    }
    // Every player and observer is told why, and sees every seat pass for the rest
    // of the game, so that its client ends the game by its own rule; then the
    // players get the verdict.
    for (Protocol_client* client : {&ann, &bob, &watcher}) {
        QString message;
        QVERIFY(client->Next(QStringLiteral("message"), &message));
        QVERIFY2(message.contains(QStringLiteral("%1 moves, the most a game may have").arg(cap)), qPrintable(message));
        QTRY_VERIFY(client->Received().contains(QStringLiteral("player_move::%1=pass_all,1,").arg(id)));
        QVERIFY(client->Received().contains(QStringLiteral("player_move::%1=pass_all,0,").arg(id)));
    }
    QCOMPARE(ann.Take(QStringLiteral("game_over")), QStringLiteral("%1,7,7,1600,1616").arg(id));
    QCOMPARE(bob.Take(QStringLiteral("game_over")), QStringLiteral("%1,3,7,1600,1584").arg(id));
    QVERIFY(server.Log().contains(QStringLiteral("game %1: reached %2 moves").arg(id).arg(cap).toUtf8()));
    // No move goes past it.
    bob.Clear();
    ann.Send(Move(id, QStringLiteral("piece,0,0,0,0,99")));
    QVERIFY(ann.Sync());
    QVERIFY(!bob.Has(QStringLiteral("player_move")));
    QCOMPARE(server.Stop(), 0);
}

QTEST_GUILESS_MAIN(Move_budget_test)
#include "tst_move_budget.moc"
