// Seeking a game and joining one: checks of the request, the sought list, and the
// start of a full game ("game_begin" to every player before any move).
#include "server.h"

#include <climits>

#include "protocol/constants.h"
#include "protocol/lobby_text.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "protocol/number.h"
#include "protocol/seek_string.h"
#include "session.h"

namespace {

constexpr int min_time_limit = 60;
constexpr int max_time_limit = 1800;
constexpr int max_minimum_rank = 100000;

}  // namespace

bool Server::Take_seat(Game& game, int seat, Session* session)
{
    // Read now, not at login: a game of this player may have ended since.
    const int rating = storage_.Rating(session->account_id);
    const bool rating_changed = rating != 0 && rating != session->rating;
    if (rating_changed)
        session->rating = rating;
    // The creator may seek above its own rating; the minimum is for those who join.
    if (seat > 0 && session->rating < game.minimum_rank) {
        if (rating_changed)
            Push_player_update(session);
        return false;
    }
    // One game at a time: a sought game the player sits in is left for this one.
    const Seating::Place current = seating_.Seat_of(*session);
    if (current.game) {
        Q_ASSERT(current.game->phase == Game_phase::Sought);
        qInfo("session %d: leaves the sought game %d for game %d", session->key(), current.game->id, game.id);
        Leave_sought_game(session, current.game, current.seat);
    }
    seating_.Seat(game, seat, *session);
    Push_player_update(session);  // no longer available
    return true;
}

void Server::Leave_sought_game(Session* session, Game* game, int seat)
{
    if (seat == 0) {
        // The player who sought it withdraws it; anyone seated meanwhile is told,
        // and is available again.
        const int id = game->id;
        const QList<Session*> seated = Audience(*game, true, false);
        seating_.Drop(id);
        for (Session* s : seated)
            if (s != session)
                s->Send(protocol::Message_text(protocol::Word::accept_game_response, QStringLiteral("0,The game was withdrawn.")));
        Withdraw_sought_game(id);
        for (Session* s : seated)
            if (s != session)
                Push_player_update(s);
        return;
    }
    seating_.Unseat(*game, seat);
    Withdraw_sought_game(game->id);
    Announce_sought_game(*game);
}

void Server::Handle_seek_game(Session* session, const protocol::Message& message)
{
    auto refuse = [this, session, &message](const char* reason) {
        Ignore(session, message.command, reason);
        session->Send(protocol::Message_text(protocol::Word::message,
                                             QStringLiteral("The game could not be sought: ") + QLatin1String(reason) + '.'));
    };
    // A player seeks again to change or withdraw its seek (no other request does):
    // the new seek takes it out of the sought game it sits in, its own or another's.
    const Seating::Place current = seating_.Seat_of(*session);
    if (current.game && current.game->phase != Game_phase::Sought) {
        refuse("you already play a game");
        return;
    }
    // One field more than a seek holds, to see a request with too many.
    namespace field = protocol::seek;
    const QStringList fields = protocol::Fields(message.arguments, field::field_count + 1);
    if (fields.size() != field::field_count) {
        refuse("the request needs time limit, tiling, board, minimum rank and players");
        return;
    }
    int time_limit = 0, board_index = 0, minimum_rank = 0, players = 0;
    if (!protocol::Number_in_range(fields[field::time_limit], min_time_limit, max_time_limit, &time_limit)) {
        refuse("the time limit must be 1 to 30 minutes");
        return;
    }
    if (!protocol::Number_in_range(fields[field::board], 0, int(boards_.size()) - 1, &board_index)) {
        refuse("there is no such board");
        return;
    }
    const QString shape = protocol::Shape_word(boards_[board_index].sides);
    if (shape.isEmpty() || fields[field::shape] != shape) {
        refuse("the tiling does not match the board");
        return;
    }
    // An empty minimum rank is no minimum.
    const QString minimum_rank_text = fields[field::minimum_rank].trimmed();
    if (!minimum_rank_text.isEmpty()
        && !protocol::Number_in_range(minimum_rank_text, 0, max_minimum_rank, &minimum_rank)) {
        refuse("the minimum rank must be a number");
        return;
    }
    if (!protocol::Number_in_range(fields[field::players], 2, 3, &players)) {
        refuse("a game has 2 or 3 players");
        return;
    }
    // Every seek pushes to every session; a replaced one, a remove as well.
    if (!Within_budget(session, session->budgets.seeks, message,
                       "You are seeking too often; that seek was not made. Please wait a moment."))
        return;
    auto game = std::make_unique<Game>();
    game->id = next_game_id_++;
    game->time_limit = time_limit;
    game->shape = shape;
    game->board_index = board_index;
    game->minimum_rank = minimum_rank;
    game->players = players;
    game->creator_id = session->account_id;
    game->seats.resize(players);
    Take_seat(*game, 0, session);
    qInfo("session %d: seeks game %d", session->key(), game->id);
    const int id = game->id;
    games_[id] = std::move(game);
    Announce_sought_game(*games_[id]);
}

