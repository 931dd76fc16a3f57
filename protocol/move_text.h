// The move string: how a move travels between the clients of an online game and
// the server, as "player_move::<game id>=<move text>". The move text is a word, then
// the seat, then, for a piece move only, the piece, the anchor tile within it, the
// rotation and the board tile: "pass,1,", "pass_all,0,", "resign,2,",
// "piece,0,14,0,2,37" (the piece move is the one without a comma at its end).
//
// Assumption to keep in mind: the decoder only takes the text apart. What a number
// field may hold is the reader's rule (the client takes any int, text that is no
// number as 0; the server only small non-negative numbers), and whether the numbers
// name a seat, piece or tile of a game is for the side that holds the game.
#pragma once

#include <QString>

#include "protocol/codes.h"

namespace protocol {

// A move as its text carries it. A move without a piece carries only its seat; its
// other numbers are -1.
struct Move {
    Move_kind kind = MOVE_PIECE;
    int seat = 0;
    int piece = -1;
    int tile = -1;
    int rotation = -1;
    int board_tile = -1;
};

// The whole message for a move of game `game_id`.
QString Move_message(int game_id, const Move& move);

// How far a decoding got; each value but Move names the first thing that failed.
enum class Move_reading {
    Move,            // every field the word needs was read
    No_move_text,    // the argument text holds no "="
    Unknown_word,    // the word is none of "pass", "pass_all", "resign" and "piece"
    Too_few_fields,  // the move text has fewer fields than its word needs
    Refused_number,  // the number reader refused one of the fields it needs
};

// Reads one number field: true with *value set; false refuses the move.
using Number_reader = bool (*)(const QString& field, int* value);

struct Decoded_move {
    Move_reading reading = Move_reading::No_move_text;
    // The text before the first "=", or the whole text without one; not read here:
    // each side has its own rule for which game a move may name.
    QString game_id;
    // Complete when reading is Move; from Too_few_fields on the kind is known.
    Move move;
    // With Refused_number, which of the move's numbers was refused (0 the seat, 1 the
    // piece, ...); the ones before it are read.
    int refused_number = -1;
};

// Decodes the argument text of a "player_move" ("<game id>=<move text>"). The move
// text ends at a second "=", and fields after those its word needs are not read.
Decoded_move Decode_move(const QString& arguments, Number_reader read_number);

}  // namespace protocol
