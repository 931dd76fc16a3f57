// Values both sides of the wire must agree on: the rating a player starts with, and
// the words a game's tiling travels as in a seek and in the lobby's game texts.
// Assumption: the shape words are fixed, as the boards file's sides are; a client
// and a server with different words could not seek or list the same games.
#pragma once

#include <QString>

namespace protocol {

// A new account's rating, the rating a client shows for a seat before a game names
// it, and the seek dialog's first minimum rank, so a newcomer can join a game sought
// with the defaults.
constexpr int starting_rating = 1600;

// The word for tiles of `sides` sides (6 "Hex", 4 "Quad", 3 "Tri"); empty for any
// other number.
QString Shape_word(int sides);

}  // namespace protocol
