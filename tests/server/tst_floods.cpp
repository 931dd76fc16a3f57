// Floods from logged-in sessions at the real server: each request that makes the
// server send to others is cut to its sender's budget (a burst, then a steady rate),
// and a player on a slow line keeps its game while other accounts flood them all.
#include <QtTest>

#include <cmath>

#include "flooded_game.h"
#include "game_steps.h"
#include "protocol_client.h"
#include "server/send_budget.h"
#include "server_process.h"

namespace {

// A slow line: the reader of the tests where others flood.
constexpr qint64 slow_reader_bytes_per_second = 64 * 1024;

}  // namespace

Q_DECLARE_METATYPE(Budget_rate)

class Floods : public QObject {
    Q_OBJECT
private slots:
    void a_flood_is_cut_to_its_senders_budget_data()
    {
        QTest::addColumn<QString>("request");      // "%1": the game of Ann and Bob
        QTest::addColumn<bool>("from_a_player");  // Ann floods; otherwise a session in no game
        QTest::addColumn<QString>("counted");     // what Bob (or the flooder itself) receives
        QTest::addColumn<bool>("counted_by_bob");
        QTest::addColumn<Budget_rate>("rate");
        QTest::addColumn<double>("cost");
        QTest::newRow("seeks") << QStringLiteral("seek_game::60,Hex,0,,2") << false
                               << QStringLiteral("sought_game_add") << true << seek_budget_rate << 1.0;
        QTest::newRow("short chat lines") << QStringLiteral("chat_to_players::%1,hello") << true
                                          << QStringLiteral("chat_message") << true << chat_budget_rate << 1.0;
        QTest::newRow("long chat lines")
            << QStringLiteral("chat_to_all::%1,") + QString(1000, QLatin1Char('z')) << true
            << QStringLiteral("chat_message") << true << chat_budget_rate << Chat_line_cost(1000);
        QTest::newRow("observing") << QStringLiteral("active_game_observe::%1") << false
                                   << QStringLiteral("game_begin_observe") << false << observe_budget_rate << 1.0;
        QTest::newRow("statistics") << QStringLiteral("player_stats::1,0") << false
                                    << QStringLiteral("player_stats") << false << statistics_budget_rate << 1.0;
        // Three players and one game in play: each list costs what its length does.
        QTest::newRow("players lists") << QStringLiteral("players::") << false << QStringLiteral("players") << false
                                       << list_budget_rate << List_cost(3);
        QTest::newRow("sought games lists") << QStringLiteral("sought_games::ALL") << false
                                            << QStringLiteral("sought_games") << false << list_budget_rate
                                            << List_cost(0);
        QTest::newRow("active games lists") << QStringLiteral("active_games::ALL") << true
                                            << QStringLiteral("active_games") << false << list_budget_rate
                                            << List_cost(1);
    }
    void a_flood_is_cut_to_its_senders_budget()
    {
        QFETCH(QString, request);
        QFETCH(bool, from_a_player);
        QFETCH(QString, counted);
        QFETCH(bool, counted_by_bob);
        QFETCH(Budget_rate, rate);
        QFETCH(double, cost);
        constexpr int requests = 2000;
        Server_process server;
        QVERIFY(server.Start());
        Protocol_client ann, bob, free;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server.Port()));
        QVERIFY(free.Register_and_login(QStringLiteral("free"), server.Port()));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);
        Protocol_client& flooder = from_a_player ? ann : free;
        // Answered outside every budget: all that came before has been read once it
        // comes (a Sync would spend from the lists' budget).
        auto answered = [](Protocol_client& client) {
            client.Send(QStringLiteral("accept_game::0,0"));
            return client.Next(QStringLiteral("accept_game_response"), nullptr, 30000);
        };
        QVERIFY(bob.Sync());
        QVERIFY(answered(flooder));
        bob.Clear();
        flooder.Clear();
        QElapsedTimer flood;
        flood.start();
        flooder.Send_bytes(
            protocol::Encode_frame(request.contains(QLatin1String("%1")) ? request.arg(id) : request).repeated(requests));
        QVERIFY(answered(flooder));
        QVERIFY(bob.Sync());
        const double seconds = flood.elapsed() / 1000.0;
        Protocol_client& counter = counted_by_bob ? bob : flooder;
        int arrived = 0;
        for (const QString& message : counter.Received())
            arrived += protocol::Split_message(message).command == counted ? 1 : 0;
        // The burst at once, and what the rate gave back while the flood was read.
        const int most = int(std::floor((rate.burst + rate.per_second * seconds) / cost));
        QVERIFY2(arrived >= int(rate.burst / cost) && arrived <= most,
                 qPrintable(QStringLiteral("%1 of %2 in %3 s").arg(arrived).arg(requests).arg(seconds)));
        QVERIFY(flooder.Has(QStringLiteral("message")));
        QVERIFY(server.Log().contains("over this session's budget for it"));
        QCOMPARE(server.Stop(), 0);
    }

    void a_slow_reader_keeps_its_game_while_others_flood_data()
    {
        QTest::addColumn<int>("flooders");
        QTest::addColumn<QStringList>("floods");  // each "%1" is the slow reader's game
        QTest::addColumn<int>("requests");        // of each kind, from each flooder
        // Each row's flood, unchecked, would queue far more for the slow reader than
        // a send queue and the socket buffers hold.
        using namespace flood_requests;
        QTest::newRow("seeks") << 1 << QStringList{Seek()} << 100000;
        QTest::newRow("chat of observers") << 4 << QStringList{Long_chat_line()} << 2000;
        QTest::newRow("every request, 20 accounts") << 20 << Every_kind() << 500;
    }
    void a_slow_reader_keeps_its_game_while_others_flood()
    {
        QFETCH(int, flooders);
        QFETCH(QStringList, floods);
        QFETCH(int, requests);
        Server_process server;
        QVERIFY(server.Start());
        Flooded_game game;
        QVERIFY(game.Open(server.Port(), flooders, slow_reader_bytes_per_second));
        QVERIFY(game.Flood(floods, requests, 60000));
        QVERIFY(game.Plays_on(60000));
        QVERIFY(!server.Log().contains("does not read its messages"));
        QCOMPARE(server.Stop(), 0);
    }
};

QTEST_GUILESS_MAIN(Floods)
#include "tst_floods.moc"
