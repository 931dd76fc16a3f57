// The frame codec and the message splitting that the client and the server share.
#include <QtTest>

#include <QBuffer>
#include <QtEndian>

#include "protocol/frame.h"
#include "protocol/message.h"
#include "protocol/number.h"
#include "tests/protocol/frame_bytes.h"

using frame_bytes::Count_field;
using frame_bytes::Length_field;

namespace {

// Feeds `bytes` to a reader in pieces of `piece` bytes and collects the messages.
QStringList Read_in_pieces(const QByteArray& bytes, int piece, protocol::Frame_result* last)
{
    // One buffer serves as both ends: each piece is appended at its end, and reading resumes where
    // the reader last stopped, so a frame cut across pieces is read whole once its last byte has
    // arrived.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Read_frame's own state between calls, kept here so that what it learned from a partly
    // arrived frame carries over to the next piece.
    qint64 pending = 0;
    qint64 read_position = 0;
    QStringList messages;
    *last = protocol::Frame_result::Incomplete;
    for (int offset = 0; offset < bytes.size(); offset += piece) {
        buffer.seek(buffer.size());
        buffer.write(bytes.mid(offset, piece));
        buffer.seek(read_position);
        QString message;
        // Drains every complete frame now in the buffer, so two frames that arrive in one piece
        // both come out here.
        while ((*last = protocol::Read_frame(&buffer, &pending, &message))
               == protocol::Frame_result::Complete)
            messages.append(message);
        // The next piece is written at the end, which moves the position, so the place to resume
        // reading is kept apart.
        read_position = buffer.pos();
        // After Broken nothing more is fed, and the messages read before it are still returned.
        if (*last == protocol::Frame_result::Broken)
            break;
    }
    return messages;
}

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT

private slots:
    // The 9 characters are 18 bytes of UTF-16 behind a 4-byte byte count (0x12 = 18) and an 8-byte
    // length that covers count and string (0x16 = 22): 8 + 22 = 30.
    void players_request_is_thirty_bytes()
    {
        const QByteArray frame = protocol::Encode_frame(QStringLiteral("players::"));
        QCOMPARE(frame.size(), 30);
        QCOMPARE(frame.left(12).toHex(), QByteArray("000000000000001600000012"));
        QCOMPARE(frame.mid(12, 4).toHex(), QByteArray("0070006c"));
        QCOMPARE(frame.right(4).toHex(), QByteArray("003a003a"));
    }

    void frames_survive_any_split_data()
    {
        QTest::addColumn<int>("piece");
        // Larger than the whole input, so all three frames arrive in one write.
        QTest::newRow("whole") << 1000000;
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("after 5 bytes") << 5;
        // 8 cuts exactly between the length field and the rest, while 5 and 7 cut through the
        // fields themselves.
        QTest::newRow("after the length") << 8;
        QTest::newRow("odd pieces") << 7;
    }

    void frames_survive_any_split()
    {
        QFETCH(int, piece);
        // The empty message and the characters outside Latin-1 must come back as they were sent.
        const QStringList sent = {QStringLiteral("players::"), QString(),
                                  QStringLiteral("chat_message::ann: h\u00e9llo, \u4e16\u754c")};
        QByteArray bytes;
        for (const QString& message : sent)
            bytes += protocol::Encode_frame(message);
        protocol::Frame_result last;
        QCOMPARE(Read_in_pieces(bytes, piece, &last), sent);
        // Every frame was consumed, so the reader ends waiting for a next one rather than with an
        // error.
        QCOMPARE(last, protocol::Frame_result::Incomplete);
    }

