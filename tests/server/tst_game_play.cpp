// Games at the real server: moves relayed in turn order to the others and the
// observers and never back, the verdict's scores and "game_over" with the Elo
// changes, the abort window, statistics, chat targets, players who leave, and a
// restart. A scripted referee gives the scores, so each test chooses them.
#include <QtTest>

#include <map>

#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"
#include "stand_in_referee.h"

namespace {

QString Move(int id, const QString& move) { return QStringLiteral("player_move::%1=").arg(id) + move; }

}  // namespace

class Game_play : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(server_.Start(referee_.Arguments())); }
    void cleanupTestCase() { QCOMPARE(server_.Stop(), 0); }

    void a_scripted_game()
    {
        Protocol_client ann, bob, eve, lobby;
        QVERIFY(Log_in({&ann, &bob, &eve, &lobby}));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);

        ann.Send(Move(id, QStringLiteral("piece,0,3,1,2,40")));
        QCOMPARE(bob.Take(QStringLiteral("player_move")), QStringLiteral("%1=piece,0,3,1,2,40").arg(id));
        // An observer who comes late gets the description, then every move so far.
        QVERIFY(eve.Sync());
        eve.Clear();
        eve.Send(QStringLiteral("active_game_observe::%1").arg(id));
        QCOMPARE(eve.Take(QStringLiteral("player_move")), QStringLiteral("%1=piece,0,3,1,2,40").arg(id));
        QCOMPARE(eve.Received().size(), 1);
        QCOMPARE(protocol::Split_message(eve.Received()[0]).command, QStringLiteral("game_begin_observe"));
        QCOMPARE(protocol::Fields(eve.Take(QStringLiteral("game_begin_observe"))).size(), 11);

        // Each connection is answered in order, so a Sync puts a request into the
        // server before another connection acts.
        ann.Send(Move(id, QStringLiteral("pass,0,")));    // not ann's turn
        QVERIFY(ann.Sync());
        bob.Send(Move(id, QStringLiteral("pass,0,")));    // bob names the other seat
        bob.Send(Move(id, QStringLiteral("skip,1,")));    // no such move
        bob.Send(Move(id, QStringLiteral("pass,1,9,9"))); // relayed without the extra fields
        QCOMPARE(ann.Take(QStringLiteral("player_move")), QStringLiteral("%1=pass,1,").arg(id));
        QCOMPARE(eve.Take(QStringLiteral("player_move")), QStringLiteral("%1=pass,1,").arg(id));
        QVERIFY(bob.Sync());
        QVERIFY(!bob.Has(QStringLiteral("player_move")));

        // The mover's client reports its score before the move that ends the game;
        // the verdict decides, and nobody waits for bob's report.
        QVERIFY(referee_.Decide({20, 10}));
        ann.Send(QStringLiteral("player_score::%1,20").arg(id));
        ann.Send(Move(id, QStringLiteral("pass,0,")));
        QCOMPARE(bob.Take(QStringLiteral("player_move")), QStringLiteral("%1=pass,0,").arg(id));
        QVERIFY(ann.Sync());
        QVERIFY(!ann.Has(QStringLiteral("player_move")));
        QCOMPARE(ann.Take(QStringLiteral("game_over")), QStringLiteral("%1,20,20,1600,1616").arg(id));
        QCOMPARE(bob.Take(QStringLiteral("game_over")), QStringLiteral("%1,10,20,1600,1584").arg(id));
        QVERIFY(eve.Sync());
        QVERIFY(!eve.Has(QStringLiteral("game_over")));
        QCOMPARE(lobby.Take(QStringLiteral("active_game_remove")), QString::number(id));
        // The lobby rows come back with the new ratings.
        auto ratings = [&] {
            QStringList listed;
            for (const QString& row : Player_rows(lobby.Received()))
                if (const int player = protocol::Fields(row).value(1).toInt(); player == ann.Id() || player == bob.Id())
                    listed << protocol::Fields(row).value(3);
            listed.sort();
            return listed;
        };
        QTRY_COMPARE_WITH_TIMEOUT(ratings(), (QStringList{"1584", "1616"}), 5000);

        ann.Send(QStringLiteral("player_stats::%1,0").arg(ann.Id()));
        const QStringList parts = ann.Take(QStringLiteral("player_stats")).split(QStringLiteral("<>"));
        QCOMPARE(parts.size(), 2);
        const QStringList record = parts[0].split(QStringLiteral("><"));
        QCOMPARE(record.size(), 5);
        QCOMPARE(record.mid(0, 4), (QStringList{"Won", "20", Name_of(bob), "600,Hex,1"}));
        QVERIFY(QDateTime::fromString(record[4].chopped(4), QStringLiteral("yyyy-MM-dd hh:mm")).isValid());
        QCOMPARE(parts[1], QStringLiteral("Games 1, won 1, lost 0, tied 0, rating 1616"));
        ann.Send(QStringLiteral("player_stats::%1,0").arg(bob.Id()));
        QVERIFY(ann.Take(QStringLiteral("player_stats")).startsWith(QStringLiteral("Lost><10><")));
    }

    void ratings_follow_the_standing_data()
    {
        QTest::addColumn<QStringList>("moves");  // one per seat in turn, from seat 0
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<QList<int>>("ratings");
        QTest::newRow("two players, a tie") << QStringList{"pass", "pass"} << QList<int>{9, 9}
                                            << QList<int>{1600, 1600};
        QTest::newRow("two players, the leader resigns") << QStringList{"resign"} << QList<int>{50, 10}
                                                         << QList<int>{1584, 1616};
        QTest::newRow("three players, K shared by two opponents")
            << QStringList{"pass", "pass", "pass"} << QList<int>{30, 20, 10} << QList<int>{1616, 1600, 1584};
        QTest::newRow("three players, two tie for the lead")
            << QStringList{"pass", "pass", "pass"} << QList<int>{20, 20, 10} << QList<int>{1608, 1608, 1584};
    }
    void ratings_follow_the_standing()
    {
        QFETCH(QStringList, moves);
        QFETCH(QList<int>, scores);
        QFETCH(QList<int>, ratings);
        QList<Protocol_client*> players;
        for (int i = 0; i < scores.size(); ++i) {
            players << new Protocol_client;
            QVERIFY(players.last()->Register_and_login(Name(), server_.Port()));
        }
        const int id = Start_game(players);
        QVERIFY(id > 0);
        QVERIFY(referee_.Decide(scores));
        for (int seat = 0; seat < moves.size(); ++seat) {
            // A seat moves once the moves before its turn have reached it, as a client
            // does: moves sent at once on separate connections may arrive in any order.
            for (int earlier = 0; earlier < seat; ++earlier)
                QVERIFY(players[seat]->Next(QStringLiteral("player_move")));
            players[seat]->Send(Move(id, QStringLiteral("%1,%2,").arg(moves[seat]).arg(seat)));
        }
        for (int seat = 0; seat < scores.size(); ++seat)
            players[seat]->Send(QStringLiteral("player_score::%1,%2").arg(id).arg(scores[seat]));
        const int best = scores.size() == 2 && moves[0] == QLatin1String("resign") ? scores[1]
                       : *std::max_element(scores.begin(), scores.end());
        for (int seat = 0; seat < scores.size(); ++seat)
            QCOMPARE(players[seat]->Take(QStringLiteral("game_over")),
                     QStringLiteral("%1,%2,%3,1600,%4").arg(id).arg(scores[seat]).arg(best).arg(ratings[seat]));
        qDeleteAll(players);
    }

    void abort_only_on_the_first_moves_data()
    {
        QTest::addColumn<int>("moves");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("before any move") << 0 << true;
        QTest::newRow("after one move") << 1 << true;
        QTest::newRow("after every seat's first move") << 2 << true;
        QTest::newRow("after three moves") << 3 << false;
    }
    void abort_only_on_the_first_moves()
    {
        QFETCH(int, moves);
        QFETCH(bool, aborted);
        Protocol_client ann, bob, eve, outsider;
        QVERIFY(Log_in({&ann, &bob, &eve, &outsider}));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);
        QVERIFY(Observe(eve, id));
        Protocol_client* players[] = {&ann, &bob};
        for (int i = 0; i < moves; ++i) {
            players[i % 2]->Send(Move(id, QStringLiteral("piece,%1,0,0,0,%2").arg(i % 2).arg(i)));
            QVERIFY(players[(i + 1) % 2]->Next(QStringLiteral("player_move")));
        }
        outsider.Send(QStringLiteral("game_aborted::%1").arg(id));  // not a player of it
        QVERIFY(outsider.Sync());
        QVERIFY(!bob.Has(QStringLiteral("game_aborted")));
        ann.Send(QStringLiteral("game_aborted::%1").arg(id));
        QVERIFY(ann.Sync());
        QVERIFY(bob.Sync());
        QVERIFY(eve.Sync());
        QVERIFY(outsider.Sync());
        // Every player, the one who aborted included (its client waits for this to
        // end the game), and every observer.
        for (Protocol_client* told : {&ann, &bob, &eve})
            QCOMPARE(told->Has(QStringLiteral("game_aborted")), aborted);
        QCOMPARE(outsider.Has(QStringLiteral("active_game_remove")), aborted);
        if (aborted) {
            // Unrated: no game is recorded.
            ann.Send(QStringLiteral("player_stats::%1,0").arg(ann.Id()));
            QVERIFY(ann.Take(QStringLiteral("player_stats")).startsWith(QStringLiteral("Games 0,")));
        }
    }

    void chat_reaches_its_targets_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("sender");  // "player", "observer" or "outsider"
        QTest::addColumn<bool>("to_players");
        QTest::addColumn<bool>("to_observer");
        QTest::newRow("player to players") << "chat_to_players" << "player" << true << false;
        QTest::newRow("player to observers") << "chat_to_observers" << "player" << false << true;
        QTest::newRow("player to all") << "chat_to_all" << "player" << true << true;
        QTest::newRow("observer to players") << "chat_to_players" << "observer" << true << false;
        QTest::newRow("observer to all") << "chat_to_all" << "observer" << true << true;
        QTest::newRow("outsider into another game") << "chat_to_all" << "outsider" << false << false;
    }
    void chat_reaches_its_targets()
    {
        QFETCH(QString, command);
        QFETCH(QString, sender);
        QFETCH(bool, to_players);
        QFETCH(bool, to_observer);
        Protocol_client ann, bob, eve, outsider;
        QVERIFY(Log_in({&ann, &bob, &eve, &outsider}));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);
        QVERIFY(Observe(eve, id));
        Protocol_client& from = sender == QLatin1String("player") ? ann
                              : sender == QLatin1String("observer") ? eve : outsider;
        from.Send(command + QStringLiteral("::%1,hello, all::dropped").arg(id));
        const QString line = Name_of(from) + QStringLiteral(": hello, all");
        for (Protocol_client* client : {&ann, &bob, &eve, &outsider})
            QVERIFY(client->Sync());
        const bool reached_sender = sender != QLatin1String("outsider");
        QCOMPARE(from.Take(QStringLiteral("chat_message"), 0), reached_sender ? line : QString());
        if (&from != &ann)
            QCOMPARE(ann.Take(QStringLiteral("chat_message"), 0), to_players ? line : QString());
        QCOMPARE(bob.Take(QStringLiteral("chat_message"), 0), to_players ? line : QString());
        if (&from != &eve)
            QCOMPARE(eve.Take(QStringLiteral("chat_message"), 0), to_observer ? line : QString());
        QVERIFY(!outsider.Has(QStringLiteral("chat_message")));
    }

    void a_leaver_loses_a_two_player_game()
    {
        Protocol_client ann, eve;
        auto* bob = new Protocol_client;
        QVERIFY(Log_in({&ann, bob, &eve}));
        const int id = Start_game({&ann, bob});
        QVERIFY(id > 0);
        QVERIFY(Observe(eve, id));
        ann.Send(Move(id, QStringLiteral("piece,0,1,0,0,7")));
        QVERIFY(bob->Next(QStringLiteral("player_move")));
        QVERIFY(referee_.Decide({3, 0}));
        const int bob_id = bob->Id();
        delete bob;  // the connection closes

        QVERIFY(ann.Next(QStringLiteral("player_remove")));
        QCOMPARE(eve.Take(QStringLiteral("player_move")), QStringLiteral("%1=piece,0,1,0,0,7").arg(id));
        QCOMPARE(eve.Take(QStringLiteral("player_move")), QStringLiteral("%1=resign,1,").arg(id));
        QVERIFY(ann.Sync());
        QVERIFY(!ann.Has(QStringLiteral("player_move")));
        // The remaining client ends its game on the departure and reports its score.
        ann.Send(QStringLiteral("player_score::%1,3").arg(id));
        QCOMPARE(ann.Take(QStringLiteral("game_over")), QStringLiteral("%1,3,3,1600,1616").arg(id));
        ann.Send(QStringLiteral("player_stats::%1,0").arg(bob_id));
        QVERIFY(ann.Take(QStringLiteral("player_stats")).endsWith(QStringLiteral("lost 1, tied 0, rating 1584")));
    }

    void a_leaver_passes_for_the_rest_of_a_three_player_game_data()
    {
        QTest::addColumn<bool>("on_its_turn");
        QTest::newRow("leaves while another seat moves") << false;
        QTest::newRow("leaves on its own turn") << true;
    }
    void a_leaver_passes_for_the_rest_of_a_three_player_game()
    {
        QFETCH(bool, on_its_turn);
        Protocol_client ann, cid;
        auto* bob = new Protocol_client;
        QVERIFY(Log_in({&ann, bob, &cid}));
        const int id = Start_game({&ann, bob, &cid});
        QVERIFY(id > 0);
        if (on_its_turn) {
            ann.Send(Move(id, QStringLiteral("piece,0,1,0,0,7")));
            QVERIFY(bob->Next(QStringLiteral("player_move")));
            QVERIFY(cid.Next(QStringLiteral("player_move")));
        }
        delete bob;
        QVERIFY(ann.Next(QStringLiteral("player_remove")));
        if (!on_its_turn) {
            ann.Send(Move(id, QStringLiteral("piece,0,1,0,0,7")));
            QCOMPARE(cid.Take(QStringLiteral("player_move")), QStringLiteral("%1=piece,0,1,0,0,7").arg(id));
        }
        const QString pass_all = QStringLiteral("%1=pass_all,1,").arg(id);
        QCOMPARE(ann.Take(QStringLiteral("player_move")), pass_all);
        QCOMPARE(cid.Take(QStringLiteral("player_move")), pass_all);
        // Seat 2 moves next, then seat 0: the leaver's seat is skipped from now on.
        cid.Send(Move(id, QStringLiteral("pass,2,")));
        QCOMPARE(ann.Take(QStringLiteral("player_move")), QStringLiteral("%1=pass,2,").arg(id));
        ann.Send(Move(id, QStringLiteral("piece,0,2,0,0,9")));
        QCOMPARE(cid.Take(QStringLiteral("player_move")), QStringLiteral("%1=piece,0,2,0,0,9").arg(id));
        QVERIFY(ann.Sync());
        QVERIFY(!ann.Has(QStringLiteral("player_move")));
    }

    void a_player_who_left_is_not_listed_again_data()
    {
        QTest::addColumn<bool>("verdict_first");
        // Her row comes back with her new rating while she is still there, then goes.
        QTest::newRow("verdict before she leaves") << true;
        // She is gone when the verdict comes: her row stays gone.
        QTest::newRow("verdict after she leaves") << false;
    }
    void a_player_who_left_is_not_listed_again()
    {
        QFETCH(bool, verdict_first);
        Protocol_client bob, lobby;
        auto* ann = new Protocol_client;
        QVERIFY(Log_in({&lobby, ann, &bob}));
        const QString ann_key = protocol::Fields(lobby.Take(QStringLiteral("player_add"))).value(0);
        QVERIFY(!ann_key.isEmpty());
        const int id = Start_game({ann, &bob});
        QVERIFY(id > 0);
        QVERIFY(referee_.Decide({10, 0}));
        if (!verdict_first)
            QVERIFY(referee_.Hold());
        ann->Send(Move(id, QStringLiteral("pass,0,")));
        QVERIFY(bob.Next(QStringLiteral("player_move")));
        bob.Send(QStringLiteral("player_score::%1,0").arg(id));
        bob.Send(Move(id, QStringLiteral("resign,1,")));
        QVERIFY(ann->Next(QStringLiteral("player_move")));
        if (verdict_first)
            QVERIFY(ann->Next(QStringLiteral("game_over")));
        delete ann;
        if (!verdict_first) {
            QTRY_VERIFY_WITH_TIMEOUT(lobby.Received().contains(QStringLiteral("player_remove::") + ann_key), 10000);
            QVERIFY(referee_.Release());
        }
        QVERIFY(bob.Next(QStringLiteral("game_over")));
        // The rows of the game's players are pushed after its removal, in the same
        // turn of the server: after the Sync, whatever came of the verdict is here.
        QVERIFY(lobby.Next(QStringLiteral("active_game_remove")));
        QVERIFY(lobby.Sync());
        // In either order, the last word about her row is its removal (which, with
        // the verdict first, may still be on its way).
        const QString removal = QStringLiteral("player_remove::") + ann_key;
        QTRY_COMPARE_WITH_TIMEOUT(Last_word_about(lobby, ann_key), removal, 10000);
        QVERIFY(lobby.Has(QStringLiteral("player_add")));  // bob's row, with his new rating
    }

    void a_rating_change_is_kept_when_its_player_plays_on()
    {
        Protocol_client ann, bob, cid;
        QVERIFY(Log_in({&ann, &bob, &cid}));
        const int first = Start_game({&ann, &bob});
        QVERIFY(first > 0);
        QVERIFY(referee_.Decide({0, 5}));
        QVERIFY(referee_.Hold());
        ann.Send(Move(first, QStringLiteral("resign,0,")));
        QVERIFY(bob.Next(QStringLiteral("player_move")));
        // Ann leaves the first game while its verdict is awaited, and begins another.
        const QString ann_name = Name_of(ann);
        ann.Send(QStringLiteral("logout::"));
        QVERIFY(cid.Sync());
        cid.Clear();
        QCOMPARE(ann.Login(ann_name + QStringLiteral("@example.org"), QStringLiteral("pw-") + ann_name).value(0),
                 QStringLiteral("1"));
        const QString ann_key = protocol::Fields(cid.Take(QStringLiteral("player_add"))).value(0);
        QVERIFY(!ann_key.isEmpty());
        const int second = Start_game({&ann, &cid});
        QVERIFY(second > 0);
        // The first game ends: Ann's loss is stored, and Cid's opponent stays listed.
        QVERIFY(referee_.Release());
        QCOMPARE(bob.Take(QStringLiteral("game_over")), QStringLiteral("%1,5,5,1600,1616").arg(first));
        QVERIFY(cid.Sync());
        QVERIFY(!cid.Received().contains(QStringLiteral("player_remove::") + ann_key));
        // Ann wins the second game, sought at the rating she had when she sat down;
        // its change comes on top of the first game's.
        QVERIFY(referee_.Decide({10, 0}));
        ann.Send(Move(second, QStringLiteral("pass,0,")));
        QVERIFY(cid.Next(QStringLiteral("player_move")));
        cid.Send(Move(second, QStringLiteral("resign,1,")));
        QCOMPARE(ann.Take(QStringLiteral("game_over")), QStringLiteral("%1,10,10,1600,1600").arg(second));
        QCOMPARE(cid.Take(QStringLiteral("game_over")), QStringLiteral("%1,0,10,1600,1584").arg(second));
        ann.Send(QStringLiteral("player_stats::%1,0").arg(ann.Id()));
        QVERIFY(ann.Take(QStringLiteral("player_stats"))
                    .endsWith(QStringLiteral("Games 2, won 1, lost 1, tied 0, rating 1600")));
    }

    void taking_a_seat_ends_watching_another_game_data()
    {
        QTest::addColumn<bool>("by_seeking");
        QTest::newRow("seeking a game") << true;
        QTest::newRow("joining a game") << false;
    }
    void taking_a_seat_ends_watching_another_game()
    {
        QFETCH(bool, by_seeking);
        Protocol_client ann, bob, eve, cid;
        QVERIFY(Log_in({&ann, &bob, &eve, &cid}));
        const int watched = Start_game({&ann, &bob});
        QVERIFY(watched > 0);
        QVERIFY(Observe(eve, watched));
        // The seeks of this test are the only ones the seekers see.
        for (Protocol_client* seeker : {&eve, &cid}) {
            QVERIFY(seeker->Sync());
            seeker->Clear();
        }
        if (by_seeking) {
            QVERIFY(Seek(eve) > 0);
        } else {
            const int sought = Seek(cid, QStringLiteral("60,Hex,0,,3"));
            QVERIFY(sought > 0);
            eve.Send(QStringLiteral("accept_game::%1,1").arg(sought));
            QCOMPARE(protocol::Fields(eve.Take(QStringLiteral("accept_game_response"))).value(0), QStringLiteral("1"));
        }
        ann.Send(Move(watched, QStringLiteral("piece,0,1,0,0,7")));
        QVERIFY(bob.Next(QStringLiteral("player_move")));
        ann.Send(QStringLiteral("chat_to_all::%1,hello").arg(watched));
        QVERIFY(bob.Next(QStringLiteral("chat_message")));
        QVERIFY(eve.Sync());
        QVERIFY(!eve.Has(QStringLiteral("player_move")));
        QVERIFY(!eve.Has(QStringLiteral("chat_message")));
    }

    void a_player_cannot_watch_data()
    {
        QTest::addColumn<QString>("place");  // where the would-be watcher sits
        QTest::addColumn<bool>("watches");
        QTest::newRow("in a game in play") << "playing" << false;
        QTest::newRow("in a sought game another player has joined") << "joined" << false;
        QTest::newRow("in a sought game it seeks alone") << "alone" << true;
        QTest::newRow("in no game") << "nowhere" << true;
    }
    void a_player_cannot_watch()
    {
        QFETCH(QString, place);
        QFETCH(bool, watches);
        Protocol_client ann, bob, cid, dan;
        QVERIFY(Log_in({&ann, &bob, &cid, &dan}));
        const int watched = Start_game({&cid, &dan});
        QVERIFY(watched > 0);
        QVERIFY(Fresh({&ann, &bob}));
        if (place == QLatin1String("playing")) {
            QVERIFY(Start_game({&ann, &bob}) > 0);
        } else if (place != QLatin1String("nowhere")) {
            const int sought = Seek(ann, QStringLiteral("60,Hex,0,,3"));
            QVERIFY(sought > 0);
            if (place == QLatin1String("joined")) {
                bob.Send(QStringLiteral("accept_game::%1,1").arg(sought));
                QCOMPARE(protocol::Fields(bob.Take(QStringLiteral("accept_game_response"))).value(0), QStringLiteral("1"));
            }
        }
        QVERIFY(ann.Sync());
        ann.Clear();
        ann.Send(QStringLiteral("active_game_observe::%1").arg(watched));
        QVERIFY(ann.Sync());
        QCOMPARE(ann.Has(QStringLiteral("game_begin_observe")), watches);
        QCOMPARE(ann.Has(QStringLiteral("message")), !watches);
        // Nothing of the game reaches one who was refused.
        cid.Send(Move(watched, QStringLiteral("pass,0,")));
        QVERIFY(dan.Next(QStringLiteral("player_move")));
        QVERIFY(ann.Sync());
        QCOMPARE(ann.Has(QStringLiteral("player_move")), watches);
    }

    // Joining, then asking to watch before "game_begin" has come: the player is
    // seated by then, and is sent its own game only.
    void a_watch_asked_for_after_joining_is_refused()
    {
        Protocol_client ann, bob, cid, dan;
        QVERIFY(Log_in({&ann, &bob, &cid, &dan}));
        const int watched = Start_game({&cid, &dan});
        QVERIFY(watched > 0);
        cid.Send(Move(watched, QStringLiteral("pass,0,")));
        QVERIFY(dan.Next(QStringLiteral("player_move")));
        QVERIFY(Fresh({&ann, &bob}));
        const int own = Seek(ann);
        QVERIFY(own > 0);
        QVERIFY(bob.Sync());
        bob.Clear();
        bob.Send_bytes(protocol::Encode_frame(QStringLiteral("accept_game::%1,1").arg(own))
                       + protocol::Encode_frame(QStringLiteral("active_game_observe::%1").arg(watched)));
        QString description;
        QVERIFY(bob.Next(QStringLiteral("game_begin"), &description));
        QCOMPARE(protocol::Fields(description).value(0), QString::number(own));
        QVERIFY(bob.Sync());
        QVERIFY(!bob.Has(QStringLiteral("game_begin_observe")));
        QVERIFY(!bob.Has(QStringLiteral("player_move")));
    }

    // A seeker alone may watch while it waits; once its game begins, nothing more
    // of the watched game reaches it: no move, chat line or clock notice.
    void a_game_beginning_ends_watching()
    {
        Protocol_client ann, bob, cid, dan;
        QVERIFY(Log_in({&ann, &bob, &cid, &dan}));
        const int watched = Start_game({&cid, &dan});
        QVERIFY(watched > 0);
        QVERIFY(Fresh({&ann, &bob}));
        const int own = Seek(ann);
        QVERIFY(own > 0);
        QVERIFY(Observe(ann, watched));
        bob.Send(QStringLiteral("accept_game::%1,1").arg(own));
        QVERIFY(ann.Next(QStringLiteral("game_begin")));
        cid.Send(Move(watched, QStringLiteral("piece,0,1,0,0,7")));
        QVERIFY(dan.Next(QStringLiteral("player_move")));
        cid.Send(QStringLiteral("chat_to_all::%1,hello").arg(watched));
        QVERIFY(dan.Next(QStringLiteral("chat_message")));
        QVERIFY(ann.Sync());
        QVERIFY(!ann.Has(QStringLiteral("player_move")));
        QVERIFY(!ann.Has(QStringLiteral("chat_message")));
    }

    // After seeks, joins, a game's beginning and end, and a player who left before
    // that end (its rating stored all the same), the table of a client logged in
    // throughout is the table a newcomer is sent.
    void the_players_rows_tell_the_truth()
    {
        Protocol_client keeper, ann, bob, cid, dan;
        QVERIFY(Log_in({&keeper}));
        // The keeper's table begins as a client's does: with the list after its login.
        keeper.Send(QStringLiteral("players::"));
        QVERIFY(keeper.Next(QStringLiteral("players_begin")));
        QTRY_VERIFY_WITH_TIMEOUT(keeper.Has(QStringLiteral("players")), 10000);
        QVERIFY(Log_in({&ann, &bob, &cid, &dan}));
        const int three = Seek(ann, QStringLiteral("600,Hex,0,,3"));
        QVERIFY(three > 0);
        bob.Send(QStringLiteral("accept_game::%1,1").arg(three));
        QVERIFY(bob.Next(QStringLiteral("accept_game_response")));
        QVERIFY(Seek(cid) > 0);
        QVERIFY(Seek(dan) > 0);
        QVERIFY(Rows_agree(keeper));
        // Cid leaves its own sought game for Ann's, which begins.
        cid.Send(QStringLiteral("accept_game::%1,2").arg(three));
        for (Protocol_client* player : {&ann, &bob, &cid})
            QVERIFY(player->Next(QStringLiteral("game_begin")));
        QVERIFY(Rows_agree(keeper));
        // Ann leaves in play and logs in again; her seat passes from then on.
        const QString ann_name = Name_of(ann);
        ann.Send(QStringLiteral("logout::"));
        QVERIFY(bob.Next(QStringLiteral("player_move")));
        QVERIFY(cid.Next(QStringLiteral("player_move")));
        QCOMPARE(ann.Login(ann_name + QStringLiteral("@example.org"), QStringLiteral("pw-") + ann_name).value(0),
                 QStringLiteral("1"));
        QVERIFY(referee_.Decide({0, 10, 5}));
        bob.Send(Move(three, QStringLiteral("pass,1,")));
        QCOMPARE(cid.Take(QStringLiteral("player_move")), QStringLiteral("%1=pass,1,").arg(three));
        cid.Send(Move(three, QStringLiteral("pass,2,")));
        QVERIFY(bob.Next(QStringLiteral("game_over")));
        QVERIFY(cid.Next(QStringLiteral("game_over")));
        QVERIFY(keeper.Next(QStringLiteral("active_game_remove")));
        QVERIFY(Rows_agree(keeper));
        // Ann's row shows the rating stored for her loss.
        ann.Send(QStringLiteral("player_stats::%1,0").arg(ann.Id()));
        const QString stored = ann.Take(QStringLiteral("player_stats")).section(QStringLiteral("rating "), -1);
        QVERIFY(!stored.isEmpty() && stored != QLatin1String("1600"));
        QVERIFY(Rows_agree(keeper));
        bool found = false;
        for (const QString& row : Player_rows(keeper.Received()))
            if (protocol::Fields(row).value(1).toInt() == ann.Id()) {
                QCOMPARE(protocol::Fields(row).value(3), stored);
                found = true;
            }
        QVERIFY(found);
    }

    void accounts_ratings_and_statistics_survive_a_restart()
    {
        QTemporaryDir directory;
        const QString database = directory.filePath(QStringLiteral("kept.db"));
        const QString password = QStringLiteral("Very-Secret-Pa55");
        Server_process first;
        QVERIFY(first.Start(referee_.Arguments(), database));
        int id = 0;
        {
            Protocol_client ann, bob;
            QVERIFY(ann.Connect(first.Port()));
            QCOMPARE(ann.Register(QStringLiteral("keeper"), QStringLiteral("keeper@example.org"), password)[0],
                     QStringLiteral("1"));
            QVERIFY(bob.Register_and_login(QStringLiteral("loser"), first.Port()));
            id = Start_game({&ann, &bob});
            QVERIFY(id > 0);
            QVERIFY(referee_.Decide({12, 0}));
            ann.Send(Move(id, QStringLiteral("pass,0,")));
            QVERIFY(bob.Next(QStringLiteral("player_move")));
            bob.Send(QStringLiteral("player_score::%1,0").arg(id));
            bob.Send(Move(id, QStringLiteral("resign,1,")));
            ann.Send(QStringLiteral("player_score::%1,12").arg(id));
            QVERIFY(ann.Next(QStringLiteral("game_over")));
        }
        QCOMPARE(first.Stop(), 0);

        Server_process second;
        QVERIFY(second.Start({}, database));
        Protocol_client ann;
        QVERIFY(ann.Connect(second.Port()));
        const QStringList login = ann.Login(QStringLiteral("keeper@example.org"), password);
        QCOMPARE(login.value(0), QStringLiteral("1"));
        QCOMPARE(login.value(3), QStringLiteral("1616"));
        ann.Send(QStringLiteral("player_stats::%1,0").arg(login.value(1)));
        const QString stats = ann.Take(QStringLiteral("player_stats"));
        QVERIFY(stats.startsWith(QStringLiteral("Won><12><loser><600,Hex,1><")));
        QVERIFY(stats.endsWith(QStringLiteral("Games 1, won 1, lost 0, tied 0, rating 1616")));
        QCOMPARE(second.Stop(), 0);

        // Neither the database nor its journal holds the password, in any encoding.
        const QStringList files = QDir(directory.path()).entryList(QDir::Files);
        QVERIFY(files.contains(QStringLiteral("kept.db")));
        for (const QString& name : files) {
            QFile file(directory.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY(!bytes.contains(password.toUtf8()));
            QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char*>(password.utf16()), password.size() * 2)));
            if (name == QLatin1String("kept.db"))
                QVERIFY(bytes.contains("keeper"));  // the file is readable as it stands
        }
    }

