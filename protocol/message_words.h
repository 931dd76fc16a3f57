// Every command word either side sends, with what kind of message it is in each
// direction. A message is "<word>::<arguments>" (protocol/message.h); the word is
// named here once, and both sides build and recognise messages from this table.
#pragma once

#include <QLatin1String>
#include <QString>

namespace protocol {

enum class Word {
    // Sent by the client only.
    login,
    register_account,  // travels as "register"
    logout,
    client_error,
    seek_game,
    accept_game,
    active_game_observe,
    player_score,
    chat_to_players,
    chat_to_observers,
    chat_to_all,
    // Sent by both sides.
    verify_alive,
    players,
    sought_games,
    active_games,
    player_move,
    game_aborted,
    clock_expired,
    player_stats,
    // Sent by the server only.
    message,
    killed_inactivity,
    login_response,
    register_response,
    players_begin,
    sought_games_begin,
    active_games_begin,
    player_add,
    player_remove,
    sought_game_add,
    sought_game_remove,
    active_game_add,
    active_game_remove,
    accept_game_response,
    game_begin,
    game_begin_observe,
    game_over,
    chat_message,
};

// What a message is in one direction.
enum class Word_kind {
    Not_sent,    // this side never sends the word
    Request,     // asks the other side for something (or, a move, to do it)
    Answer,      // answers a request of the other side
    Report,      // tells the other side something about this side's own game
    Lobby_push,  // the server's change to one row of a lobby list, sent unasked
    Notice,      // the server's news, sent unasked: texts, game events, relays
};

struct Word_entry {
    Word word;
    const char* text;
    Word_kind from_client;
    Word_kind from_server;
};

// The table, one entry per word, in the order of `Word`.
extern const Word_entry message_words[];
extern const int message_word_count;

QLatin1String Text(Word word);
Word_kind Sent_by_client(Word word);
Word_kind Sent_by_server(Word word);

// "<word>::<arguments>"; with no arguments, "<word>::", which is also the start of
// every message of that word.
QString Message_text(Word word, const QString& arguments = QString());

// Whether a received text is a lobby push: the client applies these rows as they
// come, ahead of whatever else is waiting.
bool Is_lobby_push(Word word);
bool Is_lobby_push(const QString& message);

}  // namespace protocol