void Server::Handle_accept_game(Session* session, const protocol::Message& message)
{
    auto refuse = [this, session, &message](const char* reason) {
        Ignore(session, message.command, reason);
        session->Send(protocol::Message_text(protocol::Word::accept_game_response, QStringLiteral("0,") + QLatin1String(reason)));
    };
    const QStringList fields = protocol::Fields(message.arguments, 3);
    int id = 0, seat = 0;
    if (fields.size() < 2 || !protocol::Number_in_range(fields[0], INT_MIN, INT_MAX, &id)
        || !protocol::Number_in_range(fields[1], INT_MIN, INT_MAX, &seat)) {
        refuse("That request names no game and seat.");
        return;
    }
    Game* game = Find_game(id);
    if (!game || game->phase != Game_phase::Sought) {
        refuse("That game is no longer waiting for players.");
        return;
    }
    if (game->Seat_of_session(session->key()) >= 0) {
        refuse("You are already in that game.");
        return;
    }
    // A sought game the player sits in is left once this one takes it (Take_seat).
    if (const Game* current = seating_.Seat_of(*session).game; current && current->phase != Game_phase::Sought) {
        refuse("You already play another game.");
        return;
    }
    if (seat < 1 || seat >= game->players) {
        refuse("That game has no such seat.");
        return;
    }
    // Seats fill in order: the lobby's game text lists its players without their
    // seats, so a third player seated before the second would show in the second
    // player's place and leave no cell through which the free seat could be joined.
    if (seat == 2 && !game->seats[1].seated)
        seat = 1;
    if (game->seats[seat].seated) {
        refuse("That seat is taken.");
        return;
    }
    if (!Take_seat(*game, seat, session)) {
        refuse("Your rating is below the game's minimum rank.");
        return;
    }
    qInfo("session %d: joins game %d in seat %d", session->key(), game->id, seat);
    // No message edits a row in place: the sought game's row goes, and comes back
    // with the new player while seats are free.
    Withdraw_sought_game(game->id);
    if (!game->Full()) {
        session->Send(protocol::Message_text(protocol::Word::accept_game_response,
                                             QStringLiteral("1,You have joined the game; it begins when every seat is taken.")));
        Announce_sought_game(*game);
        return;
    }
    session->Send(protocol::Message_text(protocol::Word::accept_game_response, QStringLiteral("1,NO_MESSAGE")));
    Begin_game(game);
}

void Server::Begin_game(Game* game)
{
    game->phase = Game_phase::Playing;
    Announce_active_game(*game);
    const QString begin = protocol::Message_text(protocol::Word::game_begin, game->Description());
    for (const Game_seat& seat : game->seats)
        if (Session* player = Session_by_key(seat.session_key)) {
            // A player's board shows its own game from now on: nothing of a game it
            // watched while it waited may follow this message.
            if (player->observed_game_id() != 0)
                qInfo("session %d: stops watching game %d as its own begins", player->key(),
                      player->observed_game_id());
            seating_.Stop_watching(*player);
            player->Send(begin);
        }
    qInfo("game %d begins with %d players", game->id, game->players);
    game->to_move = 0;
    Start_turn(game);
}
