// A client's reports on its game and the server's notices: each report reads back as
// it was written, and a decoding names the first fault of a text in the order of its
// fields, reading no more of it than the message needs.
#include <QtTest>

#include "protocol/game_report.h"
#include "protocol/message.h"
#include "protocol/number.h"

using protocol::Report_reading;

Q_DECLARE_METATYPE(protocol::Report_reading)

namespace {

// Numbers as the server reads a report's: any int, nothing else.
bool Int_number(const QString& field, int* value)
{
    // The reader accepts the whole int range, so only text that is not a number, or a value past
    // int such as 2147483648, is refused.
    return protocol::Number_in_range(field, INT_MIN, INT_MAX, value);
}

// The argument text of a whole message.
QString Arguments(const QString& message)
{
    // When the message does not split, the decoder gets an empty argument text, which the "empty"
    // rows show reads as Refused_game_id.
    const protocol::Message split = protocol::Split_message(message);
    return split.valid ? split.arguments : QString();
}

}  // namespace

class GameReportTest : public QObject {
    Q_OBJECT

private slots:
    void the_messages_are_written_as_the_peers_read_them()
    {
        // A score report is the word, "::", then the game id and the score joined by a comma.
        QCOMPARE(protocol::Player_score_message(57, 42), QStringLiteral("player_score::57,42"));
        QCOMPARE(protocol::Game_aborted_message(57), QStringLiteral("game_aborted::57"));
        // The report sent to the server carries the game id before the name. The notice at the
        // next line carries no id, only a sentence naming the player.
        QCOMPARE(protocol::Clock_expired_report(57, QStringLiteral("Ann")), QStringLiteral("clock_expired::57,Ann"));
        QCOMPARE(protocol::Clock_expired_notice(QStringLiteral("Ann")),
                 QStringLiteral("clock_expired::The clock of Ann ran out."));
        // A name is text, never a place for arguments.
        QCOMPARE(protocol::Clock_expired_report(5, QStringLiteral("%1%2")), QStringLiteral("clock_expired::5,%1%2"));
    }

    void a_report_reads_back_as_written_data()
    {
        QTest::addColumn<int>("game_id");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("name");
        QTest::newRow("small") << 1 << 0 << "Ann";
        // 2147483647 is INT_MAX, so a game id at the top of the int range must read back
        // unchanged.
        QTest::newRow("large") << 2147483647 << 10000000 << "Bob";
        // The name is neither cut at its commas nor trimmed of its blanks: everything after the
        // game id's comma reads back as the name.
        QTest::newRow("a name with commas and blanks") << 58 << 37 << " Cyd, the third ,";
        QTest::newRow("an empty name") << 59 << 1 << "";
    }

    void a_report_reads_back_as_written()
    {
        QFETCH(int, game_id);
        QFETCH(int, score);
        QFETCH(QString, name);

        // Each report makes the full trip through its writer, Arguments and its decoder, so any
        // disagreement between writing and reading fails here.
        const protocol::Decoded_report scored =
            protocol::Decode_player_score(Arguments(protocol::Player_score_message(game_id, score)), Int_number);
        QCOMPARE(scored.reading, Report_reading::Report);
        QCOMPARE(scored.game_id, game_id);
        QCOMPARE(scored.score, score);

        const protocol::Decoded_report aborted =
            protocol::Decode_game_aborted(Arguments(protocol::Game_aborted_message(game_id)), Int_number);
        QCOMPARE(aborted.reading, Report_reading::Report);
        QCOMPARE(aborted.game_id, game_id);

        const protocol::Decoded_report expired =
            protocol::Decode_clock_expired(Arguments(protocol::Clock_expired_report(game_id, name)), Int_number);
        QCOMPARE(expired.reading, Report_reading::Report);
        QCOMPARE(expired.game_id, game_id);
        QCOMPARE(expired.name, name);
    }

    // Fields that a row expects but the decoding never reached keep 0 and the empty name. A later
    // fault still keeps the game id already read, as in "57" giving Too_few_fields with id 57.
    void a_decoding_names_its_first_fault_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<Report_reading>("reading");
        QTest::addColumn<int>("game_id");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("name");
        const QString score = QStringLiteral("player_score");
        const QString abort = QStringLiteral("game_aborted");
        const QString clock = QStringLiteral("clock_expired");

