// Hostile input at the real server: damaged frames, fields with separators and
// huge numbers, a flood from one connection and a client that never reads. The
// server stays up, other sessions are served, and its memory stays bounded.
#include <QtTest>

#include "game_steps.h"
#include "protocol_client.h"
#include "server/send_budget.h"
#include "server_process.h"
#include "tests/protocol/frame_bytes.h"

namespace {

// Builds raw frame bytes from a length field, a count field and body_bytes filler bytes of 'a';
// the rows below damage one field at a time.
QByteArray Frame_with(qint64 length, quint32 count, int body_bytes)
{
    return frame_bytes::Length_field(length) + frame_bytes::Count_field(count)
           + QByteArray(body_bytes, 'a');
}

// Growth of the server's resident memory that a bounded server stays under. Under
// AddressSanitizer freed memory waits in its quarantine (256 MiB at most) first.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 memory_slack_kb = 400 * 1024;
#else
constexpr qint64 memory_slack_kb = 64 * 1024;
#endif

}  // namespace

// One server process and one logged-in bystander are shared by every test, so the bystander's Sync
// after each attack shows the other sessions are still served, and any crash or growth carries
// into later tests.
class Hostile_input : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Started once for the whole class, not per test.
        QVERIFY(server_.Start());
        QVERIFY(bystander_.Register_and_login(QStringLiteral("bystander"), server_.Port()));
    }
    void cleanupTestCase()
    {
        // The bystander still gets answers after every test has run.
        QVERIFY(bystander_.Sync());
        // The run fails unless the server's stop reports 0.
        QCOMPARE(server_.Stop(), 0);
    }

    void a_damaged_frame_ends_only_its_connection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("length 0") << Frame_with(0, 0, 0);
        QTest::newRow("length 3") << Frame_with(3, 0, 0);
        QTest::newRow("negative length") << Frame_with(-8, 0, 0);
        // 16 * 1024 * 1024 + 1 is 16777217, one past 16 MiB.
        QTest::newRow("length over 16 MiB") << Frame_with(16 * 1024 * 1024 + 1, 0, 0);
        // The length covers the 4-byte count field plus the 3 body bytes sent, so only the odd
        // count is wrong.
        QTest::newRow("odd byte count") << Frame_with(4 + 3, 3, 3);
        // The count claims 40 bytes while only 4 follow inside the frame.
        QTest::newRow("byte count past the frame") << Frame_with(4 + 4, 40, 4);
    }
    void a_damaged_frame_ends_only_its_connection()
    {
        QFETCH(QByteArray, bytes);
        Protocol_client client;
        // The counter gives each row a fresh account name, such as broken1 and then broken2, so
        // registration never collides with an earlier row.
        QVERIFY(client.Register_and_login(QStringLiteral("broken%1").arg(++accounts_), server_.Port()));
        client.Send_bytes(bytes);
        QVERIFY(client.Wait_disconnected());
        // The bystander is told of the removal, so the damaged connection's session was ended and
        // announced to the others.
        QVERIFY(bystander_.Next(QStringLiteral("player_remove")));
        QVERIFY(bystander_.Sync());
        QVERIFY(server_.Running());
    }

    void malformed_requests_are_ignored_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("answers");
        QTest::newRow("no separator") << "players" << 0;
        QTest::newRow("only a separator") << "::" << 0;
        QTest::newRow("unknown command") << "drop_table::accounts" << 0;
        // Rows with 1 expect exactly one reply; every other row expects none.
        QTest::newRow("huge game id to join") << "accept_game::99999999999999999999,1" << 1;
        QTest::newRow("join with separators") << "accept_game::1:2=3,<1>" << 1;
        QTest::newRow("move without a game") << "player_move::" << 0;
        QTest::newRow("move with huge numbers") << "player_move::1=piece,0,99999999999,0,0,0" << 0;
        QTest::newRow("move of a negative piece") << "player_move::1=piece,0,-5,0,0,0" << 0;
        QTest::newRow("score with text") << "player_score::x,y" << 0;
        QTest::newRow("score too large") << "player_score::1,99999999999" << 0;
        QTest::newRow("statistics of nobody") << "player_stats::,,," << 0;
        QTest::newRow("statistics of a huge id") << "player_stats::99999999,0" << 1;
        QTest::newRow("observe huge id") << "active_game_observe::-99999999999" << 0;
        QTest::newRow("chat without a comma") << "chat_to_all::hello" << 0;
        QTest::newRow("abort with separators") << "game_aborted::=:<>" << 0;
        QTest::newRow("clock expiry of no game") << "clock_expired::7,x" << 0;
        QTest::newRow("login while logged in") << "login::1,a,b" << 0;
        QTest::newRow("register while logged in") << "register::1,a,a,b,c" << 0;
        QTest::newRow("a long command word") << QString(5000, QLatin1Char('x')) + QStringLiteral("::1") << 0;
    }
    void malformed_requests_are_ignored()
    {
        QFETCH(QString, message);
        QFETCH(int, answers);
        Protocol_client client;
        QVERIFY(client.Register_and_login(QStringLiteral("malformed%1").arg(++accounts_), server_.Port()));
        QVERIFY(client.Sync());
        // Dropping the login traffic leaves Received holding only what follows the malformed
        // message.
        client.Clear();
        client.Send(message);
        // The answers are counted only after this Sync, not straight after the send.
        QVERIFY(client.Sync());
        QCOMPARE(client.Received().size(), answers);
        QVERIFY(bystander_.Sync());
        // The unknown command word must not turn up in the server's log.
        QVERIFY(!server_.Log().contains("drop_table"));
    }

    void a_flood_from_one_connection_leaves_the_others_served()
    {
        Protocol_client flooder;
        QVERIFY(flooder.Register_and_login(QStringLiteral("flooder"), server_.Port()));
        const qint64 memory_before = server_.Resident_kilobytes();
        QByteArray flood;
        // Odd i sends sought_games::ALL and even i a numbered unknown command, so 5000 list
        // requests and 5000 nonsense frames go out in one write.
        for (int i = 0; i < 10000; ++i)
            flood += protocol::Encode_frame(i % 2 ? QStringLiteral("sought_games::ALL")
                                                  : QStringLiteral("nonsense::%1").arg(i));
        flooder.Send_bytes(flood);
        QVERIFY(bystander_.Sync());
        // The lists are cut to the flooder's budget; an answer outside it tells when
        // the whole flood has been read.
        flooder.Send(QStringLiteral("accept_game::0,0"));
        // Waits up to 20000 ms, since the whole flood must be read before this answer.
        QVERIFY(flooder.Next(QStringLiteral("accept_game_response"), nullptr, 20000));
        const int lists = int(flooder.Received().count(QStringLiteral("sought_games::")));
        // At least a full burst of lists is served, but fewer than the 5000 asked for, so some
        // were cut.
        QVERIFY2(lists >= int(list_budget_rate.burst / List_cost(0)) && lists < 5000, qPrintable(QString::number(lists)));
        QVERIFY(flooder.Has(QStringLiteral("message")));
        QVERIFY(bystander_.Sync());
        // Resident memory may grow by no more than the slack while the flood is handled.
        QVERIFY(server_.Resident_kilobytes() - memory_before < memory_slack_kb);
    }

    // A client that stops reading and asks for the lists without end is cut to its
    // budget: its answers cannot pile up (a client that never reads is closed at
    // its send queue's limit, tst_outbox).
    void a_list_flood_from_a_client_that_never_reads_holds_no_memory()
    {
        Protocol_client sleeper;
        QVERIFY(sleeper.Register_and_login(QStringLiteral("sleeper"), server_.Port()));
        QVERIFY(sleeper.Sync());
        // A one-byte read buffer stops the client draining its socket, so the server's replies
        // back up.
        sleeper.Socket().setReadBufferSize(1);
        const qint64 memory_before = server_.Resident_kilobytes();
        QByteArray requests;
        for (int i = 0; i < 1000; ++i)
            requests += protocol::Encode_frame(QStringLiteral("players::"));
        // 50 batches of 1000 frames send 50000 players requests.
        for (int batch = 0; batch < 50; ++batch)
            sleeper.Send_bytes(requests);
        // Polls the log for up to 10 s for the line the budget cut writes.
        QTRY_VERIFY_WITH_TIMEOUT(server_.Log().contains("over this session's budget for it"), 10000);
        QVERIFY(bystander_.Sync());
        QVERIFY(server_.Resident_kilobytes() - memory_before < memory_slack_kb);
    }

private:
    // Runs the server for the whole class.
    Server_process server_;
    // Logged in once and kept open to show that other sessions are served.
    Protocol_client bystander_;
    // Incremented per row to number fresh accounts.
    int accounts_ = 0;
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(Hostile_input)
#include "tst_hostile_input.moc"
