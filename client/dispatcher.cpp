// The server message dispatcher: every received message becomes its effect on the
// board widget: boxes, console lines, the login state, lobby rows, games, moves and
// ratings.
//
// Assumption to keep in mind: a message is outside input. A handling that needs a
// field the message does not hold does nothing, a field that is not a number reads
// as 0, and nothing read here indexes an array before it is checked.
#include "frontend/renderarea.h"

#include "client/server_number.h"
#include "frontend/login_register_dialog.h"
#include "frontend/mainwindow.h"
#include "frontend/server_text.h"
#include "protocol/lobby_text.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "protocol/number.h"

#include <limits>

namespace {

struct Received {
    QString arguments;
    QStringList fields;
};

using Handling = void (*)(RenderArea& area, const Received& message);

const QString server_message = QStringLiteral("server_message");
const QString login_message = QStringLiteral("registration_login_message");
const QString game_info = QStringLiteral("game_info_message");
const QString game_info_2 = QStringLiteral("game_info_message_type2");

void Show_message(RenderArea& area, const Received& message)
{
    area.report_information(&area, area.app_title, message.arguments);
}

void Answer_keep_alive(RenderArea& area, const Received&)
{
    area.Write_to_server(protocol::Message_text(protocol::Word::verify_alive, QStringLiteral("1")));
}

void Killed_for_inactivity(RenderArea& area, const Received&)
{
    area.Append_console_message(server_message,
                                QStringLiteral("Disconnecting from server due to inactivity"));
    // The server has logged us out already: no "logout::" goes out.
    area.logged_in = false;
    area.Disconnect_from_server();
}

// The status of a login or registration answer, read under the rule of its other
// numbers (client/server_number.h); false for a status no int holds, which ignores
// the answer.
bool Read_login_status(const Received& message, int* status)
{
    if (Server_number(message.fields[0], status))
        return true;
    qWarning("Ignored a login answer whose status is out of range: %s",
             qPrintable(message.arguments));
    return false;
}

void Login_result(RenderArea& area, const Received& message, int status, bool registration)
{
    switch (status) {
    case LOGIN_ACCEPTED: {
        if (message.fields.size() < 4)
            return;
        int id = 0;
        int rating = 0;
        if (!Server_number(message.fields[1], &id) || !Server_number(message.fields[3], &rating)) {
            qWarning("Ignored a login answer whose player id or rating is out of range: %s",
                     qPrintable(message.arguments));
            return;
        }
        area.player_id = id;
        area.player_name = message.fields[2];
        area.player_rating = rating;
        area.previous_rating = area.player_rating;
        area.logged_in = true;
        area.Request_players_list();
        area.Request_sought_games_list();
        area.Request_active_games_list();
        if (area.main_window)
            area.main_window->setWindowTitle(area.app_title + QStringLiteral(" - ")
                                             + area.player_name);
        if (registration)
            area.Append_console_message(login_message, QStringLiteral("Registration of player ")
                                                           + Shown_server_text(area.player_name)
                                                           + QStringLiteral(" was successful."));
        area.Append_console_message(login_message, QStringLiteral("Player ")
                                                       + Shown_server_text(area.player_name)
                                                       + QStringLiteral(" is logged in."));
        area.credentials_valid = true;
        // The name belongs to the account now: the next use of the dialog logs in.
        if (registration && area.login_dialog)
            area.login_dialog->player_name_edit->clear();
        return;
    }
    case LOGIN_REFUSED:
        if (registration) {
            area.Append_console_message(login_message,
                                        QStringLiteral("Registration failed. A player is already a "
                                                       "registered with that email address."));
            area.report_modal_warning(&area, area.app_title,
                                      RenderArea::tr("Registration failed. A player is already a "
                                                     "registered with that email address."));
            area.Login_or_register();
        } else {
            area.Append_console_message(login_message,
                                        QStringLiteral("Login failed. Please provide the email and "
                                                       "password of a registered player."));
            area.report_modal_warning(&area, area.app_title,
                                      RenderArea::tr("Login failed. Please provide the email and "
                                                     "password of a registered player."));
        }
        return;
    case LOGIN_OLD_VERSION:
        area.report_modal_warning(&area, area.app_title,
                                  RenderArea::tr("The version of this software is old. Please "
                                                 "upgrade to the newest version."));
        return;
    default:
        return;
    }
}

void Register_result(RenderArea& area, const Received& message)
{
    const bool answers_ours = area.registrations_unanswered > 0;
    if (answers_ours)
        --area.registrations_unanswered;
    int status = 0;
    if (!Read_login_status(message, &status))
        return;
    // A refusal of no registration of ours would end a game and reopen the dialog
    // for nothing the player did.
    if (!answers_ours && (status == LOGIN_REFUSED || status == LOGIN_OLD_VERSION)) {
        qWarning("Ignored a registration answer to no registration sent: %s",
                 qPrintable(message.arguments));
        return;
    }
    Login_result(area, message, status, true);
}

void Login_only_result(RenderArea& area, const Received& message)
{
    int status = 0;
    if (Read_login_status(message, &status))
        Login_result(area, message, status, false);
}

void Begin_players(RenderArea& area, const Received&)
{
    area.Empty_players_table();
}

void Begin_sought_games(RenderArea& area, const Received&)
{
    area.Empty_sought_games_table();
}

void Begin_active_games(RenderArea& area, const Received&)
{
    area.Empty_active_games_table();
}

// A list body: entries "number=text" separated by ":"; an entry without "=" is
// skipped and the others are applied.
template <typename Apply>
void For_each_entry(const QString& body, Apply apply)
{
    for (const QString& text : protocol::List_entries(body)) {
        const protocol::Entry entry = protocol::Split_entry(text);
        if (entry.valid)
            apply(protocol::Number(entry.number), entry.text);
    }
}

void Players_list(RenderArea& area, const Received& message)
{
    For_each_entry(message.arguments, [&area](int key, const QString& text) {
        const QStringList fields = protocol::Fields(text);
        if (fields.size() <= protocol::player_text::id)
            return;
        area.Add_remove_player(true, key, protocol::Number(fields[protocol::player_text::id]), text);
    });
}

void Sought_games_list(RenderArea& area, const Received& message)
{
    For_each_entry(message.arguments, [&area](int id, const QString& text) {
        area.Add_remove_game(true, true, id, text);
    });
}

void Active_games_list(RenderArea& area, const Received& message)
{
    For_each_entry(message.arguments, [&area](int id, const QString& text) {
        area.Add_remove_game(true, false, id, text);
    });
}

void Player_added(RenderArea& area, const Received& message)
{
    if (message.fields.size() <= protocol::player_text::id)
        return;
    area.Add_remove_player(true, protocol::Number(message.fields[protocol::player_text::key]),
                           protocol::Number(message.fields[protocol::player_text::id]),
                           message.arguments);
}

// The ids of the players seated in a game text, in seat order: the first and second
// player's when the text holds their id field, the third's only in a text that lists
// the third player whole.
QList<int> Seated_player_ids(const QStringList& game)
{
    using namespace protocol::game_text;
    QList<int> ids;
    if (game.size() > Player_id(0))
        ids << protocol::Number(game[Player_id(0)]);
    if (game.size() > Player_id(1))
        ids << protocol::Number(game[Player_id(1)]);
    if (game.size() >= Field_count(3))
        ids << protocol::Number(game[Player_id(2)]);
    return ids;
}

void Player_removed(RenderArea& area, const Received& message)
{
    const int key = protocol::Number(message.fields[0]);
    // The players list is the only link from the key to the player id: read it
    // before the row goes.
    const bool listed = area.player_texts.contains(key);
    const QStringList player = protocol::Fields(area.player_texts.value(key));
    const int departing_id = player.size() > protocol::player_text::id
                                 ? protocol::Number(player[protocol::player_text::id])
                                 : 0;
    area.Add_remove_player(false, key, 0, QString());

    if (area.game_state != GAME_PLAYING || !listed || departing_id == area.player_id)
        return;
    // Only a departure from the game being played counts, by that game's own seats:
    // a player who also sits with us in some other listed game has not left ours.
    if (!area.active_game_texts.contains(area.game_id))
        return;
    const QStringList game = protocol::Fields(area.active_game_texts.value(area.game_id));
    if (game.size() <= protocol::game_text::players
        || protocol::Number(game[protocol::game_text::players]) != 2 || area.player_count != 2)
        return;
    const QList<int> seated = Seated_player_ids(game);
    if (!seated.contains(area.player_id) || !seated.contains(departing_id))
        return;
    // The leaver loses, as the server records it and as its observers see it
    // (the server sends them the leaver's resignation): scored without the mark,
    // a leaver ahead on tiles would be announced here as the winner. The game
    // text lists its players in seat order.
    const int departed_seat = int(seated.indexOf(departing_id));
    if (departed_seat == area.local_seat || departed_seat >= area.player_count)
        return;
    area.Apply_move_to_seat_flags(departed_seat, MOVE_RESIGN, true);
    area.Calculate_game_score();
    area.game_state = GAME_FINISHED;
    area.Set_enabled_game_play_buttons();
}

void Game_added(RenderArea& area, const Received& message, bool sought)
{
    const protocol::Entry entry = protocol::Split_entry(message.arguments);
    if (entry.valid)
        area.Add_remove_game(true, sought, protocol::Number(entry.number), entry.text);
}

void Sought_game_added(RenderArea& area, const Received& message)
{
    Game_added(area, message, true);
}

void Active_game_added(RenderArea& area, const Received& message)
{
    Game_added(area, message, false);
}

void Sought_game_removed(RenderArea& area, const Received& message)
{
    area.Add_remove_game(false, true, protocol::Number(message.fields[0]), QString());
}

void Active_game_removed(RenderArea& area, const Received& message)
{
    area.Add_remove_game(false, false, protocol::Number(message.fields[0]), QString());
}

void Accept_game_answer(RenderArea& area, const Received& message)
{
    if (message.fields.size() < 2 || message.fields[1] == QLatin1String("NO_MESSAGE"))
        return;
    area.Append_console_message(game_info, Shown_server_text(message.fields[1]));
}

void Game_begins(RenderArea& area, const Received& message)
{
    // The game being played begins once: begun again, its board and recorded moves
    // would go, and the next move of it would be refused here and counted there.
    if (area.game_state == GAME_PLAYING && area.online_game
        && area.Names_current_game(message.fields[0])) {
        qWarning("Ignored a new beginning of game %d, which is being played", area.game_id);
        return;
    }
    // A description that is ignored or refused leaves the game shown as it is.
    if (!area.Play_sought_game(message.arguments, false))
        return;
    // A game's beginning ends any watching asked for before it.
    area.observation_requests.clear();
    area.Write_new_game_info_to_console();
}

// A game id is a number above 0.
bool Read_game_id(const QString& id_field, int* id)
{
    return Server_number_in_range(id_field, 1, std::numeric_limits<int>::max(), id);
}

bool Observation_requested(const RenderArea& area, const QString& id_field)
{
    int id = 0;
    return Read_game_id(id_field, &id) && area.observation_requests.contains(id);
}

void Observed_game_begins(RenderArea& area, const Received& message)
{
    // Watching never takes the place of the game being played, and only a game the
    // player asked to watch is shown.
    if (area.game_state == GAME_PLAYING) {
        qWarning("Ignored a game to watch while game %d is played: %s", area.game_id,
                 qPrintable(message.arguments));
        return;
    }
    if (!Observation_requested(area, message.fields[0])) {
        qWarning("Ignored a game to watch that was not asked for: %s",
                 qPrintable(message.arguments));
        return;
    }
    if (!area.Play_sought_game(message.arguments, true))
        return;
    area.game_state = GAME_OBSERVING;
    area.Write_new_game_info_to_console();
}

void Move_received(RenderArea& area, const Received& message)
{
    area.Handle_received_move(message.arguments);
}

void Game_over(RenderArea& area, const Received& message)
{
    if (message.fields.size() < 5)
        return;
    int rating = 0;
    if (!Server_number(message.fields[4], &rating)) {
        qWarning("Ignored a game over whose rating is out of range: %s",
                 qPrintable(message.arguments));
        return;
    }
    // The first "game_over" of the game shown finishes it. The first of the game
    // last played, come after another game is shown, only rates: the game shown is
    // not its game. Any other, or a repeated one, would rate or end a game it is not
    // about.
    const bool of_game_shown =
        area.Names_current_game(message.fields[0]) && !area.game_over_received;
    const bool of_game_played_before = !of_game_shown
                                       && area.Names_played_game(message.fields[0])
                                       && !area.played_game_rated;
    if (!of_game_shown && !of_game_played_before) {
        qWarning("Ignored a game over that is not the first of game %d: %s", area.game_id,
                 qPrintable(message.arguments));
        return;
    }
    if (area.Names_played_game(message.fields[0]))
        area.played_game_rated = true;
    if (of_game_shown) {
        area.game_over_received = true;
        if (area.game_state == GAME_PLAYING || area.game_state == GAME_OBSERVING) {
            // The server has ended the game: no move of it is applied any more.
            // Scored once it is finished, so no score report goes out for a game
            // already over.
            area.game_state = GAME_FINISHED;
            area.Calculate_game_score();
            area.Set_enabled_game_play_buttons();
        }
    }
    area.previous_rating = area.player_rating;
    area.player_rating = rating;
    // Only a game scored here has results to show: one this client no longer held
    // when it ended (its connection was lost during it, say) was never scored, and
    // would show no winner and no tiles.
    if (of_game_shown && area.game_scored)
        area.Display_game_results_except_rank();
    else if (!of_game_shown && area.played_game_scored)
        area.Display_game_results(area.played_game_result);
    area.Append_console_message(game_info_2, QStringLiteral("Rating adjustment: ")
                                                 + QString::number(area.previous_rating)
                                                 + QStringLiteral(" --> ")
                                                 + QString::number(area.player_rating));
}

void Clock_expired(RenderArea& area, const Received& message)
{
    area.Append_console_message(game_info, Shown_server_text(message.arguments));
}

void Game_aborted(RenderArea& area, const Received& message)
{
    // An observed game's abort is no abort of the game played afterwards.
    if (!area.Names_current_game(message.fields[0])) {
        qWarning("Ignored an abort of game %s; the game shown is %d",
                 qPrintable(message.fields[0]), area.game_id);
        return;
    }
    area.Append_console_message(game_info_2, QStringLiteral("Game aborted on first move"));
    // Only a game under way can be aborted; a saved game under review or a board
    // without a game stays as it is.
    if (area.game_state != GAME_PLAYING && area.game_state != GAME_OBSERVING)
        return;
    area.game_state = GAME_FINISHED;
    area.Set_enabled_game_play_buttons();
}

void Chat_received(RenderArea& area, const Received& message)
{
    area.Append_console_message(QStringLiteral("chat_message"), Shown_server_text(message.arguments));
}

void Statistics_received(RenderArea& area, const Received& message)
{
    // The statistics lines belong to the statistics module, which writes them.
    area.Write_player_statistics(message.arguments);
}

struct Command {
    protocol::Word word;
    Handling handling;
};

// Compared in this order; the first (and only) command that matches is handled.
const Command commands[] = {
    {protocol::Word::message, Show_message},
    {protocol::Word::verify_alive, Answer_keep_alive},
    {protocol::Word::killed_inactivity, Killed_for_inactivity},
    {protocol::Word::register_response, Register_result},
    {protocol::Word::login_response, Login_only_result},
    {protocol::Word::players_begin, Begin_players},
    {protocol::Word::players, Players_list},
    {protocol::Word::player_add, Player_added},
    {protocol::Word::player_remove, Player_removed},
    {protocol::Word::sought_games_begin, Begin_sought_games},
    {protocol::Word::active_games_begin, Begin_active_games},
    {protocol::Word::sought_games, Sought_games_list},
    {protocol::Word::active_games, Active_games_list},
    {protocol::Word::sought_game_add, Sought_game_added},
    {protocol::Word::active_game_add, Active_game_added},
    {protocol::Word::sought_game_remove, Sought_game_removed},
    {protocol::Word::active_game_remove, Active_game_removed},
    {protocol::Word::accept_game_response, Accept_game_answer},
    {protocol::Word::game_begin, Game_begins},
    {protocol::Word::game_begin_observe, Observed_game_begins},
    {protocol::Word::player_move, Move_received},
    {protocol::Word::game_over, Game_over},
    {protocol::Word::clock_expired, Clock_expired},
    {protocol::Word::game_aborted, Game_aborted},
    {protocol::Word::chat_message, Chat_received},
    {protocol::Word::player_stats, Statistics_received},
};

}  // namespace

namespace {

bool Names_game(const QString& id_field, int game_id)
{
    int id = 0;
    return Read_game_id(id_field, &id) && id == game_id;
}

}  // namespace

bool RenderArea::Names_current_game(const QString& id_field) const
{
    return Names_game(id_field, game_id);
}

bool RenderArea::Names_played_game(const QString& id_field) const
{
    return Names_game(id_field, played_game_id);
}

void RenderArea::Handle_server_message(const QString& message)
{
    const protocol::Message parts = protocol::Split_message(message);
    if (!parts.valid)
        return;
    const Received received{parts.arguments, protocol::Fields(parts.arguments)};
    for (const Command& command : commands) {
        if (parts.command == protocol::Text(command.word)) {
            command.handling(*this, received);
            return;
        }
    }
}
