// The lobby at the real server: the three lists after their "_begin" messages, the
// pushes that other sessions see, the checks of "seek_game" and of joining.
#include <QtTest>

#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"

namespace {

// Three boards, one of each shape, in the boards file's own format.
const char* const test_boards =
    "BOARD_BEGIN\nHex One END\n6,1000,4,0,0,1\n-1\n-1\n-1\n-1\n"
    "BOARD_BEGIN\nQuad One END\n4,1000,4,0,0,1\n-1\n-1\n-1\n-1\n"
    "BOARD_BEGIN\nTri One END\n3,1000,4,0,0,1\n12,5,-1\n-1\n-1\n3,-1\n";

}  // namespace

// Every slot but the last runs against one server, started once with the three boards. Accounts
// made by one slot stay registered for the slots after it, so most slots number their names with
// accounts_ to keep each name new.
class Lobby : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first slot. The boards file is written first because the
    // server is given its path at start.
    void initTestCase()
    {
        QFile boards(directory_.filePath(QStringLiteral("boards.txt")));
        QVERIFY(boards.open(QIODevice::WriteOnly));
        boards.write(test_boards);
        // Closed before the server starts, so that the whole text is on disk when the server reads
        // it.
        boards.close();
        // The boards get indices 0 to 2 in file order: Hex, Quad, Tri. The seek rows below rely on
        // these indices, e.g. "60,Hex,1" names board 1, which is a Quad board, and is refused.
        QVERIFY(server_.Start({QStringLiteral("--boards"), boards.fileName()}));
    }
    // Runs once after the last slot. A result from Stop other than 0 fails the run.
    void cleanupTestCase() { QCOMPARE(server_.Stop(), 0); }

    // Runs first, as Qt Test keeps declaration order, so ann and bob are the only sessions on the
    // server here.
    void lists_and_pushes_reach_other_sessions()
    {
        Protocol_client ann, bob;
        QVERIFY(ann.Register_and_login(QStringLiteral("ann"), server_.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("bob"), server_.Port()));

        // ann is logged in before bob, so bob's arrival reaches ann as a push. Field 0 of the row
        // is the key the players list files it under, field 1 the id, then the name, the rating
        // 1600 and "yes".
        const QStringList bob_row = protocol::Fields(ann.Take(QStringLiteral("player_add")));
        QCOMPARE(bob_row.size(), 5);
        QCOMPARE(bob_row[1].toInt(), bob.Id());
        QCOMPARE(bob_row.mid(2), (QStringList{"bob", "1600", "yes"}));

        bob.Send(QStringLiteral("players::"));
        QVERIFY(bob.Next(QStringLiteral("players_begin")));
        // Entries are "key=row" joined by ':'. There are exactly two, one for each of the two
        // sessions.
        const QStringList entries = bob.Take(QStringLiteral("players")).split(QLatin1Char(':'));
        QCOMPARE(entries.size(), 2);
        for (const QString& entry : entries) {
            const QString key = entry.section(QLatin1Char('='), 0, 0);
            // Each entry's key repeats field 0 of its own row.
            QCOMPARE(protocol::Fields(entry.section(QLatin1Char('='), 1))[0], key);
        }
        // The list's entry for bob matches, field for field, the row that was pushed to ann.
        QVERIFY(entries.contains(bob_row[0] + QLatin1Char('=') + bob_row.join(QLatin1Char(','))));

        // Seek arguments are seconds, shape word, board index, minimum rank and players. The row
        // adds ann's id twice, her name and rating 1600, e.g. "300,Hex,0,1400,2,7,7,ann,1600" for
        // id 7. Each seat taken later adds three more fields.
        const int id = Seek(ann, QStringLiteral("300,Hex,0,1400,2"));
        QVERIFY(id > 0);
        const QString text = QStringLiteral("300,Hex,0,1400,2,%1,%1,ann,1600").arg(ann.Id());
        QCOMPARE(bob.Take(QStringLiteral("sought_game_add")), QStringLiteral("%1=").arg(id) + text);
        bob.Send(QStringLiteral("sought_games::ALL"));
        QVERIFY(bob.Next(QStringLiteral("sought_games_begin")));
        QCOMPARE(bob.Take(QStringLiteral("sought_games")), QStringLiteral("%1=").arg(id) + text);
        bob.Send(QStringLiteral("active_games::ALL"));
        QVERIFY(bob.Next(QStringLiteral("active_games_begin")));
        // Set to a non-empty text first, so the empty comparison below proves that Next filled it
        // in. No game is in play, so the active list is empty.
        QString active = QStringLiteral("not answered");
        QVERIFY(bob.Next(QStringLiteral("active_games"), &active));
        QCOMPARE(active, QString());

        // The list answers keep their order: each "_begin" comes right before its list.
        bob.Clear();
        bob.Send(QStringLiteral("sought_games::ALL"));
        QVERIFY(bob.Next(QStringLiteral("sought_games")));
        // bob was cleared just before the request. The first message held is therefore the first
        // one the request brought, and it must be the list's "_begin".
        QCOMPARE(protocol::Split_message(bob.Received().value(0)).command, QStringLiteral("sought_games_begin"));

        const QString ann_key = QString::number(ann.Id());
        // Logging out also withdraws ann's seek, so bob is told of both the player and the game
        // leaving.
        ann.Send(QStringLiteral("logout::"));
        QString removed;
        QVERIFY(bob.Next(QStringLiteral("player_remove"), &removed));
        QVERIFY(!removed.isEmpty());
        QCOMPARE(bob.Take(QStringLiteral("sought_game_remove")), QString::number(id));
    }

    // Accepted: 60 to 1800 seconds, a shape word that matches its board in the same case, an index
    // 0 to 2, 2 or 3 players, and an empty or numeric minimum rank. A number too large for the
    // server is refused, not wrapped.
    void seek_is_checked_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("sought");
        QTest::newRow("hexagons, 1 minute") << "60,Hex,0,,2" << true;
        QTest::newRow("squares, 30 minutes, three players") << "1800,Quad,1,1200,3" << true;
        QTest::newRow("triangles") << "600,Tri,2,0,2" << true;
        QTest::newRow("59 seconds") << "59,Hex,0,,2" << false;
        QTest::newRow("1801 seconds") << "1801,Hex,0,,2" << false;
        QTest::newRow("time not a number") << "5m,Hex,0,,2" << false;
        QTest::newRow("huge time") << "99999999999999999999,Hex,0,,2" << false;
        QTest::newRow("shape of another board") << "60,Hex,1,,2" << false;
        QTest::newRow("shape word in other case") << "60,hex,0,,2" << false;
        QTest::newRow("board before the first") << "60,Hex,-1,,2" << false;
        QTest::newRow("board after the last") << "60,Hex,3,,2" << false;
        QTest::newRow("one player") << "60,Hex,0,,1" << false;
        QTest::newRow("four players") << "60,Hex,0,,4" << false;
        QTest::newRow("minimum rank not a number") << "60,Hex,0,good,2" << false;
        QTest::newRow("minimum rank with a comma") << "60,Hex,0,1,500,2" << false;
        QTest::newRow("huge minimum rank") << "60,Hex,0,99999999999,2" << false;
        QTest::newRow("too few fields") << "60,Hex,0" << false;
    }
    // Each row makes its own account, since the shared server keeps every earlier one.
    void seek_is_checked()
    {
        QFETCH(QString, arguments);
        QFETCH(bool, sought);
        Protocol_client player;
        QVERIFY(player.Register_and_login(QStringLiteral("seeker%1").arg(++accounts_), server_.Port()));
        player.Send(QStringLiteral("seek_game::") + arguments);
        QVERIFY(player.Sync());
        // The seeker itself gets its game's row. A refused seek is answered with a "message" and
        // no row.
        QCOMPARE(player.Has(QStringLiteral("sought_game_add")), sought);
        QCOMPARE(player.Has(QStringLiteral("message")), !sought);
        if (sought) {
            // One game at a time: seeking again replaces it.
            const QString first = player.Take(QStringLiteral("sought_game_add")).section(QLatin1Char('='), 0, 0);
            player.Send(QStringLiteral("seek_game::") + arguments);
            // The second seek first withdraws the game under the key the first one got, then adds
            // its own.
            QCOMPARE(player.Take(QStringLiteral("sought_game_remove")), first);
            QVERIFY(player.Next(QStringLiteral("sought_game_add")));
        }
    }

    // The watcher is cleared after the first seek, so it holds only what the later seeks cause.
    void seeking_again_replaces_the_own_sought_game()
    {
        Protocol_client player, watcher;
        QVERIFY(player.Register_and_login(QStringLiteral("changer%1").arg(++accounts_), server_.Port()));
        QVERIFY(watcher.Register_and_login(QStringLiteral("changer%1").arg(++accounts_), server_.Port()));
        const int first = Seek(player, QStringLiteral("60,Hex,0,,2"));
        QVERIFY(first > 0);
        QVERIFY(watcher.Sync());
        watcher.Clear();
        // A seek that is refused leaves the sought game as it was.
        player.Send(QStringLiteral("seek_game::59,Hex,0,,2"));
        QVERIFY(player.Next(QStringLiteral("message")));
        const int second = Seek(player, QStringLiteral("300,Quad,1,1200,3"));
        // Game ids grow, so the replacing game never takes the replaced one's key.
        QVERIFY(second > first);
        QCOMPARE(watcher.Take(QStringLiteral("sought_game_remove")), QString::number(first));
        QCOMPARE(watcher.Take(QStringLiteral("sought_game_add")),
                 QStringLiteral("%1=300,Quad,1,1200,3,%2,%2,changer%3,1600").arg(second).arg(player.Id())
                     .arg(accounts_ - 1));
        QVERIFY(watcher.Sync());
        // Only one removal arrives: the refused 59-second seek removed nothing.
        QVERIFY(!watcher.Has(QStringLiteral("sought_game_remove")));
        watcher.Send(QStringLiteral("sought_games::ALL"));
        QVERIFY(watcher.Next(QStringLiteral("sought_games_begin")));
        const QStringList listed = watcher.Take(QStringLiteral("sought_games")).split(QLatin1Char(':'));
        QVERIFY(!listed.join(QLatin1Char(':')).contains(QStringLiteral("%1=").arg(first)));
        // The seeker sits in exactly one listed game.
        QCOMPARE(listed.filter(QStringLiteral("changer%1,1600").arg(accounts_ - 1)).size(), 1);
    }

    void seeking_again_or_joining_elsewhere_leaves_the_sought_game_data()
    {
        QTest::addColumn<QString>("who");  // the creator, or the player who joined
        QTest::addColumn<bool>("by_seeking");  // or by joining another sought game
        QTest::newRow("the creator seeks again") << "creator" << true;
        QTest::newRow("the creator joins another game") << "creator" << false;
        QTest::newRow("the player who joined seeks again") << "joined" << true;
        QTest::newRow("the player who joined joins another game") << "joined" << false;
    }
    // A three-seat game with only seat 1 taken is still sought. The leaver then leaves it by a new
    // seek or by joining the other's game.
    void seeking_again_or_joining_elsewhere_leaves_the_sought_game()
    {
        QFETCH(QString, who);
        QFETCH(bool, by_seeking);
        Protocol_client creator, joined, other, watcher;
        for (Protocol_client* client : {&creator, &joined, &other, &watcher})
            QVERIFY(client->Register_and_login(QStringLiteral("left%1").arg(++accounts_), server_.Port()));
        const int id = Seek(creator, QStringLiteral("60,Hex,0,,3"));
        QVERIFY(id > 0);
        joined.Send(QStringLiteral("accept_game::%1,1").arg(id));
        QCOMPARE(protocol::Fields(joined.Take(QStringLiteral("accept_game_response")))[0], QStringLiteral("1"));
        // The other's seek is the one it sees next.
        QVERIFY(other.Sync());
        other.Clear();
        // The other's game is made only in the joining rows. It is the game the leaver joins.
        const int elsewhere = by_seeking ? 0 : Seek(other, QStringLiteral("60,Hex,0,,3"));
        QVERIFY(by_seeking || elsewhere > 0);
        const bool creator_leaves = who == QLatin1String("creator");
        Protocol_client& leaver = creator_leaves ? creator : joined;
        Protocol_client& stayer = creator_leaves ? joined : creator;
        // Synced and cleared so that the takes below see only what leaving causes.
        for (Protocol_client* client : {&leaver, &stayer, &watcher}) {
            QVERIFY(client->Sync());
            client->Clear();
        }
        if (by_seeking) {
            QVERIFY(Seek(leaver, QStringLiteral("60,Hex,0,,2")) > 0);
        } else {
            leaver.Send(QStringLiteral("accept_game::%1,1").arg(elsewhere));
            const QString answer = leaver.Take(QStringLiteral("accept_game_response"));
            QVERIFY2(answer.startsWith(QLatin1Char('1')), qPrintable(answer));
        }
        // Every session sees the game leave the list as it was; a creator's game
        // stays gone and its joiner is told, a joiner's comes back with the seat free.
        QCOMPARE(watcher.Take(QStringLiteral("sought_game_remove")), QString::number(id));
        if (creator_leaves)
            QCOMPARE(stayer.Take(QStringLiteral("accept_game_response")),
                     QStringLiteral("0,The game was withdrawn."));
        QVERIFY(watcher.Sync());
        watcher.Send(QStringLiteral("sought_games::ALL"));
        QVERIFY(watcher.Next(QStringLiteral("sought_games_begin")));
        const QStringList listed = watcher.Take(QStringLiteral("sought_games")).split(QLatin1Char(':'));
        // Anchored at the start, so that a key such as 11 does not match when id is 1.
        const QStringList kept = listed.filter(QRegularExpression(QStringLiteral("^%1=").arg(id)));
        if (creator_leaves) {
            QVERIFY(kept.isEmpty());
        } else {
            QCOMPARE(kept.size(), 1);
            // Nine fields are the five arguments and the creator's four, as in the row checked
            // above.
            QCOMPARE(protocol::Fields(kept[0]).size(), 9);  // the creator alone again
        }
        // The one who left sits in one game only: its new one.
        const QString leaver_seat = QStringLiteral(",%1,left").arg(leaver.Id());
        QCOMPARE(listed.filter(leaver_seat).size(), 1);
        QVERIFY(!kept.join(QLatin1Char(':')).contains(leaver_seat));
    }

    // A player in a game in play may not seek. The refusal leaves the game running, so it is not
    // removed from the active list either.
    void a_game_in_play_is_not_left_by_seeking()
    {
        Protocol_client ann, bob;
        QVERIFY(ann.Register_and_login(QStringLiteral("busy%1").arg(++accounts_), server_.Port()));
        QVERIFY(bob.Register_and_login(QStringLiteral("busy%1").arg(++accounts_), server_.Port()));
        const int id = Start_game({&ann, &bob});
        QVERIFY(id > 0);
        QVERIFY(ann.Sync());
        ann.Clear();
        ann.Send(QStringLiteral("seek_game::60,Hex,0,,2"));
        QVERIFY(ann.Next(QStringLiteral("message")));
        QVERIFY(ann.Sync());
        QVERIFY(!ann.Has(QStringLiteral("sought_game_add")));
        QVERIFY(!ann.Has(QStringLiteral("active_game_remove")));
    }

    // Seats count from 0, and seat 0 is the creator's. A new account's rating is 1600, so a
    // minimum of 1600 is met and 1601 is not.
    void joining_is_checked_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("minimum_rank");
        QTest::addColumn<QString>("who");  // "other", "creator", "second player"
        QTest::addColumn<int>("seat");
        QTest::addColumn<bool>("seated");
        QTest::newRow("free seat") << 2 << 0 << "other" << 1 << true;
        QTest::newRow("third seat of three") << 3 << 0 << "other" << 2 << true;
        QTest::newRow("rank reached") << 2 << 1600 << "other" << 1 << true;
        QTest::newRow("rank too low") << 2 << 1601 << "other" << 1 << false;
        QTest::newRow("own game") << 2 << 0 << "creator" << 1 << false;
        QTest::newRow("seat taken") << 3 << 0 << "second player" << 1 << false;
        QTest::newRow("third seat of two") << 2 << 0 << "other" << 2 << false;
        QTest::newRow("creator's seat") << 2 << 0 << "other" << 0 << false;
    }
    void joining_is_checked()
    {
        QFETCH(int, players);
        QFETCH(int, minimum_rank);
        QFETCH(QString, who);
        QFETCH(int, seat);
        QFETCH(bool, seated);
        Protocol_client creator, second, other;
        QVERIFY(creator.Register_and_login(QStringLiteral("creator%1").arg(++accounts_), server_.Port()));
        QVERIFY(second.Register_and_login(QStringLiteral("second%1").arg(++accounts_), server_.Port()));
        QVERIFY(other.Register_and_login(QStringLiteral("other%1").arg(++accounts_), server_.Port()));
        const int id = Seek(creator, QStringLiteral("60,Hex,0,%1,%2").arg(minimum_rank).arg(players));
        QVERIFY(id > 0);
        // For three seats, the second player takes seat 1 first. In the "seat taken" row, that
        // player then asks for the seat it already holds.
        if (players == 3) {
            second.Send(QStringLiteral("accept_game::%1,1").arg(id));
            QCOMPARE(protocol::Fields(second.Take(QStringLiteral("accept_game_response")))[0], QStringLiteral("1"));
        }
        Protocol_client& joiner = who == QLatin1String("creator") ? creator
                                : who == QLatin1String("second player") ? second : other;
        // Cleared after the second player's join, so a removal the other holds below comes from
        // this request alone.
        QVERIFY(other.Sync());
        other.Clear();
        joiner.Send(QStringLiteral("accept_game::%1,%2").arg(id).arg(seat));
        // Refused or not, the answer carries a flag and a non-empty text.
        const QStringList answer = protocol::Fields(joiner.Take(QStringLiteral("accept_game_response")));
        QCOMPARE(answer.size(), 2);
        QCOMPARE(answer[0], seated ? QStringLiteral("1") : QStringLiteral("0"));
        QVERIFY(!answer[1].isEmpty());
        const bool full = seated && (players == 2 || who == QLatin1String("other"));
        // A filled two-seat game begins for both players, and bystanders see it join the active
        // list.
        if (full && players == 2) {
            QVERIFY(creator.Next(QStringLiteral("game_begin")));
            QVERIFY(joiner.Next(QStringLiteral("game_begin")));
            QVERIFY(other.Next(QStringLiteral("active_game_add")));
        }
        QVERIFY(other.Sync());
        // Every seated row here fills its game, and a filled game leaves the sought list.
        QCOMPARE(other.Has(QStringLiteral("sought_game_remove")), seated);
        if (!seated)
            QVERIFY(!creator.Has(QStringLiteral("game_begin")));
    }

    void seats_fill_in_order()
    {
        Protocol_client creator, first, second;
        QVERIFY(creator.Register_and_login(QStringLiteral("order%1").arg(++accounts_), server_.Port()));
        QVERIFY(first.Register_and_login(QStringLiteral("order%1").arg(++accounts_), server_.Port()));
        QVERIFY(second.Register_and_login(QStringLiteral("order%1").arg(++accounts_), server_.Port()));
        const int id = Seek(creator, QStringLiteral("60,Hex,0,,3"));
        QVERIFY(id > 0);
        QVERIFY(creator.Sync());
        creator.Clear();
        // The third seat asked for while the second is free: the player takes the second.
        first.Send(QStringLiteral("accept_game::%1,2").arg(id));
        QCOMPARE(protocol::Fields(first.Take(QStringLiteral("accept_game_response")))[0], QStringLiteral("1"));
        // After joining, the creator gets the game's row again. Index 9 is the first field of seat
        // 1, after the nine fields of the creator alone.
        const QStringList text = protocol::Fields(creator.Take(QStringLiteral("sought_game_add")).section('=', 1));
        QCOMPARE(text.size(), 12);
        QCOMPARE(text[9].toInt(), first.Id());
        second.Send(QStringLiteral("accept_game::%1,2").arg(id));
        QString description;
        QVERIFY(second.Next(QStringLiteral("game_begin"), &description));
        const QStringList fields = protocol::Fields(description);
        // In the game description, names sit at indices 7, 9 and 11, one pair per seat, seat 0
        // first.
        QCOMPARE(fields.size(), 13);
        QCOMPARE(fields[9], QStringLiteral("order%1").arg(accounts_ - 1));
        QCOMPARE(fields[11], QStringLiteral("order%1").arg(accounts_));
    }

    void a_full_game_leaves_the_sought_list_for_the_active_list()
    {
        Protocol_client a, b, c, watcher;
        QVERIFY(a.Register_and_login(QStringLiteral("three%1").arg(++accounts_), server_.Port()));
        QVERIFY(b.Register_and_login(QStringLiteral("three%1").arg(++accounts_), server_.Port()));
        QVERIFY(c.Register_and_login(QStringLiteral("three%1").arg(++accounts_), server_.Port()));
        QVERIFY(watcher.Register_and_login(QStringLiteral("three%1").arg(++accounts_), server_.Port()));
        QStringList descriptions;
        // The players join in this order, so seat 0 is a, the account numbered accounts_ - 3 (the
        // watcher holds accounts_).
        const int id = Start_game({&a, &b, &c}, &descriptions);
        QVERIFY(id > 0);
        // Seat order, names and ratings per seat: 7 + 2 * 3 fields, seat 0 first.
        const QString expected = QStringLiteral("%1,0,600,Hex,0,0,3,three%2,1600,three%3,1600,three%4,1600")
                                     .arg(id).arg(accounts_ - 3).arg(accounts_ - 2).arg(accounts_ - 1);
        for (const QString& description : descriptions)
            QCOMPARE(description, expected);
        QVERIFY(watcher.Sync());
        const QString active = watcher.Take(QStringLiteral("active_game_add"));
        // The active list's row has 15 fields, unlike the 13 of the players' description.
        QCOMPARE(protocol::Fields(active).size(), 15);
        QVERIFY(watcher.Has(QStringLiteral("sought_game_remove")));
        watcher.Send(QStringLiteral("sought_games::ALL"));
        QVERIFY(watcher.Next(QStringLiteral("sought_games_begin")));
        QVERIFY(!watcher.Take(QStringLiteral("sought_games")).contains(QStringLiteral("%1=").arg(id)));
        watcher.Send(QStringLiteral("active_games::ALL"));
        QVERIFY(watcher.Next(QStringLiteral("active_games_begin")));
        // The row pushed on the start is, unchanged, an entry of the active list.
        QVERIFY(watcher.Take(QStringLiteral("active_games")).split(QLatin1Char(':')).contains(active));
    }

    // Lobby pushes may wait a moment to share a write, but an answer never overtakes
    // a push queued for the same session before it, nor comes after one queued later.
    void an_answer_keeps_its_place_among_pushes()
    {
        Protocol_client seeker, joiner;
        QVERIFY(seeker.Register_and_login(QStringLiteral("place%1").arg(++accounts_), server_.Port()));
        QVERIFY(joiner.Register_and_login(QStringLiteral("place%1").arg(++accounts_), server_.Port()));
        // Three seats: the second player's joining does not begin the game.
        const int id = Seek(seeker, QStringLiteral("60,Hex,0,,3"));
        QVERIFY(id > 0);
        QVERIFY(joiner.Sync());
        joiner.Clear();
        joiner.Send(QStringLiteral("accept_game::%1,1").arg(id));
        QVERIFY(joiner.Next(QStringLiteral("sought_game_add")));
        const QStringList commands = [&joiner] {
            QStringList list;
            for (const QString& text : joiner.Received())
                list << protocol::Split_message(text).command;
            return list;
        }();
        // The joiner's own row (no longer available) is a push made before the answer too.
        QCOMPARE(commands, (QStringList{QStringLiteral("player_add"), QStringLiteral("sought_game_remove"),
                                        QStringLiteral("accept_game_response")}));
    }

    // With a lobby wait no test outlasts, only what must not wait is written: the
    // pushes a request makes reach its sender with the answers (a seek is confirmed
    // by its game's row), while a bystander's copies wait and go ahead of its next
    // answer, in the order they were made, and never with its own arrival.
    void the_pushes_of_a_request_reach_its_sender_at_once()
    {
        // A second server, with the same boards, whose lobby wait of an hour no slot outlasts. Any
        // push that shows up here was written at once, not when a wait ran out.
        Server_process patient;
        QVERIFY(patient.Start({QStringLiteral("--boards"), directory_.filePath(QStringLiteral("boards.txt")),
                               QStringLiteral("--lobby-wait"), QStringLiteral("3600")}));
        Protocol_client seeker, bystander;
        QVERIFY(seeker.Register_and_login(QStringLiteral("seeker"), patient.Port()));
        QVERIFY(bystander.Register_and_login(QStringLiteral("bystander"), patient.Port()));
        // Drops what the login brought, so the comparison below sees only the seek's copies.
        bystander.Clear();
        const int id = Seek(seeker);
        QVERIFY(id > 0);
        // The seeker's own changed row comes with the seek's answer, not after the wait.
        QVERIFY(seeker.Has(QStringLiteral("player_add")));
        auto commands = [](Protocol_client& client) {
            QStringList list;
            for (const QString& text : client.Received())
                list << protocol::Split_message(text).command;
            client.Clear();
            return list;
        };
        // The bystander's Sync request is answered, so the copies waiting for it are written
        // first, in the order they were made.
        QVERIFY(bystander.Sync());
        QCOMPARE(commands(bystander), (QStringList{QStringLiteral("player_add"), QStringLiteral("sought_game_add")}));

        // Leaving withdraws the seek: the one who leaves still gets that push, at once.
        seeker.Send(QStringLiteral("logout::"));
        // Arrives although this session is leaving.
        QCOMPARE(seeker.Take(QStringLiteral("sought_game_remove")), QString::number(id));
        QVERIFY(bystander.Sync());
        QCOMPARE(commands(bystander), (QStringList{QStringLiteral("player_remove"), QStringLiteral("sought_game_remove")}));
        QCOMPARE(patient.Stop(), 0);
    }

private:
    // Holds boards.txt for both servers. QTemporaryDir removes it when the test object goes.
    QTemporaryDir directory_;
    Server_process server_;
    // Raised before each registration that needs a new name. A slot finds its own accounts by
    // counting back from it.
    int accounts_ = 0;
};

// Qt Test's entry point for tests without a GUI. It runs the slots in the order they are declared.
QTEST_GUILESS_MAIN(Lobby)
#include "tst_lobby.moc"
