// The small enumerations every subsystem shares. Their numeric values travel in
// saved games and server messages, so they must never be renumbered.
#pragma once

#include "protocol/codes.h"

enum Game_state {
    GAME_NONE = 0,
    GAME_PLAYING = 1,
    GAME_REVIEWING = 2,   // a saved game opened for review
    GAME_OBSERVING = 3,
    GAME_FINISHED = 4
};

// Tile states; an owned tile carries its owner code, which is seat + 2.
enum Tile_state {
    TILE_OMITTED = -1,
    TILE_NEUTRAL = 0,
    TILE_FREE = 1,
    TILE_PLAYER_1 = 2,
    TILE_PLAYER_2 = 3,
    TILE_PLAYER_3 = 4
};

// The number of sides doubles as the shape code.
enum Tile_shape {
    SHAPE_TRI = 3,
    SHAPE_QUAD = 4,
    SHAPE_HEX = 6
};

enum Triangle_orientation {
    TRIANGLE_UP = 0,
    TRIANGLE_DOWN = 1
};

// The kind of a move and the login status are codes the server reads too: they
// are the protocol's own.
using protocol::Move_kind;
using protocol::MOVE_PIECE;
using protocol::MOVE_PASS;
using protocol::MOVE_PASS_ALL;
using protocol::MOVE_RESIGN;

enum Chat_target {
    CHAT_TO_PLAYERS = 0,
    CHAT_TO_OBSERVERS = 1,
    CHAT_TO_ALL = 2
};

using protocol::Login_status;
using protocol::LOGIN_OLD_VERSION;
using protocol::LOGIN_REFUSED;
using protocol::LOGIN_ACCEPTED;

// Seat 0..2 indexes arrays; tiles and pieces are owned by seat + 2.
inline int Owner_code_of_seat(int seat) { return seat + 2; }
