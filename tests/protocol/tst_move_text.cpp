// The move string as both sides write and read it: every kind reads back as it was
// written, and a decoding names the first fault of a text, reading no more of it
// than the move's word needs, under each side's rule for numbers.
#include <QtTest>

#include "protocol/move_text.h"
#include "protocol/number.h"

using protocol::Move_kind;
using protocol::Move_reading;

Q_DECLARE_METATYPE(protocol::Move_reading)

namespace {

// The client's rule: any int; text that is no number reads as 0.
bool Any_number(const QString& field, int* value)
{
    *value = protocol::Number(field);
    return true;
}

// The server's rule: small numbers that are not negative, nothing else.
bool Small_number(const QString& field, int* value)
{
    return protocol::Number_in_range(field, 0, 1000000, value);
}

QList<int> Numbers(const protocol::Move& move)
{
    return {move.seat, move.piece, move.tile, move.rotation, move.board_tile};
}

}  // namespace

class MoveTextTest : public QObject {
    Q_OBJECT

private slots:
    void a_move_reads_back_as_written_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("numbers");  // seat, piece, tile, rotation, board tile
        QTest::addColumn<QString>("message");
        const QList<int> seat_only = {-1, -1, -1, -1};
        QTest::newRow("pass") << int(protocol::MOVE_PASS) << (QList<int>{1} + seat_only)
                              << "player_move::57=pass,1,";
        QTest::newRow("pass for the rest of the game")
            << int(protocol::MOVE_PASS_ALL) << (QList<int>{0} + seat_only)
            << "player_move::57=pass_all,0,";
        QTest::newRow("resign") << int(protocol::MOVE_RESIGN) << (QList<int>{2} + seat_only)
                                << "player_move::57=resign,2,";
        QTest::newRow("piece") << int(protocol::MOVE_PIECE) << QList<int>{0, 14, 0, 2, 37}
                               << "player_move::57=piece,0,14,0,2,37";
        QTest::newRow("piece, large numbers")
            << int(protocol::MOVE_PIECE) << QList<int>{2, 999999, 1000000, 5, 123456}
            << "player_move::57=piece,2,999999,1000000,5,123456";
    }
    void a_move_reads_back_as_written()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, message);
        const protocol::Move move{Move_kind(kind), numbers[0], numbers[1], numbers[2], numbers[3],
                                  numbers[4]};
        QCOMPARE(protocol::Move_message(57, move), message);

        // Each side's rule reads back every number a move carries.
        for (const protocol::Number_reader reader : {Any_number, Small_number}) {
            const protocol::Decoded_move decoded =
                protocol::Decode_move(message.section(QStringLiteral("::"), 1), reader);
            QCOMPARE(decoded.reading, Move_reading::Move);
            QCOMPARE(decoded.game_id, QStringLiteral("57"));
            QCOMPARE(int(decoded.move.kind), kind);
            QCOMPARE(Numbers(decoded.move), numbers);
        }
    }

    // A move without a piece writes only its seat, whatever else it carries.
    void a_move_without_a_piece_writes_its_seat_alone()
    {
        const protocol::Move pass{protocol::MOVE_PASS, 1, 4, 5, 6, 7};
        QCOMPARE(protocol::Move_message(-3, pass), QStringLiteral("player_move::-3=pass,1,"));
    }

    void decoding_names_the_first_fault_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("strict");  // the server's rule for numbers, else the client's
        QTest::addColumn<Move_reading>("reading");
        QTest::addColumn<QString>("game_id");
        QTest::addColumn<int>("seat");  // read only when the reading is a move
        QTest::addColumn<int>("refused");  // which number, 0 the seat; -1 when none

        const auto row = [](const char* name, const char* arguments, bool strict,
                            Move_reading reading, const char* game_id, int seat,
                            int refused = -1) {
            QTest::newRow(name) << QString::fromUtf8(arguments) << strict << reading
                                << QString::fromUtf8(game_id) << seat << refused;
        };
        row("no \"=\": the whole text is the game id", "57", false, Move_reading::No_move_text,
            "57", 0);
        row("an empty text", "", false, Move_reading::No_move_text, "", 0);
        row("an unknown word", "57=skip,1,", false, Move_reading::Unknown_word, "57", 0);
        row("words are compared with their case", "57=Pass,1,", false,
            Move_reading::Unknown_word, "57", 0);
        row("a word with a blank", "57= pass,1,", false, Move_reading::Unknown_word, "57", 0);
        row("a pass without its seat", "57=pass", false, Move_reading::Too_few_fields, "57", 0);
        row("a piece move of five fields", "57=piece,0,14,0,2", false,
            Move_reading::Too_few_fields, "57", 0);
        row("the move text ends at a second \"=\"", "57=piece,0,14,0=2,37", false,
            Move_reading::Too_few_fields, "57", 0);
        row("text after a second \"=\" is not read", "57=pass,1,=x", true, Move_reading::Move,
            "57", 1);
        row("fields after those named are not read", "57=pass,1,x,-9", true, Move_reading::Move,
            "57", 1);
        row("seven fields and more", "57=piece,1,2,3,4,5,6,7,8", true, Move_reading::Move, "57",
            1);
        row("client: a seat that is no number reads 0", "57=pass,x,", false, Move_reading::Move,
            "57", 0);
        row("server: a seat that is no number refuses", "57=pass,x,", true,
            Move_reading::Refused_number, "57", 0, 0);
        row("server: a negative board tile refuses", "57=piece,0,14,0,2,-1", true,
            Move_reading::Refused_number, "57", 0, 4);
        row("server: a number past its bound refuses", "57=piece,0,1000001,0,2,37", true,
            Move_reading::Refused_number, "57", 0, 1);
        row("the game id is not read", "x=resign,0,", true, Move_reading::Move, "x", 0);
        row("an empty game id", "=resign,2,", true, Move_reading::Move, "", 2);
    }
    void decoding_names_the_first_fault()
    {
        QFETCH(QString, arguments);
        QFETCH(bool, strict);
        QFETCH(Move_reading, reading);
        const protocol::Decoded_move decoded =
            protocol::Decode_move(arguments, strict ? Small_number : Any_number);
        QCOMPARE(decoded.reading, reading);
        QTEST(decoded.game_id, "game_id");
        QTEST(decoded.refused_number, "refused");
        if (reading == Move_reading::Move)
            QTEST(decoded.move.seat, "seat");
    }

    // The kind is known as soon as the word is: the server tells an unknown word from
    // a malformed move of a known one.
    void the_kind_is_read_before_the_fields()
    {
        const protocol::Decoded_move decoded = protocol::Decode_move(QStringLiteral("5=piece,0"), Any_number);
        QCOMPARE(decoded.reading, Move_reading::Too_few_fields);
        QCOMPARE(decoded.move.kind, protocol::MOVE_PIECE);
        QCOMPARE(protocol::Decode_move(QStringLiteral("5=resign"), Any_number).move.kind,
                 protocol::MOVE_RESIGN);
    }
};

QTEST_APPLESS_MAIN(MoveTextTest)
#include "tst_move_text.moc"
