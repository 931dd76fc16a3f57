// Range-checked numbers from the server.
#include "client/server_number.h"

#include <limits>

namespace {

// Only an optional sign and decimal digits make a number; anything else is text.
bool Is_decimal_integer(const QString& field)
{
    const QString text = field.trimmed();
    const int start =
        !text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    if (start >= text.size())
        return false;
    for (int i = start; i < text.size(); ++i)
        if (!text[i].isDigit() || text[i].unicode() > 0x7f)
            return false;
    return true;
}

}  // namespace

bool Server_number_in_range(const QString& field, int low, int high, int* value)
{
    qint64 number = 0;
    if (Is_decimal_integer(field)) {
        bool ok = false;
        number = field.trimmed().toLongLong(&ok);
        if (!ok)
            return false;  // digits beyond 64 bits
    }
    if (number < low || number > high)
        return false;
    *value = int(number);
    return true;
}

bool Server_number(const QString& field, int* value)
{
    return Server_number_in_range(field, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max(), value);
}

QString Server_number_text(const QString& field)
{
    return Is_decimal_integer(field) ? field.trimmed() : QStringLiteral("0");
}
