// The lobby: the players list and the sought and active games lists, each after
// its "_begin" message, and every push that keeps the logged-in clients' tables up
// to date: rows announced as they come and withdrawn as they go.
#include "server.h"

#include "protocol/frame.h"
#include "protocol/lobby_text.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "session.h"

QString Server::Player_text(const Session* session) const
{
    const bool available = session->game_id() == 0;
    return protocol::Encode_player_text(session->key(), session->account_id, session->name, session->rating,
                                        available);
}

void Server::Handle_players(Session* session, const protocol::Message& message)
{
    if (!Within_list_budget(session, message, int(sessions_by_account_.size())))
        return;
    QStringList entries;
    for (const auto& entry : sessions_) {
        const Session* other = entry.second;
        if (other->logged_in())
            entries << protocol::List_entry(other->key(), Player_text(other));
    }
    session->Send(protocol::Message_text(protocol::Word::players_begin));
    session->Send(protocol::Message_text(protocol::Word::players, protocol::List_body(entries)));
}

void Server::Handle_sought_games(Session* session, const protocol::Message& message)
{
    Send_games_list(session, message, true);
}

void Server::Handle_active_games(Session* session, const protocol::Message& message)
{
    Send_games_list(session, message, false);
}

bool Server::Within_list_budget(Session* session, const protocol::Message& message, int entries)
{
    // Counted before the list is built: building it is what the budget spares.
    return Within_budget(session, session->budgets.lists, message,
                         "You are asking for the lobby lists too often; please wait a moment.", List_cost(entries));
}

void Server::Send_games_list(Session* session, const protocol::Message& message, bool sought)
{
    int listed = 0;
    for (const auto& entry : games_)
        listed += entry.second->Active() != sought ? 1 : 0;
    if (!Within_list_budget(session, message, listed))
        return;
    QStringList entries;
    for (const auto& entry : games_) {
        const Game& game = *entry.second;
        if (game.Active() != sought)
            entries << protocol::List_entry(game.id, game.Lobby_text());
    }
    using protocol::Word;
    session->Send(protocol::Message_text(sought ? Word::sought_games_begin : Word::active_games_begin));
    session->Send(protocol::Message_text(sought ? Word::sought_games : Word::active_games, protocol::List_body(entries)));
}

void Server::Send_to_logged_in(const QString& message, const Session* except)
{
    // Encoded once and kept once, in the outbox's push log, which every logged-in
    // session writes with its own frames; a lobby push may wait a moment, so that
    // the pushes of games starting or ending together share a write.
    outbox_.Push(protocol::Encode_frame(message), except ? except->key() : 0);
    if (requester_ && requester_ != except && requester_->logged_in())
        requester_->Write_with_this_pass();
}

void Server::Announce_player(Session* session)
{
    Send_to_logged_in(protocol::Message_text(protocol::Word::player_add, Player_text(session)), session);
}

void Server::Withdraw_player(Session* session)
{
    Send_to_logged_in(protocol::Message_text(protocol::Word::player_remove, QString::number(session->key())), session);
}

void Server::Push_player_update(Session* session)
{
    // The row comes again with what changed, and a client replaces the row it lists
    // under that key. No removal goes first: a client ends its two-player game when
    // its opponent's row goes, and a row may change while its player plays.
    if (!session->logged_in())
        return;
    Send_to_logged_in(protocol::Message_text(protocol::Word::player_add, Player_text(session)));
}

void Server::Announce_sought_game(const Game& game)
{
    Send_to_logged_in(protocol::Message_text(protocol::Word::sought_game_add, protocol::List_entry(game.id, game.Lobby_text())));
}

void Server::Withdraw_sought_game(int game_id)
{
    Send_to_logged_in(protocol::Message_text(protocol::Word::sought_game_remove, QString::number(game_id)));
}

void Server::Announce_active_game(const Game& game)
{
    Send_to_logged_in(protocol::Message_text(protocol::Word::active_game_add, protocol::List_entry(game.id, game.Lobby_text())));
}

void Server::Withdraw_active_game(int game_id)
{
    Send_to_logged_in(protocol::Message_text(protocol::Word::active_game_remove, QString::number(game_id)));
}
