// The codes both sides of the wire read the same way: the kind of a move (the word
// a move text opens with) and the status that opens a login or registration answer.
// Assumption: the values are fixed. A status travels as its number, and the engine
// (which takes these names over unchanged) and its tests convert kinds to and from
// numbers, so neither enumeration is ever reordered or renumbered.
#pragma once

namespace protocol {

enum Move_kind {
    MOVE_PIECE,
    MOVE_PASS,
    MOVE_PASS_ALL,
    MOVE_RESIGN
};

// The first field of "login_response" and "register_response"; any other value is
// no answer a client acts on.
enum Login_status {
    LOGIN_OLD_VERSION = -1,
    LOGIN_REFUSED = 0,
    LOGIN_ACCEPTED = 1
};

}  // namespace protocol
