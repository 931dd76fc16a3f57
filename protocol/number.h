// Decimal numbers in message fields, read once for both sides: an optional sign and
// ASCII digits, blanks around them allowed. The reader only says what the field
// holds; what a field that is no number, or a number out of range, comes to (0, a
// refusal) is the rule of the caller.
#pragma once

#include <QStringView>

namespace protocol {

// Which characters around the digits are blanks. There are two rules because a
// field is read by the rule its peers rely on: another would change what an
// accepted message means. Every number field of one message is read under one of
// them, by the kind of message:
// - every message of a client, as the server reads it: Ascii;
// - the server's lobby lists and pushes ("players", "player_add", "player_remove",
//   "sought_games", "active_games", their "_add" and "_remove") and "player_stats",
//   as the client reads them: Ascii, by Number (whatever is no int reads as 0: they
//   only fill and empty the lobby's rows and lines);
// - the server's messages that set the client's login and game ("login_response",
//   "register_response", "game_begin", "game_begin_observe", "player_move",
//   "game_over", "game_aborted"): Unicode, by client/server_number.h, which also
//   refuses a number its use cannot hold: these numbers become the client's state.
enum class Blanks {
    // Space, tab, line feed, vertical tab, form feed and carriage return; the field
    // ends at a NUL character, and nothing after it is read (QString::toInt's way).
    Ascii,
    // Every character QChar::isSpace() names (QString::trimmed()'s); a NUL is text.
    Unicode,
};

// True, with *value set, when the field is a number within [min, max]. False, with
// *value untouched, for text that is no number and for a number outside the range,
// however many digits it has.
bool Number_in_range(QStringView field, int min, int max, int* value,
                     Blanks blanks = Blanks::Ascii);

// Whether the field is a number, of any length.
bool Is_number(QStringView field, Blanks blanks = Blanks::Ascii);

// A field read as a number, as the protocol has it: text that is no number, and a
// number no int holds, reads as 0.
int Number(QStringView field);

}  // namespace protocol
