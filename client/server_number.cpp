// Range-checked numbers from the server.
#include "client/server_number.h"

#include "protocol/number.h"

#include <limits>

namespace {

// Blanks as QString::trimmed() strips them, for every number of the messages read
// here (protocol/number.h says which kinds those are).
constexpr protocol::Blanks blanks = protocol::Blanks::Unicode;

}  // namespace

bool Server_number_in_range(const QString& field, int low, int high, int* value)
{
    // Text that is no number reads as 0, which must lie in the range too.
    if (!protocol::Is_number(field, blanks))
        return protocol::Number_in_range(u"0", low, high, value);
    return protocol::Number_in_range(field, low, high, value, blanks);
}

bool Server_number(const QString& field, int* value)
{
    return Server_number_in_range(field, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max(), value);
}

QString Server_number_text(const QString& field)
{
    return protocol::Is_number(field, blanks) ? field.trimmed() : QStringLiteral("0");
}