    void a_large_frame_arrives_in_many_pieces()
    {
        const QString big(512 * 1024, QLatin1Char('x'));  // 1 MiB of UTF-16
        protocol::Frame_result last;
        const QStringList messages =
            Read_in_pieces(protocol::Encode_frame(big), 4096, &last);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0], big);
    }

    void broken_frames_are_refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row breaks one rule: a length too short for the 4-byte count (3, -1), one past
        // max_frame_length, a byte count odd for UTF-16 (3), or a count larger than the length
        // leaves for it (6 > 8 - 4).
        QTest::newRow("length 2^62") << Length_field(qint64(1) << 62);
        QTest::newRow("length -1") << Length_field(-1);
        QTest::newRow("length 3") << Length_field(3) + QByteArray(3, '\0');
        QTest::newRow("length above the bound")
            << Length_field(protocol::max_frame_length + 1);
        QTest::newRow("odd byte count") << Length_field(7) + Count_field(3) + QByteArray(3, 'a');
        QTest::newRow("byte count beyond the frame")
            << Length_field(8) + Count_field(6) + QByteArray(4, 'a');
    }

    void broken_frames_are_refused()
    {
        QFETCH(QByteArray, bytes);
        protocol::Frame_result last;
        // Given in one piece, each must be reported Broken with no message taken from it.
        QVERIFY(Read_in_pieces(bytes, 1000, &last).isEmpty());
        QCOMPARE(last, protocol::Frame_result::Broken);
    }

    void a_null_string_is_an_empty_message()
    {
        protocol::Frame_result last;
        const QStringList messages =
            Read_in_pieces(Length_field(4) + Count_field(0xFFFFFFFFu), 100, &last);
        QCOMPARE(messages, QStringList{QString()});
    }

    void bytes_past_the_string_stay_in_their_frame()
    {
        // The length decides where the next frame starts, not the string inside.
        QByteArray bytes = Length_field(4 + 2 + 3) + Count_field(2) + QByteArray("\0a", 2)
                           + QByteArray("zzz");
        bytes += protocol::Encode_frame(QStringLiteral("next::"));
        protocol::Frame_result last;
        QCOMPARE(Read_in_pieces(bytes, 1000, &last),
                 (QStringList{QStringLiteral("a"), QStringLiteral("next::")}));
    }

    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("field_count");
        // Without "::" the text is no message at all, so the other columns are never checked.
        QTest::newRow("no separator") << "verify_alive" << false << "" << "" << 0;
        QTest::newRow("empty arguments") << "verify_alive::" << true << "verify_alive" << "" << 1;
        QTest::newRow("fields") << "accept_game::7,1" << true << "accept_game" << "7,1" << 2;
        QTest::newRow("empty fields kept") << "x::,," << true << "x" << ",," << 3;
        QTest::newRow("second separator ends the arguments")
            << "message::hello::world" << true << "message" << "hello" << 1;
    }

    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const protocol::Message message = protocol::Split_message(text);
        QCOMPARE(message.valid, valid);
        if (!valid)
            return;
        QTEST(message.command, "command");
        QTEST(message.arguments, "arguments");
        // Fields of empty arguments still gives one empty field, which is why "verify_alive::"
        // counts 1.
        QTEST(int(protocol::Fields(message.arguments).size()), "field_count");
    }

    void bounded_fields_keep_the_rest_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("most");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("fewer than the most") << "7,1" << 3 << QStringList{"7", "1"};
        QTest::newRow("as many as the most") << "7,1,2" << 3 << QStringList{"7", "1", "2"};
        // With a bound of 3, the split stops after two commas and the third field keeps "2,3"
        // whole.
        QTest::newRow("more: the last keeps the rest") << "7,1,2,3" << 3 << QStringList{"7", "1", "2,3"};
        QTest::newRow("empty") << "" << 2 << QStringList{""};
        QTest::newRow("one field at most") << "a,b" << 1 << QStringList{"a,b"};
    }
    void bounded_fields_keep_the_rest()
    {
        QFETCH(QString, arguments);
        QFETCH(int, most);
        QTEST(protocol::Fields(arguments, most), "fields");
        // First_field must agree with the first field of the unbounded split.
        QCOMPARE(protocol::First_field(arguments), protocol::Fields(arguments)[0]);
    }

    void numbers_that_are_not_numbers_read_as_zero()
    {
        QCOMPARE(protocol::Number(QStringLiteral("42")), 42);
        QCOMPARE(protocol::Number(QStringLiteral("-1")), -1);
        QCOMPARE(protocol::Number(QStringLiteral("x")), 0);
        // Beyond the range of int, so like a non-number it reads as 0; the -1 row shows a sign is
        // accepted.
        QCOMPARE(protocol::Number(QStringLiteral("99999999999")), 0);
    }
};

// QTEST_APPLESS_MAIN creates no application object, as these tests need no event loop.
QTEST_APPLESS_MAIN(FrameTest)
#include "tst_frame.moc"
