// Play: moves relayed in turn order from the seat to move only, observers, chat,
// and what happens to a game when one of its players leaves.
#include "server.h"

#include <QDeadlineTimer>

#include <climits>
#include <optional>

#include "protocol/frame.h"
#include "protocol/lobby_text.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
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

// The clock of the move budgets (any monotonic milliseconds).
qint64 Now_ms()
{
    return QDeadlineTimer::current().deadline();
}

}  // namespace

void Server::Handle_player_move(Session* session, const protocol::Message& message)
{
    if (!session->budgets.moves.Arrive(Now_ms(), message.arguments)) {
        Hold_moves(session);
        return;
    }
    Play_move(session, message.arguments, 0);
}

void Server::Hold_moves(Session* session)
{
    Move_pacer& pacer = session->budgets.moves;
    const qint64 wait_ms = pacer.Wait_ms(Now_ms());
    if (pacer.First_hold())
        qInfo("session %d: moves over its budget (%g at once, then %g a second); each is held and relayed in "
              "order at that rate, and the session's later requests wait behind it (this one %lld ms)",
              session->key(), move_budget_rate.burst, options_.move_rate, wait_ms);
    session->Pause_reading();
    QTimer::singleShot(int(qMax<qint64>(1, wait_ms)), session, [this, session] { Release_held_moves(session); });
}

void Server::Release_held_moves(Session* session)
{
    if (session->closing())
        return;
    Move_pacer& pacer = session->budgets.moves;
    const qint64 now = Now_ms();
    while (const std::optional<Held_move> held = pacer.Release(now))
        Play_move(session, held->arguments, now - held->arrived_ms);
    if (pacer.Holding())
        Hold_moves(session);
    else
        session->Resume_reading();
}

void Server::Play_move(Session* session, const QString& arguments, qint64 held_ms)
{
    static const QString command = protocol::Text(protocol::Word::player_move);
    // "id=fields"; text after a second "=" is not read.
    const protocol::Decoded_move decoded = protocol::Decode_move(arguments, Move_number);
    int id = 0;
    if (decoded.reading == protocol::Move_reading::No_move_text
        || !protocol::Number_in_range(decoded.game_id, INT_MIN, INT_MAX, &id)) {
        Ignore(session, command, "no game id");
        return;
    }
    Game* game = Active_game_of(session, id);
    if (!game || game->phase != Game_phase::Playing) {
        Ignore(session, command, "not a game in play of this session");
        return;
    }
    if (game->Seat_of_session(session->key()) != game->to_move) {
        Ignore(session, command, "not this session's turn");
        return;
    }
    if (decoded.reading == protocol::Move_reading::Unknown_word) {
        Ignore(session, command, "unknown move");
        return;
    }
    if (decoded.reading != protocol::Move_reading::Move || decoded.move.seat != game->to_move) {
        Ignore(session, command, "malformed move or another seat");
        return;
    }
    // Relayed as the server writes it, so that nothing a client slipped in after
    // the move's fields travels on.
    // A held move arrived when the server read it; one taken at once, when its bytes
    // reached the machine, which a busy or stopped server may read much later.
    Make_move(game, decoded.move.kind, protocol::Move_message(game->id, decoded.move), session->key(),
              qMax(held_ms, session->Input_age_ms()));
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

bool Server::Record_move(Game* game, Move_kind kind, const QString& message, int except_key, qint64 arrived_ms_ago)
{
    Charge_clock(game, arrived_ms_ago);
    game->moves << message;
    const bool ended = game->Apply_move(kind);
    // Its store and verdict go on off the event loop and come back through it.
    if (ended)
        Game_has_ended(game);
    Relay(game, message, except_key);
    return ended;
}

void Server::Make_move(Game* game, Move_kind kind, const QString& message, int except_key, qint64 arrived_ms_ago)
{
    const int id = game->id;
    const int mover = game->to_move;
    const bool ended = Record_move(game, kind, message, except_key, arrived_ms_ago);
    // Found again after the sends rather than trusted across them.
    game = Find_game(id);
    if (!game || ended)
        return;
    if (game->moves.size() >= options_.max_moves) {
        End_at_move_cap(game);
        return;
    }
    Check_after_reported_move(game, mover);
    Start_turn(game);
}

void Server::End_at_move_cap(Game* game)
{
    const int id = game->id;
    qInfo("game %d: reached %d moves, the most a game may have; it ends here, judged as it stands", id,
          options_.max_moves);
    Relay(game,
          protocol::Message_text(protocol::Word::message,
                                 QStringLiteral("Game %1 has reached %2 moves, the most a game may have: it ends here "
                                                "and is scored as it stands.")
                                     .arg(id)
                                     .arg(options_.max_moves)),
          0);
    // Every seat still in play passes for the rest of the game, as the server's
    // forced moves, so that the game ends by the turn rule every client and the
    // referee follow, and is scored as its board stands. One pass per seat at most.
    for (int i = 0; i < game->players; ++i) {
        const protocol::Move pass_all{protocol::MOVE_PASS_ALL, game->to_move};
        if (Record_move(game, pass_all.kind, protocol::Move_message(id, pass_all), 0, 0))
            return;
        game = Find_game(id);
        if (!game)
            return;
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
    // A player's board shows its own game: one in play, or one about to begin (a
    // "game_begin" may be on its way). A seeker still alone may pass the time watching.
    if (const Game* own = seating_.Seat_of(*session).game;
        own && (own->phase == Game_phase::Playing || (own->phase == Game_phase::Sought && own->Seated_count() > 1))) {
        Ignore(session, message.command, "the session plays a game or waits for one that others have joined");
        session->Send(protocol::Message_text(protocol::Word::message,
                                             QStringLiteral("You cannot watch a game while you play one or wait "
                                                            "for one that others have joined.")));
        return;
    }
    if (!Within_budget(session, session->budgets.observing, message,
                       "You are switching games too often; please wait a moment."))
        return;
    seating_.Watch(*game, *session);
    session->Send(protocol::Message_text(protocol::Word::game_begin_observe, game->Description()));
    // Written as the socket drains: a long game's replay never fills the send queue.
    session->Send_replay(game->moves);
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
    const bool to_players = message.command != protocol::Text(protocol::Word::chat_to_observers);
    const bool to_observers = message.command != protocol::Text(protocol::Word::chat_to_players);
    bool shortened = false;
    const QString text = Chat_text(message.arguments.mid(comma + 1), &shortened);
    if (!Within_budget(session, session->budgets.chat, message,
                       "You are chatting too fast; that line was not sent.", Chat_line_cost(text.size())))
        return;
    if (shortened)
        qInfo("session %d: chat line cut to %d characters", session->key(), max_chat_length);
    const QString line = protocol::Message_text(protocol::Word::chat_message, session->name + QStringLiteral(": ") + text);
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
        Leave_sought_game(session, game, seat);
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