private:
    QString Name() { return QStringLiteral("p%1").arg(++accounts_); }
    // Register_and_login names the account after the e-mail's first part.
    // The client's own name, from the players list.
    static QString Name_of(Protocol_client& client)
    {
        client.Send(QStringLiteral("players::"));
        client.Next(QStringLiteral("players_begin"));
        for (const QString& entry : client.Take(QStringLiteral("players")).split(QLatin1Char(':'))) {
            const QStringList fields = protocol::Fields(entry.section(QLatin1Char('='), 1));
            if (fields.value(1).toInt() == client.Id())
                return fields.value(2);
        }
        return QString();
    }

    // The last message about the row of the session `key` in what `lobby` received:
    // its add or its removal.
    static QString Last_word_about(Protocol_client& lobby, const QString& key)
    {
        QString last;
        for (const QString& message : lobby.Received()) {
            const protocol::Message parts = protocol::Split_message(message);
            if ((parts.command == QLatin1String("player_add") && protocol::Fields(parts.arguments).value(0) == key)
                || message == QStringLiteral("player_remove::") + key)
                last = message;
        }
        return last;
    }

    // The players table a client keeps from what it received, in order: a list
    // after its "_begin", then each add (which replaces the row of its key) and
    // removal; the rows in key order.
    static QStringList Player_rows(const QStringList& received)
    {
        std::map<int, QString> rows;
        for (const QString& message : received) {
            const protocol::Message parts = protocol::Split_message(message);
            if (parts.command == QLatin1String("players_begin")) {
                rows.clear();
            } else if (parts.command == QLatin1String("players") && !parts.arguments.isEmpty()) {
                for (const QString& entry : parts.arguments.split(QLatin1Char(':')))
                    rows[entry.section(QLatin1Char('='), 0, 0).toInt()] = entry.section(QLatin1Char('='), 1);
            } else if (parts.command == QLatin1String("player_add")) {
                rows[protocol::Fields(parts.arguments).value(0).toInt()] = parts.arguments;
            } else if (parts.command == QLatin1String("player_remove")) {
                rows.erase(parts.arguments.toInt());
            }
        }
        QStringList listed;
        for (const auto& row : rows)
            listed << row.second;
        return listed;
    }

    // Whether `keeper`, which has kept every message since its login, shows the
    // rows a newcomer is sent now. The keeper's own answer is a games list, which
    // leaves its players table alone and comes after every push made before it.
    bool Rows_agree(Protocol_client& keeper)
    {
        keeper.Send(QStringLiteral("active_games::ALL"));
        if (!keeper.Next(QStringLiteral("active_games")))
            return false;
        Protocol_client newcomer;
        if (!Log_in({&newcomer}))
            return false;
        newcomer.Send(QStringLiteral("players::"));
        QString body;
        if (!newcomer.Next(QStringLiteral("players_begin")) || !newcomer.Next(QStringLiteral("players"), &body))
            return false;
        // The newcomer itself came after the keeper's answer: its row is left out.
        auto is_newcomer = [&newcomer](const QString& row) {
            return protocol::Fields(row).value(1).toInt() == newcomer.Id();
        };
        QStringList fresh = Player_rows({QStringLiteral("players::") + body});
        QStringList kept = Player_rows(keeper.Received());
        fresh.removeIf(is_newcomer);
        kept.removeIf(is_newcomer);
        if (kept != fresh)
            qWarning("rows differ:\n kept  %s\n fresh %s", qPrintable(kept.join(" | ")), qPrintable(fresh.join(" | ")));
        return kept == fresh;
    }

    // Each client has been answered everything so far, which it then forgets.
    static bool Fresh(const QList<Protocol_client*>& clients)
    {
        for (Protocol_client* client : clients) {
            if (!client->Sync())
                return false;
            client->Clear();
        }
        return true;
    }

    // Registers and logs in each client, under a name of its own.
    bool Log_in(const QList<Protocol_client*>& clients)
    {
        for (Protocol_client* client : clients)
            if (!client->Register_and_login(Name(), server_.Port()))
                return false;
        return true;
    }

    bool Observe(Protocol_client& observer, int id)
    {
        observer.Send(QStringLiteral("active_game_observe::%1").arg(id));
        return observer.Next(QStringLiteral("game_begin_observe"));
    }

    Stand_in_referee referee_;
    Server_process server_;
    int accounts_ = 0;
};

QTEST_GUILESS_MAIN(Game_play)
#include "tst_game_play.moc"
