// Writing and reading a client's reports on its game and the server's notices.
#include "protocol/game_report.h"

#include <QStringList>

#include "protocol/message.h"
#include "protocol/message_words.h"

namespace protocol {

QString Player_score_message(int game_id, int score)
{
    return Message_text(Word::player_score, QStringLiteral("%1,%2").arg(game_id).arg(score));
}

QString Game_aborted_message(int game_id)
{
    return Message_text(Word::game_aborted, QString::number(game_id));
}

QString Clock_expired_report(int game_id, const QString& name)
{
    return Message_text(Word::clock_expired, QString::number(game_id) + QLatin1Char(',') + name);
}

QString Clock_expired_notice(const QString& name)
{
    return Message_text(Word::clock_expired, QStringLiteral("The clock of ") + name + QStringLiteral(" ran out."));
}

namespace {

// The game id every report opens with, and whether `fields` (the argument text's,
// split no further than the report reads) reach to the `needed`th.
Decoded_report Decode_game_id(const QStringList& fields, int needed, Number_reader read_number)
{
    Decoded_report decoded;
    if (read_number(fields[0], &decoded.game_id))
        decoded.reading = fields.size() < needed ? Report_reading::Too_few_fields : Report_reading::Report;
    return decoded;
}

}  // namespace

Decoded_report Decode_player_score(const QString& arguments, Number_reader read_number)
{
    // One field more than the report reads holds whatever follows, unsplit.
    const QStringList fields = Fields(arguments, 3);
    Decoded_report decoded = Decode_game_id(fields, 2, read_number);
    if (decoded.reading == Report_reading::Report && !read_number(fields[1], &decoded.score))
        decoded.reading = Report_reading::Refused_score;
    return decoded;
}

Decoded_report Decode_game_aborted(const QString& arguments, Number_reader read_number)
{
    return Decode_game_id({First_field(arguments)}, 1, read_number);
}

Decoded_report Decode_clock_expired(const QString& arguments, Number_reader read_number)
{
    const QStringList fields = Fields(arguments, 2);
    Decoded_report decoded = Decode_game_id(fields, 2, read_number);
    if (decoded.reading == Report_reading::Report)
        decoded.name = fields[1];
    return decoded;
}

}  // namespace protocol
