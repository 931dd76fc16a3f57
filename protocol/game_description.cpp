// Writing the game description.
#include "protocol/game_description.h"

#include <QStringList>

namespace protocol {

// The seat pairs come from `seats`, not from `players`, so the text has 7 + 2 × seats.size()
// fields in the order of the description positions: two seats give 11 fields.
QString Encode_description(const Game_description& game)
{
    QStringList fields{QString::number(game.game_id),     QString::number(game.first_seat),
                       QString::number(game.time_limit),  game.shape,
                       QString::number(game.board_index), QString::number(game.minimum_rank),
                       QString::number(game.players)};
    for (const Description_seat& seat : game.seats)
        fields << seat.name << QString::number(seat.rating);
    return fields.join(QLatin1Char(','));
}

}  // namespace protocol
