// The texts that begin a game: the description the server sends and the seek string
// a client sends. Each field is found at the position its name gives, for two and
// three players.
#include <QtTest>

#include "protocol/game_description.h"
#include "protocol/message.h"
#include "protocol/seek_string.h"

class GameDescriptionTest : public QObject {
    Q_OBJECT

private slots:
    // Each row holds the exact text expected for one player count. The rows differ only in the
    // player-count field and in the third seat's name and rating, which are appended at the end.
    void a_description_reads_by_its_positions_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("text");
        QTest::newRow("two players") << 2 << "17,0,600,Quad,4,1400,2,ann,1610,bob,1590";
        QTest::newRow("three players") << 3 << "17,0,600,Quad,4,1400,3,ann,1610,bob,1590,cid,1500";
    }
    void a_description_reads_by_its_positions()
    {
        namespace field = protocol::description;
        QFETCH(int, players);
        // The game takes only the first `players` seats, so with 2 players cid is dropped and only
        // ann and bob are written.
        const QList<protocol::Description_seat> seats = {
            {QStringLiteral("ann"), 1610}, {QStringLiteral("bob"), 1590}, {QStringLiteral("cid"), 1500}};
        // The fields are given in the order the text shows them: game id 17, first seat 0, time
        // limit 600, shape Quad, board 4, minimum rank 1400, the player count, then the seats.
        const protocol::Game_description game{17, 0, 600, QStringLiteral("Quad"), 4, 1400, players,
                                              seats.first(players)};
        const QString text = protocol::Encode_description(game);
        QTEST(text, "text");

        const QStringList fields = protocol::Fields(text);
        // The rows' texts hold 11 comma-separated values for two players and 13 for three, and
        // Field_count must give the same number.
        QCOMPARE(fields.size(), field::Field_count(players));
        QCOMPARE(fields[field::game_id], QStringLiteral("17"));
        QCOMPARE(fields[field::first_seat], QStringLiteral("0"));
        QCOMPARE(fields[field::time_limit], QStringLiteral("600"));
        QCOMPARE(fields[field::shape], QStringLiteral("Quad"));
        QCOMPARE(fields[field::board], QStringLiteral("4"));
        QCOMPARE(fields[field::minimum_rank], QStringLiteral("1400"));
        QCOMPARE(fields[field::players], QString::number(players));
        // Every seated index is checked, so an error in Name or Rating that only appears from the
        // second or third seat on still fails.
        for (int seat = 0; seat < players; ++seat) {
            QCOMPARE(fields[field::Name(seat)], seats[seat].name);
            QCOMPARE(fields[field::Rating(seat)], QString::number(seats[seat].rating));
        }
    }

    // The text is the seek written with time 300, shape Quad, board 2, the row's minimum rank and
    // 2 players. The count column is what the reader finds when it splits that text.
    void a_seek_string_reads_by_its_positions_data()
    {
        QTest::addColumn<QString>("minimum_rank");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("field_count");
        QTest::newRow("as the dialog fills it") << "1600" << "300,Quad,2,1600,2" << 5;
        QTest::newRow("an empty minimum rank") << "" << "300,Quad,2,,2" << 5;
        // Sent as typed: the reader sees a field too many.
        QTest::newRow("a comma typed in the minimum rank") << "16,00" << "300,Quad,2,16,00,2" << 6;
    }
    void a_seek_string_reads_by_its_positions()
    {
        namespace field = protocol::seek;
        QFETCH(QString, minimum_rank);
        QFETCH(int, field_count);
        const QString text = protocol::Encode_seek(300, QStringLiteral("Quad"), 2, minimum_rank, 2);
        QTEST(text, "text");
        const QStringList fields = protocol::Fields(text);
        QCOMPARE(fields.size(), field_count);
        // A comma inside the rank shifts every later field by one, so the named positions no
        // longer hold their values. That row checks only the text and the count.
        if (field_count != field::field_count)
            return;
        QCOMPARE(fields[field::time_limit], QStringLiteral("300"));
        QCOMPARE(fields[field::shape], QStringLiteral("Quad"));
        QCOMPARE(fields[field::board], QStringLiteral("2"));
        // An empty rank still takes its own position as an empty field, so the players field stays
        // at its place.
        QCOMPARE(fields[field::minimum_rank], minimum_rank);
        QCOMPARE(fields[field::players], QStringLiteral("2"));
    }
};

QTEST_APPLESS_MAIN(GameDescriptionTest)
#include "tst_game_description.moc"
