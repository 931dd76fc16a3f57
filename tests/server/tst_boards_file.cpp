// The server's reading of the boards file, which checks every "seek_game": how many
// boards there are, and each one's name and tile sides, damaged blocks included.
#include <QtTest>

#include "protocol/constants.h"
#include "server/boards_file.h"

namespace {

// The line after each name begins with the tile sides, 6 and 4 here, and lists ended by -1 follow;
// the double blank in the second name reads back as one.
const char two_boards[] =
    "BOARD_BEGIN\nHex Tiny END\n6,1000,4,0,0,1\n-1\n-1\n-1\n-1\n"
    "BOARD_BEGIN\nQuad  With Walls END\n4,1000,8,0,0,1\n-1\n3,4,-1\n-1\n7,8,9,-1\n";

}  // namespace

class BoardsFileTest : public QObject {
    Q_OBJECT

private slots:
    void blocks_give_names_and_sides_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("sides");

        QTest::newRow("two boards, id lists and a name of several words")
            << QString::fromLatin1(two_boards) << QStringList{"Hex Tiny", "Quad With Walls"}
            << QList<int>{6, 4};
        // A block that stops in its name line is dropped, while the complete blocks before it are
        // kept.
        QTest::newRow("a block cut short in its name: the boards before it stand")
            << QString::fromLatin1(two_boards) + "BOARD_BEGIN\nTri Cut" << QStringList{"Hex Tiny", "Quad With Walls"}
            << QList<int>{6, 4};
        // A block whose last list never reaches -1 still gives its name and sides.
        QTest::newRow("a block cut short in its lists is read as far as it goes")
            << QStringLiteral("BOARD_BEGIN\nTri Short END\n3,1000,5,0,0,1\n-1\n4,5")
            << QStringList{"Tri Short"} << QList<int>{3};
        QTest::newRow("a shape that is no number reads as 0")
            << QStringLiteral("BOARD_BEGIN\nOdd END\nx,1000,5,0,0,1\n-1\n-1\n-1\n-1\n")
            << QStringList{"Odd"} << QList<int>{0};
        // A repeated id does not drop the block, and reading continues into the two_boards copy
        // after it.
        QTest::newRow("a block whose list repeats an id stands, and so do those after it")
            << "BOARD_BEGIN\nTwice END\n6,1000,8,0,0,1\n-1\n-1\n0,0,-1\n-1\n" + QString::fromLatin1(two_boards)
            << QStringList{"Twice", "Hex Tiny", "Quad With Walls"} << QList<int>{6, 6, 4};
        // A list of 6000 ids is longer than any board, and reading stops there: the two_boards
        // copy after it is not read, so only the first two boards remain.
        QTest::newRow("a block whose list is longer than any board has tiles ends the file")
            << QString::fromLatin1(two_boards) + "BOARD_BEGIN\nLong END\n6,1000,8,0,0,1\n-1\n-1\n"
                   + QStringLiteral("0,").repeated(6000) + "-1\n-1\n" + QString::fromLatin1(two_boards)
            << QStringList{"Hex Tiny", "Quad With Walls"} << QList<int>{6, 4};
        // An id of 5005 names no tile of any board, yet the block is kept and reading continues
        // after it.
        QTest::newRow("a block whose list names a tile no board has stands, and so do those after it")
            << "BOARD_BEGIN\nFar END\n6,1000,8,0,0,1\n-1\n-1\n-1\n5005,-1\n" + QString::fromLatin1(two_boards)
            << QStringList{"Far", "Hex Tiny", "Quad With Walls"} << QList<int>{6, 6, 4};
        QTest::newRow("an empty file holds no board") << QString() << QStringList() << QList<int>();
    }

    void blocks_give_names_and_sides()
    {
        QFETCH(QString, text);
        QStringList names;
        QList<int> sides;
        // Only name and sides of each summary are compared, in file order, so dropped or extra
        // blocks show up as differences in either list.
        for (const Board_summary& board : Read_boards_text(text)) {
            names << board.name;
            sides << board.sides;
        }
        QTEST(names, "names");
        QTEST(sides, "sides");
    }

    void the_shipped_file_holds_one_good_board_per_block()
    {
        const QString file_name = QStringLiteral(QUORBEL_SOURCE_DIR "/boards.txt");
        QList<Board_summary> boards;
        QString error;
        QVERIFY2(Read_boards_file(file_name, &boards, &error), qPrintable(error));
        QFile file(file_name);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Counting BOARD_BEGIN in the raw text gives the number of blocks; equal sizes show that
        // the reader dropped none of them.
        const int blocks = int(QString::fromUtf8(file.readAll()).count(QStringLiteral("BOARD_BEGIN")));
        QVERIFY(blocks > 0);
        QCOMPARE(boards.size(), blocks);
        for (const Board_summary& board : boards) {
            QVERIFY2(!board.name.isEmpty(), "a board without a name");
            // Every board's sides must map to a shape word, so a board with an unknown tile shape
            // fails and is named in the message.
            QVERIFY2(!protocol::Shape_word(board.sides).isEmpty(), qPrintable(board.name));
        }
    }

    void a_missing_file_is_an_error()
    {
        QList<Board_summary> boards;
        QString error;
        // Reading a missing file must fail and set a non-empty error text rather than give an
        // empty board list.
        QVERIFY(!Read_boards_file(QStringLiteral(QUORBEL_SOURCE_DIR "/no such boards file.txt"), &boards, &error));
        QVERIFY(!error.isEmpty());
    }
};

// An app-less main suffices because only the file-reading functions run, with no event loop or
// process.
QTEST_APPLESS_MAIN(BoardsFileTest)
#include "tst_boards_file.moc"
