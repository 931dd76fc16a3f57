// The lobby's texts: a game text (the sought and active games lists, "sought_game_add",
// "active_game_add"), a player text (the players list, "player_add"), and the list
// bodies that carry them, entries "<number>=<text>" joined by ":".
//
// Assumption to keep in mind: clients read these texts by field position (a game
// text's players follow the fixed fields in threes, in seat order, and only those
// seated are listed), so the positions below are the format.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "protocol/message.h"

namespace protocol {

// Fields of a game text.
namespace game_text {

constexpr int time_limit = 0;  // seconds
constexpr int shape = 1;
constexpr int board = 2;  // the board's position in the boards file, from 0
constexpr int minimum_rank = 3;
constexpr int players = 4;  // seats of the game, 2 or 3
constexpr int creator = 5;  // the creator's player id
// The first seated player's id, name and rating follow the fixed fields; each
// further player's come three fields later.
constexpr int fixed_fields = 6;
constexpr int fields_per_player = 3;
constexpr int most_players = 3;

constexpr int Player_id(int player) { return fixed_fields + fields_per_player * player; }
constexpr int Player_name(int player) { return Player_id(player) + 1; }
constexpr int Player_rating(int player) { return Player_id(player) + 2; }
// Fields of a text listing `seated` players.
constexpr int Field_count(int seated) { return fixed_fields + fields_per_player * seated; }

}  // namespace game_text

// Fields of a player text.
namespace player_text {

constexpr int key = 0;  // the session's number, the key of its row
constexpr int id = 1;   // the player id
// The cells from here on: name, rating, availability.
constexpr int first_cell = 2;

}  // namespace player_text

struct Lobby_player {
    int id = 0;
    QString name;
    int rating = 0;
};

struct Lobby_game {
    int time_limit = 0;
    QString shape;
    int board_index = 0;
    int minimum_rank = 0;
    int players = 0;
    int creator_id = 0;
    QList<Lobby_player> seated;  // in seat order, free seats left out
};

QString Encode_game_text(const Lobby_game& game);
QString Encode_player_text(int key, int id, const QString& name, int rating, bool available);

// One entry of a list body, also the argument of an add push: "<number>=<text>".
QString List_entry(int number, const QString& text);
// The body of a list of entries.
QString List_body(const QStringList& entries);

// The entries of a list body; an empty body holds none. Each is taken apart with
// Split_entry (protocol/message.h).
QStringList List_entries(const QString& body);

}  // namespace protocol
