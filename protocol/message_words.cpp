// The table of message words.
#include "protocol/message_words.h"

namespace protocol {

namespace {
using K = Word_kind;
}  // namespace

// Entries must stay in the order of `Word`, because Entry_of indexes this array by the enum's
// value. An entry out of place makes Text, Sent_by_client and Sent_by_server answer for a
// different word. Each entry gives the word's kind in both directions, and Not_sent marks the side
// that never sends it.
const Word_entry message_words[] = {
    {Word::login, "login", K::Request, K::Not_sent},
    {Word::register_account, "register", K::Request, K::Not_sent},
    {Word::logout, "logout", K::Request, K::Not_sent},
    {Word::client_error, "client_error", K::Report, K::Not_sent},
    {Word::seek_game, "seek_game", K::Request, K::Not_sent},
    {Word::accept_game, "accept_game", K::Request, K::Not_sent},
    {Word::active_game_observe, "active_game_observe", K::Request, K::Not_sent},
    {Word::player_score, "player_score", K::Report, K::Not_sent},
    {Word::chat_to_players, "chat_to_players", K::Request, K::Not_sent},
    {Word::chat_to_observers, "chat_to_observers", K::Request, K::Not_sent},
    {Word::chat_to_all, "chat_to_all", K::Request, K::Not_sent},
    // The server probes; the client's "verify_alive::1" answers.
    {Word::verify_alive, "verify_alive", K::Answer, K::Request},
    {Word::players, "players", K::Request, K::Answer},
    {Word::sought_games, "sought_games", K::Request, K::Answer},
    {Word::active_games, "active_games", K::Request, K::Answer},
    // The client's own move; the server relays the moves of a game to the others in it.
    {Word::player_move, "player_move", K::Request, K::Notice},
    // The client reports its game's abort or clock; the server tells everyone in the game.
    {Word::game_aborted, "game_aborted", K::Report, K::Notice},
    {Word::clock_expired, "clock_expired", K::Report, K::Notice},
    {Word::player_stats, "player_stats", K::Request, K::Answer},
    {Word::message, "message", K::Not_sent, K::Notice},
    {Word::killed_inactivity, "killed_inactivity", K::Not_sent, K::Notice},
    {Word::login_response, "login_response", K::Not_sent, K::Answer},
    {Word::register_response, "register_response", K::Not_sent, K::Answer},
    {Word::players_begin, "players_begin", K::Not_sent, K::Answer},
    {Word::sought_games_begin, "sought_games_begin", K::Not_sent, K::Answer},
    {Word::active_games_begin, "active_games_begin", K::Not_sent, K::Answer},
    {Word::player_add, "player_add", K::Not_sent, K::Lobby_push},
    {Word::player_remove, "player_remove", K::Not_sent, K::Lobby_push},
    {Word::sought_game_add, "sought_game_add", K::Not_sent, K::Lobby_push},
    {Word::sought_game_remove, "sought_game_remove", K::Not_sent, K::Lobby_push},
    {Word::active_game_add, "active_game_add", K::Not_sent, K::Lobby_push},
    {Word::active_game_remove, "active_game_remove", K::Not_sent, K::Lobby_push},
    {Word::accept_game_response, "accept_game_response", K::Not_sent, K::Answer},
    {Word::game_begin, "game_begin", K::Not_sent, K::Notice},
    {Word::game_begin_observe, "game_begin_observe", K::Not_sent, K::Answer},
    {Word::game_over, "game_over", K::Not_sent, K::Notice},
    {Word::chat_message, "chat_message", K::Not_sent, K::Notice},
};

// Derived from the array, so it follows added or removed entries. Nothing here checks it against
// the number of `Word` values.
const int message_word_count = int(sizeof message_words / sizeof message_words[0]);

namespace {

const Word_entry& Entry_of(Word word)
{
    // A direct index, with no search: this relies on the table's order and on `word` being one of
    // the enum's values.
    return message_words[int(word)];
}

}  // namespace

QLatin1String Text(Word word)
{
    return QLatin1String(Entry_of(word).text);
}

Word_kind Sent_by_client(Word word)
{
    return Entry_of(word).from_client;
}

Word_kind Sent_by_server(Word word)
{
    return Entry_of(word).from_server;
}

QString Message_text(Word word, const QString& arguments)
{
    // With the default empty arguments this gives, for example, "players::".
    return Text(word) + QLatin1String("::") + arguments;
}

bool Is_lobby_push(Word word)
{
    // True only for the six add and remove words of the players, sought games and active games
    // lists.
    return Sent_by_server(word) == Word_kind::Lobby_push;
}

bool Is_lobby_push(const QString& message)
{
    // The word ends at the first "::", and no word holds a ':': the text is a push
    // exactly when it starts with a push's word and "::".
    for (const Word_entry& entry : message_words) {
        // Only the server's push words are compared; every other entry is skipped.
        if (entry.from_server != Word_kind::Lobby_push)
            continue;
        const QLatin1String word(entry.text);
        // The "::" must follow the word at once, so a longer word that starts with a push word
        // does not match, and neither does a push word without its separator. For example,
        // "player_added::x" is no push, because "ed" follows "player_add".
        if (message.startsWith(word) && QStringView(message).mid(word.size()).startsWith(QLatin1String("::")))
            return true;
    }
    return false;
}

}  // namespace protocol
