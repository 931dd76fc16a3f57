// Splitting messages into command, argument text and fields.
#include "protocol/message.h"

namespace protocol {

Message Split_message(const QString& text)
{
    static const QString separator = QStringLiteral("::");
    Message message;
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return message;
    message.valid = true;
    message.command = parts[0];
    message.arguments = parts[1];
    message.dropped_text = parts.size() > 2;
    return message;
}

QStringList Fields(const QString& arguments)
{
    return arguments.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

int Number(const QString& field)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok ? value : 0;
}

}  // namespace protocol
