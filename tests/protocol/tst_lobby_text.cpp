// The lobby's texts as the server writes them and clients read them: each field is
// found at the position its name gives, for every number of seated players, and a
// list body gives back its entries, skipping those without "=".
#include <QtTest>

#include "protocol/lobby_text.h"
#include "protocol/message.h"

namespace {

// Each player is an id, a name and a rating. The tests take the first one, two or three with
// first(seated).
const QList<protocol::Lobby_player> three_players = {
    {42, QStringLiteral("Ann"), 1500}, {7, QStringLiteral("Bob"), 1610}, {9, QStringLiteral("Cid"), 1390}};

}  // namespace

class LobbyTextTest : public QObject {
    Q_OBJECT

private slots:
    // A game text is time, shape, board, minimum rank, seat count and creator, then an id, name
    // and rating for each seated player. The creator 42 is also Ann's id, so 42 appears twice in a
    // row.
    void a_game_text_reads_by_its_positions_data()
    {
        QTest::addColumn<int>("seated");
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("text");
        QTest::newRow("the creator alone")
            << 1 << 2 << "300,Hex,0,1400,2,42,42,Ann,1500";
        QTest::newRow("two of three seats taken")
            << 2 << 3 << "300,Hex,0,1400,3,42,42,Ann,1500,7,Bob,1610";
        QTest::newRow("every seat taken")
            << 3 << 3 << "300,Hex,0,1400,3,42,42,Ann,1500,7,Bob,1610,9,Cid,1390";
    }
    void a_game_text_reads_by_its_positions()
    {
        namespace field = protocol::game_text;
        QFETCH(int, seated);
        QFETCH(int, players);
        // `players` is the number of seats in the game, while the list holds only the seated
        // players, so the text can have fewer player groups than seats.
        protocol::Lobby_game game{300, QStringLiteral("Hex"), 0, 1400, players, 42,
                                  three_players.first(seated)};
        const QString text = protocol::Encode_game_text(game);
        QTEST(text, "text");

        const QStringList fields = protocol::Fields(text);
        // The count follows the seated players, not the seats: "two of three seats taken" has 12
        // fields although the game has three seats.
        QCOMPARE(fields.size(), field::Field_count(seated));
        QCOMPARE(fields[field::time_limit], QStringLiteral("300"));
        QCOMPARE(fields[field::shape], QStringLiteral("Hex"));
        QCOMPARE(fields[field::board], QStringLiteral("0"));
        QCOMPARE(fields[field::minimum_rank], QStringLiteral("1400"));
        QCOMPARE(fields[field::players], QString::number(players));
        QCOMPARE(fields[field::creator], QStringLiteral("42"));
        // Only seated players have positions, so the loop stops at `seated`.
        for (int p = 0; p < seated; ++p) {
            QCOMPARE(fields[field::Player_id(p)], QString::number(three_players[p].id));
            QCOMPARE(fields[field::Player_name(p)], three_players[p].name);
            QCOMPARE(fields[field::Player_rating(p)], QString::number(three_players[p].rating));
        }
    }

    void a_player_text_reads_by_its_positions_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("text");
        // Availability is written as "yes" or "no" after the rating.
        QTest::newRow("available") << true << "7,42,Ann,1500,yes";
        QTest::newRow("in a game") << false << "7,42,Ann,1500,no";
    }
    void a_player_text_reads_by_its_positions()
    {
        QFETCH(bool, available);
        const QString text = protocol::Encode_player_text(7, 42, QStringLiteral("Ann"), 1500, available);
        QTEST(text, "text");
        const QStringList fields = protocol::Fields(text);
        QCOMPARE(fields[protocol::player_text::key], QStringLiteral("7"));
        QCOMPARE(fields[protocol::player_text::id], QStringLiteral("42"));
        // Comparing everything from first_cell to the end also checks that no field follows the
        // availability.
        QCOMPARE(fields.mid(protocol::player_text::first_cell),
                 (QStringList{QStringLiteral("Ann"), QStringLiteral("1500"),
                              available ? QStringLiteral("yes") : QStringLiteral("no")}));
    }

    // Entries are separated by ':' and each is a number, '=', then a text. The two lists keep only
    // the entries that split.
    void a_list_body_gives_back_its_entries_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("numbers");  // of the entries that hold "="
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("empty: no entry") << "" << QStringList() << QStringList();
        // Commas stay inside an entry's text; only ':' separates entries.
        QTest::newRow("two entries") << "3=a,b:12=c" << QStringList{"3", "12"}
                                     << QStringList{"a,b", "c"};
        QTest::newRow("an entry without \"=\" is skipped")
            << "3=a:junk:4=b" << QStringList{"3", "4"} << QStringList{"a", "b"};
        // The empty entry between "::" has no '=' and yields nothing.
        QTest::newRow("an empty entry is skipped") << "3=a::4=b" << QStringList{"3", "4"}
                                                   << QStringList{"a", "b"};
        QTest::newRow("an empty text is an entry") << "3=" << QStringList{"3"} << QStringList{""};
        // The text ends at the second '=', so in "3=a=b" the "b" is lost.
        QTest::newRow("the text ends at a second \"=\"")
            << "3=a=b" << QStringList{"3"} << QStringList{"a"};
        // The number is kept as text, so "x" passes as the entry's number.
        QTest::newRow("the number is not read") << "x=a" << QStringList{"x"} << QStringList{"a"};
    }
    void a_list_body_gives_back_its_entries()
    {
        QFETCH(QString, body);
        QStringList numbers;
        QStringList texts;
        // Entries that do not split are skipped, so numbers and texts stay paired index by index.
        for (const QString& entry : protocol::List_entries(body)) {
            const protocol::Entry split = protocol::Split_entry(entry);
            if (!split.valid)
                continue;
            numbers << split.number;
            texts << split.text;
        }
        QTEST(numbers, "numbers");
        QTEST(texts, "texts");
    }

    // What the server writes, a client reads back entry by entry.
    void written_entries_read_back()
    {
        // An entry of -1 with an empty text is written as "-1=", which still splits as a valid
        // entry.
        const QStringList entries{protocol::List_entry(3, QStringLiteral("300,Hex,0,1400,2,42,42,Ann,1500")),
                                  protocol::List_entry(-1, QString())};
        const QString body = protocol::List_body(entries);
        // The game text's commas pass through unchanged, and the two entries are joined by a
        // single ':'.
        QCOMPARE(body, QStringLiteral("3=300,Hex,0,1400,2,42,42,Ann,1500:-1="));
        const QStringList read = protocol::List_entries(body);
        QCOMPARE(read.size(), 2);
        QCOMPARE(protocol::Split_entry(read[0]).text, QStringLiteral("300,Hex,0,1400,2,42,42,Ann,1500"));
        QCOMPARE(protocol::Split_entry(read[1]).number, QStringLiteral("-1"));
        QVERIFY(protocol::Split_entry(read[1]).valid);
    }
};

QTEST_APPLESS_MAIN(LobbyTextTest)
#include "tst_lobby_text.moc"
