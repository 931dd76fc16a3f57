// Play: moves relayed in turn order from the seat to move only, observers, chat,
// and what happens to a game when one of its players leaves.
#include "server.h"

#include <climits>

#include "protocol/frame.h"
#include "protocol/lobby_text.h"
#include "protocol/message.h"
#include "protocol/move_text.h"
#include "protocol/number.h"
#include "session.h"

namespace {

// The numbers of a piece move are indexes into the clients' boards and catalogues;
// no board comes near this bound.
constexpr int max_move_number = 1000000;
// A chat line is one line of the console: no one types more, and a longer one
// only fills the other players' send queues.
constexpr int max_chat_length = 1000;

// The chat text as it is passed on: without control characters and line or
// paragraph separators, so that no one can make a line that looks like another
// player's, and at most max_chat_length characters, never ending inside a pair
// of surrogates.
QString Chat_text(const QString& typed, bool* shortened)
{
    QString text;
    text.reserve(qMin<qsizetype>(typed.size(), max_chat_length));
    for (const QChar c : typed) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line
            && category != QChar::Separator_Paragraph)
            text += c;
        if (text.size() > max_chat_length)
            break;
    }
    *shortened = text.size() > max_chat_length;
    if (*shortened)
        text.truncate(text[max_chat_length].isLowSurrogate() ? max_chat_length - 1 : max_chat_length);
    return text;
}

bool Move_number(const QString& field, int* value)
{
    return protocol::Number_in_range(field, 0, max_move_number, value);
}

}  // namespace

void Server::Handle_player_move(Session* session, const protocol::Message& message)
{
    // "id=fields"; text after a second "=" is not read.
    const protocol::Decoded_move decoded = protocol::Decode_move(message.arguments, Move_number);
    int id = 0;
    if (decoded.reading == protocol::Move_reading::No_move_text
        || !protocol::Number_in_range(decoded.game_id, INT_MIN, INT_MAX, &id)) {
        Ignore(session, message.command, "no game id");
        return;
    }
    Game* game = Active_game_of(session, id);
    if (!game || game->phase != Game_phase::Playing) {
        Ignore(session, message.command, "not a game in play of this session");
        return;
    }
    if (game->Seat_of_session(session->key()) != game->to_move) {
        Ignore(session, message.command, "not this session's turn");
        return;
    }
    if (decoded.reading == protocol::Move_reading::Unknown_word) {
        Ignore(session, message.command, "unknown move");
        return;
    }
    if (decoded.reading != protocol::Move_reading::Move || decoded.move.seat != game->to_move) {
        Ignore(session, message.command, "malformed move or another seat");
        return;
    }
    if (game->moves.size() >= Game::max_moves) {
        Ignore(session, message.command, "the game has too many moves");
        return;
    }
    // Relayed as the server writes it, so that nothing a client slipped in after
    // the move's fields travels on.
    Make_move(game, decoded.move.kind, protocol::Move_message(game->id, decoded.move), session->key(),
              session->Input_age_ms());
}

QList<Session*> Server::Audience(const Game& game, bool players, bool observers) const
{
    QList<Session*> audience;
    if (players)
        for (const Game_seat& seat : game.seats)
            if (Session* player = Session_by_key(seat.session_key))
                audience << player;
    if (observers)
        for (const int key : game.observers)
            if (Session* observer = Session_by_key(key))
                audience << observer;
    return audience;
}

void Server::Relay(Game* game, const QString& message, int except_key)
{
    // The recipients are taken first: nothing of the game is read between sends.
    const QByteArray frame = protocol::Encode_frame(message);
    for (Session* session : Audience(*game, true, true))
        if (session->key() != except_key)
            session->Send_frame(frame, Session::Delivery::now);
}

void Server::Make_move(Game* game, Move_kind kind, const QString& message, int except_key, qint64 arrived_ms_ago)
{
    Charge_clock(game, arrived_ms_ago);
    const int mover = game->to_move;
    game->moves << message;
    const bool ended = game->Apply_move(kind);
    // Stored before anyone learns of the end; its verdict comes through the event loop.
    if (ended)
        Game_has_ended(game);
    const int id = game->id;
    Relay(game, message, except_key);
    // Found again after the sends rather than trusted across them.
    game = Find_game(id);
    if (game && !ended) {
        Check_after_reported_move(game, mover);
        Start_turn(game);
    }
}

