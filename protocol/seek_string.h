// The seek string: the argument text of "seek_game", five fields joined by ",": the
// time limit in seconds, the shape word, the board number, the minimum rank and the
// number of players. A local game keeps it as its description.
// Assumption: the minimum rank travels as the player typed it, so a comma typed in
// it adds a field, and a reader that counts the fields sees it.
#pragma once

#include <QString>

namespace protocol {

namespace seek {

constexpr int time_limit = 0;
constexpr int shape = 1;
constexpr int board = 2;
constexpr int minimum_rank = 3;
constexpr int players = 4;
constexpr int field_count = 5;

}  // namespace seek

QString Encode_seek(int time_limit, const QString& shape, int board, const QString& minimum_rank,
                    int players);

}  // namespace protocol