        QTest::newRow("score: empty") << score << "" << Report_reading::Refused_game_id << 0 << 0 << "";
        QTest::newRow("score: no game id") << score << "x,5" << Report_reading::Refused_game_id << 0 << 0 << "";
        // The id fails before the missing score is noticed, so the reading is Refused_game_id and
        // not Too_few_fields.
        QTest::newRow("score: a game id no int holds, and no score")
            << score << "2147483648" << Report_reading::Refused_game_id << 0 << 0 << "";
        QTest::newRow("score: no score field") << score << "57" << Report_reading::Too_few_fields << 57 << 0 << "";
        // "57," has a second field that is empty: it counts as a refused score, not as too few
        // fields.
        QTest::newRow("score: an empty score") << score << "57," << Report_reading::Refused_score << 57 << 0 << "";
        QTest::newRow("score: no number") << score << "57,ten" << Report_reading::Refused_score << 57 << 0 << "";
        QTest::newRow("score: no int holds it")
            << score << "57,99999999999" << Report_reading::Refused_score << 57 << 0 << "";
        QTest::newRow("score: a negative score is a number")
            << score << "57,-3" << Report_reading::Report << 57 << -3 << "";
        // Blanks around each number are accepted by the int reader, so " 57 " reads as 57.
        QTest::newRow("score: blanks around the numbers")
            << score << " 57 , 12 " << Report_reading::Report << 57 << 12 << "";
        // Only the first two fields are read, so anything after the score never makes the report
        // fail.
        QTest::newRow("score: fields after it are not read")
            << score << "57,12,junk,more" << Report_reading::Report << 57 << 12 << "";

        QTest::newRow("abort: empty") << abort << "" << Report_reading::Refused_game_id << 0 << 0 << "";
        QTest::newRow("abort: no number") << abort << "abc" << Report_reading::Refused_game_id << 0 << 0 << "";
        // The game id is read from the first field only, so the 57 after an empty first field is
        // never used.
        QTest::newRow("abort: an empty first field")
            << abort << ",57" << Report_reading::Refused_game_id << 0 << 0 << "";
        QTest::newRow("abort: the game id") << abort << "57" << Report_reading::Report << 57 << 0 << "";
        QTest::newRow("abort: fields after the game id are not read")
            << abort << "57,x" << Report_reading::Report << 57 << 0 << "";

        QTest::newRow("clock: empty") << clock << "" << Report_reading::Refused_game_id << 0 << 0 << "";
        // Fields are read by position: with the name first, "Ann" is taken as the game id and
        // refused.
        QTest::newRow("clock: no game id") << clock << "Ann,57" << Report_reading::Refused_game_id << 0 << 0 << "";
        QTest::newRow("clock: no name field") << clock << "57" << Report_reading::Too_few_fields << 57 << 0 << "";
        // An empty name is still a report, unlike an empty score, because the name is not read as
        // a number.
        QTest::newRow("clock: an empty name") << clock << "57," << Report_reading::Report << 57 << 0 << "";
        QTest::newRow("clock: the name") << clock << "57,Ann" << Report_reading::Report << 57 << 0 << "Ann";
    }

    void a_decoding_names_its_first_fault()
    {
        QFETCH(QString, command);
        QFETCH(QString, arguments);
        // The three decoders share one function type, which the conditional needs. Any command
        // other than player_score or game_aborted goes to Decode_clock_expired.
        const auto decode = command == QLatin1String("player_score")   ? protocol::Decode_player_score
                            : command == QLatin1String("game_aborted") ? protocol::Decode_game_aborted
                                                                       : protocol::Decode_clock_expired;
        const protocol::Decoded_report decoded = decode(arguments, Int_number);
        QTEST(decoded.reading, "reading");
        QTEST(decoded.game_id, "game_id");
        QTEST(decoded.score, "score");
        QTEST(decoded.name, "name");
    }

    void each_number_is_read_by_the_readers_rule()
    {
        // A reader that takes only small numbers refuses what the server's takes.
        const protocol::Number_reader small = [](const QString& field, int* value) {
            return protocol::Number_in_range(field, 0, 100, value);
        };
        // The game id 57 passes, but the score 101 is past the bound.
        QCOMPARE(protocol::Decode_player_score(QStringLiteral("57,101"), small).reading, Report_reading::Refused_score);
        // The id 101 is refused first, so the score 5 is never considered.
        QCOMPARE(protocol::Decode_player_score(QStringLiteral("101,5"), small).reading, Report_reading::Refused_game_id);
        QCOMPARE(protocol::Decode_game_aborted(QStringLiteral("-1"), small).reading, Report_reading::Refused_game_id);
        // The number reader sees only the game id; the name is taken as text, so Ann passes.
        QCOMPARE(protocol::Decode_clock_expired(QStringLiteral("57,Ann"), small).reading, Report_reading::Report);
    }
};

QTEST_APPLESS_MAIN(GameReportTest)
#include "tst_game_report.moc"