void Server::Handle_observe(Session* session, const protocol::Message& message)
{
    int id = 0;
    Game* game =
        protocol::Number_in_range(protocol::First_field(message.arguments), INT_MIN, INT_MAX, &id) ? Find_game(id) : nullptr;
    if (!game || !game->Active() || game->Seat_of_session(session->key()) >= 0) {
        Ignore(session, message.command, "not an active game this session can watch");
        return;
    }
    if (!Within_budget(session, session->budgets.observing, message,
                       "You are switching games too often; please wait a moment."))
        return;
    seating_.Watch(*game, *session);
    session->Send(QStringLiteral("game_begin_observe::") + game->Description());
    for (const QString& move : game->moves)
        session->Send(move);
}

void Server::Handle_chat(Session* session, const protocol::Message& message)
{
    const int comma = message.arguments.indexOf(QLatin1Char(','));
    int id = 0;
    Game* game = protocol::Number_in_range(message.arguments.left(comma), INT_MIN, INT_MAX, &id) ? Find_game(id) : nullptr;
    const bool player = game && game->Active() && game->Seat_of_session(session->key()) >= 0;
    const bool observer = game && game->Active() && session->observed_game_id() == id;
    if (comma < 0 || !(player || observer)) {
        Ignore(session, message.command, "not the sender's game");
        return;
    }
    const bool to_players = message.command != QLatin1String("chat_to_observers");
    const bool to_observers = message.command != QLatin1String("chat_to_players");
    bool shortened = false;
    const QString text = Chat_text(message.arguments.mid(comma + 1), &shortened);
    if (!Within_budget(session, session->budgets.chat, message,
                       "You are chatting too fast; that line was not sent.", Chat_line_cost(text.size())))
        return;
    if (shortened)
        qInfo("session %d: chat line cut to %d characters", session->key(), max_chat_length);
    const QString line = QStringLiteral("chat_message::") + session->name + QStringLiteral(": ") + text;
    QList<Session*> audience = Audience(*game, to_players, to_observers);
    // The sender sees its own line as the others do: the client shows only what the
    // server sends.
    if (!audience.contains(session))
        audience << session;
    const QByteArray frame = protocol::Encode_frame(line);
    for (Session* s : audience)
        s->Send_frame(frame);
}

void Server::Leave_games(Session* session)
{
    seating_.Stop_watching(*session);
    const Seating::Place place = seating_.Seat_of(*session);
    Game* game = place.game;
    const int seat = place.seat;
    if (!game)
        return;
    if (game->phase == Game_phase::Sought) {
        if (seat == 0) {
            // The player who sought it withdraws it; anyone seated meanwhile is told.
            const int id = game->id;
            const QList<Session*> seated = Audience(*game, true, false);
            seating_.Drop(id);
            for (Session* s : seated)
                if (s != session)
                    s->Send(QStringLiteral("accept_game_response::0,The game was withdrawn."));
            Withdraw_sought_game(id);
            return;
        }
        seating_.Unseat(*game, seat);
        Withdraw_sought_game(game->id);
        Announce_sought_game(*game);
        return;
    }
    seating_.Depart(*game, seat);
    qInfo("game %d: seat %d left", game->id, seat);
    if (game->phase == Game_phase::Ended)
        return;  // its verdict is on the way
    if (game->players == 2) {
        // The leaver loses. The other player's client ends its game on the departure;
        // observers see the resignation.
        Charge_clock(game);
        game->Apply_move_to_seat(seat, protocol::MOVE_RESIGN);
        game->phase = Game_phase::Ended;
        const QString resign = protocol::Move_message(game->id, {protocol::MOVE_RESIGN, seat});
        game->moves << resign;
        Game_has_ended(game);  // stored before anyone learns of the end
        for (Session* observer : Audience(*game, false, true))
            observer->Send(resign);
        return;
    }
    // Three players: the seat passes for the rest of the game when its turn comes.
    if (game->to_move == seat)
        Start_turn(game);
}
