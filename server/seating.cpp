// The links between sessions and games: seats taken, freed and left, and watching.
#include "seating.h"

#include "session.h"

Session* Seating::Session_by_key(int key) const
{
    const auto found = sessions_.find(key);
    return found == sessions_.end() ? nullptr : found->second;
}

Game* Seating::Find_game(int id) const
{
    const auto found = games_.find(id);
    return found == games_.end() ? nullptr : found->second.get();
}

// Gives an empty Place when the session's game id finds no game, or that game has no seat with its
// key, so a stale game id counts as sitting nowhere.
Seating::Place Seating::Seat_of(const Session& session) const
{
    Game* game = Find_game(session.game_id_);
    const int seat = game ? game->Seat_of_session(session.key()) : -1;
    return seat < 0 ? Place() : Place{game, seat};
}

void Seating::Seat(Game& game, int seat, Session& session)
{
    // Callers must pass a session that sits nowhere and a seat that is free; only debug builds
    // check this.
    Q_ASSERT(session.game_id_ == 0 && !game.seats[seat].seated);
    if (const Game* watched = Find_game(session.observed_game_id_))
        qInfo("session %d: stops watching game %d to play", session.key(), watched->id);
    // Called even when nothing is watched: it clears the watched id and cancels any replay all the
    // same.
    Stop_watching(session);
    Game_seat& taken = game.seats[seat];
    taken.seated = true;
    taken.session_key = session.key();
    taken.account_id = session.account_id;
    taken.name = session.name;
    taken.rating = session.rating;
    session.game_id_ = game.id;
}

void Seating::Unseat(Game& game, int seat)
{
    // The player's game id is cleared only while it still names this game, so a player who has
    // since sat elsewhere keeps that seat.
    if (Session* player = Session_by_key(game.seats[seat].session_key); player && player->game_id_ == game.id)
        player->game_id_ = 0;
    // A default Game_seat is a free seat, open to the next Seat.
    game.seats[seat] = Game_seat();
}

void Seating::Depart(Game& game, int seat)
{
    Game_seat& left = game.seats[seat];
    if (Session* player = Session_by_key(left.session_key); player && player->game_id_ == game.id)
        player->game_id_ = 0;
    left.departed = true;
    left.session_key = 0;
}

void Seating::Watch(Game& game, Session& session)
{
    Stop_watching(session);
    session.observed_game_id_ = game.id;
    game.observers.insert(session.key());
}

void Seating::Stop_watching(Session& session)
{
    // When the watched game is gone, only the session's side is cleared.
    if (Game* watched = Find_game(session.observed_game_id_))
        watched->observers.remove(session.key());
    session.observed_game_id_ = 0;
    // Nothing more of the game it watched, not even the rest of its replay (which
    // outlives a game that has ended meanwhile).
    session.Cancel_replay();
}

void Seating::Drop(int game_id)
{
    const auto found = games_.find(game_id);
    if (found == games_.end())
        return;
    const Game& game = *found->second;
    // Both sides of every link go first: erasing the map entry destroys the owned Game, and `game`
    // dangles after it.
    for (const Game_seat& seat : game.seats)
        if (Session* player = Session_by_key(seat.session_key); player && player->game_id_ == game_id)
            player->game_id_ = 0;
    for (const int key : game.observers)
        if (Session* observer = Session_by_key(key); observer && observer->observed_game_id_ == game_id)
            observer->observed_game_id_ = 0;
    games_.erase(found);
}
