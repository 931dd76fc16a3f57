// Who sits in which game and who watches which: the one place that edits the links
// between sessions and games, always both sides at once.
// Assumption: a session sits in at most one game and watches at most one, never the
// one it sits in; a seat's session key and that session's game id name each other,
// and so do a game's observers and their sessions' watched game.
#pragma once

#include <map>
#include <memory>

#include "game.h"

class Session;

class Seating {
public:
    using Sessions = std::map<int, Session*>;
    using Games = std::map<int, std::unique_ptr<Game>>;

    // Both maps are the server's, by key and by id; games are added there, and
    // leave through Drop.
    Seating(const Sessions& sessions, Games& games) : sessions_(sessions), games_(games) {}

    Session* Session_by_key(int key) const;
    Game* Find_game(int id) const;

    struct Place {
        Game* game = nullptr;  // null: the session sits in no game
        int seat = -1;
    };
    Place Seat_of(const Session& session) const;

    // Puts a session that sits nowhere into a free seat; a player's board shows one
    // game, so its watching of any game ends.
    void Seat(Game& game, int seat, Session& session);
    // Frees a seat of a sought game, for someone else to take.
    void Unseat(Game& game, int seat);
    // The player of a game begun leaves it: the seat keeps its account and name for
    // the record and the verdict, is marked departed, and belongs to no session.
    void Depart(Game& game, int seat);

    // Makes the session watch the game, ending its watching of any other.
    void Watch(Game& game, Session& session);
    // Ends its watching; what is still to come of the game's replay is dropped.
    void Stop_watching(Session& session);

    // Lets every player and observer of the game go and forgets the game.
    void Drop(int game_id);

private:
    const Sessions& sessions_;
    Games& games_;
};
