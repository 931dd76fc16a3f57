// The shape words, by the tiles' number of sides.
#include "protocol/constants.h"

namespace protocol {

QString Shape_word(int sides)
{
    switch (sides) {
    case 6: return QStringLiteral("Hex");
    case 4: return QStringLiteral("Quad");
    case 3: return QStringLiteral("Tri");
    default: return QString();
    }
}

}  // namespace protocol
