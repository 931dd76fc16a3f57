// Splitting messages into command, argument text and fields.
#include "protocol/message.h"

namespace protocol {

Message Split_message(const QString& text)
{
    // Found, not split: a text of many separators costs one pass over it and
    // nothing more.
    static const QString separator = QStringLiteral("::");
    Message message;
    // With no "::" at all, the message stays invalid and every part is empty.
    const qsizetype first = text.indexOf(separator);
    if (first < 0)
        return message;
    const qsizetype start = first + separator.size();
    const qsizetype second = text.indexOf(separator, start);
    message.valid = true;
    message.command = text.left(first);
    // Without a second "::", mid with -1 runs to the end; with one, it stops before it: "a::b::c"
    // gives command "a", arguments "b" and dropped_text true.
    message.arguments = text.mid(start, second < 0 ? -1 : second - start);
    message.dropped_text = second >= 0;
    return message;
}

QStringList Fields(const QString& arguments)
{
    return arguments.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QStringList Fields(const QString& arguments, int most)
{
    QStringList fields;
    qsizetype start = 0;
    // Stops after most - 1 fields so the last one keeps the rest: with most 3, "1,2,3,4" gives
    // "1", "2" and "3,4"; a most of 1 or less returns the whole text as one field.
    while (fields.size() < most - 1) {
        const qsizetype comma = arguments.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            break;
        fields << arguments.mid(start, comma - start);
        start = comma + 1;
    }
    fields << arguments.mid(start);
    return fields;
}

QString First_field(const QString& arguments)
{
    // With no comma, indexOf gives -1, and left(-1) returns the whole text.
    return arguments.left(arguments.indexOf(QLatin1Char(',')));
}

Entry Split_entry(const QString& entry)
{
    Entry split;
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    // With no "=", equals is -1, and left(-1) makes the whole entry the number.
    split.number = entry.left(equals);
    if (equals < 0)
        return split;
    const qsizetype next_equals = entry.indexOf(QLatin1Char('='), equals + 1);
    split.valid = true;
    // Stops at a second "=": "5=a=b" gives number "5" and text "a".
    split.text = entry.mid(equals + 1, next_equals < 0 ? -1 : next_equals - equals - 1);
    return split;
}

}  // namespace protocol
