// The game description: the comma-separated text with which the server begins a
// game ("game_begin", "game_begin_observe"): the game id, the seat to move first,
// the time limit per player in seconds, the shape word, the board's position in the
// boards file (from 0), the minimum rank and the number of players p, then a name
// and a rating per seat, 7 + 2p fields in all.
//
// Assumption to keep in mind: the description is read by field position, so the
// positions below are the format; a reader checks the count before it reads a field.
#pragma once

#include <QList>
#include <QString>

namespace protocol {

namespace description {

constexpr int game_id = 0;
constexpr int first_seat = 1;
constexpr int time_limit = 2;
constexpr int shape = 3;
constexpr int board = 4;
constexpr int minimum_rank = 5;
constexpr int players = 6;
// Fields before the per-seat name and rating pairs.
constexpr int fixed_fields = 7;

constexpr int Name(int seat) { return fixed_fields + 2 * seat; }
constexpr int Rating(int seat) { return fixed_fields + 2 * seat + 1; }
// Fields of a description of `player_count` players; further fields are not read.
constexpr int Field_count(int player_count) { return fixed_fields + 2 * player_count; }

}  // namespace description

struct Description_seat {
    QString name;
    int rating = 0;
};

struct Game_description {
    int game_id = 0;
    int first_seat = 0;
    int time_limit = 0;
    QString shape;
    int board_index = 0;
    int minimum_rank = 0;
    int players = 0;
    QList<Description_seat> seats;  // one per seat, in seat order
};

QString Encode_description(const Game_description& game);

}  // namespace protocol
