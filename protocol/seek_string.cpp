// Writing the seek string.
#include "protocol/seek_string.h"

#include <QStringList>

namespace protocol {

// Joins the five fields in the index order of protocol::seek, so a reader can split on commas and
// index the result.
QString Encode_seek(int time_limit, const QString& shape, int board, const QString& minimum_rank,
                    int players)
{
    // For example, 300, "square", 2, "5k", 4 gives "300,square,2,5k,4"; numbers are written in
    // plain decimal.
    return QStringList{QString::number(time_limit), shape, QString::number(board), minimum_rank,
                       QString::number(players)}
        .join(QLatin1Char(','));
}

}  // namespace protocol
