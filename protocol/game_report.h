// What a player's client reports about its own game, and the server's notices of it:
// "player_score::<game id>,<score>" when the client has scored a game it played,
// "game_aborted::<game id>" for an abort (the server's confirmation to everyone in
// the game is the same text), "clock_expired::<game id>,<name>" when the clock of
// the client's own seat ran out, and the server's notice of that to everyone in
// the game, "clock_expired::The clock of <name> ran out.", shown as it stands.
//
// Assumption to keep in mind: as with the move text, the decoders only take the text
// apart. What a number field may hold is the reader's rule, and whether the numbers
// name a game, or a score, that the sender may report is for the side that holds
// the game. Fields after those a message needs are not read.
#pragma once

#include <QString>

#include "protocol/move_text.h"

namespace protocol {

QString Player_score_message(int game_id, int score);
QString Game_aborted_message(int game_id);
QString Clock_expired_report(int game_id, const QString& name);
QString Clock_expired_notice(const QString& name);

// How far a decoding got; each value but Report names the first thing that failed,
// in the order of the fields.
enum class Report_reading {
    Report,           // every field the message needs was read
    Refused_game_id,  // the number reader refused the game id (or there was none)
    Too_few_fields,   // the argument text ends before a field the message needs
    Refused_score,    // the number reader refused the score
};

struct Decoded_report {
    Report_reading reading = Report_reading::Refused_game_id;
    int game_id = 0;  // read when reading is past Refused_game_id
    int score = 0;    // "player_score", when reading is Report
    // "clock_expired": the rest of the text after the game id's comma, so that a
    // name holding commas reads back whole.
    QString name;
};

// Each decodes the argument text of its message.
Decoded_report Decode_player_score(const QString& arguments, Number_reader read_number);
Decoded_report Decode_game_aborted(const QString& arguments, Number_reader read_number);
Decoded_report Decode_clock_expired(const QString& arguments, Number_reader read_number);

}  // namespace protocol
