// Logging in or registering at the game server, and logging out.
//
// Assumption to keep in mind: the dialog runs a nested event loop, in which the
// socket, the timers and the dispatcher go on; the connection may be gone when it
// returns, and Write_to_server then drops the request.
#include "frontend/renderarea.h"

#include "frontend/login_register_dialog.h"
#include "frontend/server_text.h"
#include "protocol/message_words.h"

void RenderArea::Login_or_register()
{
    // Logged in, a game in play is the server's too: ending it here alone would
    // leave this screen with a result the server and the opponent never had.
    if (logged_in) {
        report_information(this, app_title, tr("You are already logged into the game server."));
        return;
    }

    // Whatever follows, a game in progress ends here.
    if (game_state == GAME_PLAYING) {
        Calculate_game_score();
        game_state = GAME_FINISHED;
        Set_enabled_game_play_buttons();
    }

    // The dialog follows the connection: Server_connected calls this again.
    if (!connected) {
        Connect_to_server();
        return;
    }

    // The remembered values are offered once per start-up or accepted login.
    if (credentials_valid) {
        login_dialog->email_edit->setText(email);
        login_dialog->password_edit->setText(password);
    }
    credentials_valid = false;

    if (run_login_dialog(login_dialog) != QDialog::Accepted)
        return;

    const QString name = login_dialog->player_name_edit->text();
    email = login_dialog->email_edit->text();
    password = login_dialog->password_edit->text();
    const QString version = QString::number(client_version);
    // Sent as typed: the server refuses what the lobby texts could not carry.
    if (!name.isEmpty()) {
        // Counted only when it leaves; one "register_response" answers it.
        if (connected)
            ++registrations_unanswered;
        Write_to_server(protocol::Message_text(protocol::Word::register_account,
                                              version + QLatin1Char(',') + name + QLatin1Char(',') + name
                                                  + QLatin1Char(',') + email + QLatin1Char(',') + password));
    } else {
        Write_to_server(protocol::Message_text(protocol::Word::login, version + QLatin1Char(',') + email
                                                                           + QLatin1Char(',') + password));
    }
}

void RenderArea::Logout()
{
    if (!connected || !logged_in)
        return;
    // Only the disconnection may walk out of a rated game.
    if (game_state == GAME_PLAYING && !disconnecting) {
        report_information(this, app_title,
                           tr("Please finish or resign the rated game you are playing."));
        return;
    }

    Write_to_server(protocol::Message_text(protocol::Word::logout));
    logged_in = false;
    Append_console_message(QStringLiteral("registration_login_message"),
                           QStringLiteral("Player ") + Shown_server_text(player_name)
                               + QStringLiteral(" logged out."));
    Empty_sought_games_table();
    Empty_active_games_table();
    Empty_players_table();
}
