// Starting games: the seek dialog, which either asks the server for a game or
// begins a local one at once, and the server's game description, which begins the
// game it names.
//
// Assumption to keep in mind: a game description is outside input. Every field is
// checked before anything changes, so a description that is ignored or refused
// leaves the current game and document exactly as they were.
#include "frontend/renderarea.h"

#include <QStringList>

#include <limits>

#include "client/server_number.h"
#include "frontend/seek_dialog.h"
#include "frontend/server_text.h"
#include "protocol/game_description.h"
#include "protocol/message_words.h"
#include "protocol/seek_string.h"

namespace {

namespace field = protocol::description;

// A seat's used time is held as a time of day, which stops short of 24 hours, and a
// clock runs out one second past the limit: the longest limit whose time-out the
// clock can still reach. A limit of an hour or more is played with an empty clock
// text while an hour or more is left.
constexpr int max_time_limit_seconds = 24 * 60 * 60 - 2;

}  // namespace

void RenderArea::Seek_game()
{
    if (!seek_dialog)
        return;
    // Boards just saved by the designer are offered too.
    if (designer_mode)
        Load_boards();
    seek_dialog->Populate_boards();
    seek_dialog->Set_last_used_values();
    if (run_seek_dialog(seek_dialog) != QDialog::Accepted)
        return;

    const int shape_row = seek_dialog->tile_shape_combobox->currentIndex();
    const int board_row = seek_dialog->board_combobox->currentIndex();
    // Without a current board row the item data reads as 0: the working copy.
    const int position = seek_dialog->board_combobox->itemData(board_row, Qt::UserRole).toInt();
    const int minutes = seek_dialog->game_time_limit_spinbox->value();
    const int players = seek_dialog->players_spinbox->value();

    // The server numbers the boards file's boards from 0; boards[0] is the working copy.
    const int board_number = logged_in ? position - 1 : position;
    const QString seek_string = protocol::Encode_seek(
        minutes * 60, seek_dialog->tile_shape_combobox->currentText(), board_number,
        seek_dialog->players_minimum_rank_edit->text(), players);

    if (logged_in) {
        // The game begins when the server sends "game_begin".
        Write_to_server(protocol::Message_text(protocol::Word::seek_game, seek_string));
    } else {
        // All seats at this screen; a game in progress is discarded unscored.
        game_description = seek_string;
        Set_board(position);
        time_limit_seconds = minutes * 60;
        player_count = players;
        player_to_move = 0;
        Write_new_game_info_to_console();
        Delete_player_moves();
        emit Game_begun();
        Generate_tiling_and_player_pieces(false);
    }

    seek_shape_index = shape_row;
    seek_board_index = board_row;
}

bool RenderArea::Play_sought_game(const QString& description, bool observed)
{
    const QStringList fields = description.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() < field::fixed_fields)
        return false;

    const QString game_info = QStringLiteral("game_info_message");
    const QString refused = QStringLiteral("Game ") + Shown_server_text(fields[field::game_id])
                            + QStringLiteral(" not started: ");
    // A reason quotes a number of the description, which may be of any length.
    const auto refuse = [this, &game_info, &refused](const QString& reason) {
        Append_console_message(game_info, refused + Bounded_server_text(reason));
        return false;
    };

    // Every number is checked before it is used in any arithmetic. The per-seat
    // arrays have three elements.
    int players = 0;
    if (!Server_number_in_range(fields[field::players], 2, 3, &players))
        return refuse(QStringLiteral("player count ") + Server_number_text(fields[field::players])
                      + QStringLiteral("; a game has 2 or 3 players."));
    if (fields.size() < field::Field_count(players))
        return false;
    int id = 0;
    if (!Server_number_in_range(fields[field::game_id], 1, std::numeric_limits<int>::max(), &id))
        return refuse(QStringLiteral("the game id is not a number above 0."));
    // The server begins every game with seat 0 to move, and so does every document
    // (the growth resets the turn, and a saved game holds no first seat): a game
    // begun with another seat is one this client and the server could not agree on.
    int first_seat = 0;
    if (!Server_number_in_range(fields[field::first_seat], 0, 0, &first_seat))
        return refuse(QStringLiteral("first seat ") + Server_number_text(fields[field::first_seat])
                      + QStringLiteral("; a game begins with seat 0 to move."));
    int time_limit = 0;
    if (!Server_number_in_range(fields[field::time_limit], 1, max_time_limit_seconds, &time_limit))
        return refuse(QStringLiteral("time limit ") + Server_number_text(fields[field::time_limit])
                      + QStringLiteral(" is not between 1 and %1 seconds.")
                            .arg(max_time_limit_seconds));
    // Client and server use the same boards file; a number outside it names nothing.
    int board_number = 0;
    const int file_boards = int(boards.size()) - 1;
    if (!Server_number_in_range(fields[field::board], 0, file_boards - 1, &board_number))
        return refuse(QStringLiteral("board number ") + Server_number_text(fields[field::board])
                      + QStringLiteral(" names no board of the boards file."));
    int ratings[3] = {0, 0, 0};
    int seat_of_player = -1;
    for (int seat = 0; seat < players; ++seat) {
        if (!Server_number(fields[field::Rating(seat)], &ratings[seat]))
            return refuse(QStringLiteral("rating ") + Server_number_text(fields[field::Rating(seat)])
                          + QStringLiteral(" is out of range."));
        if (fields[field::Name(seat)] == player_name)
            seat_of_player = seat;  // the last matching seat wins
    }
    // A game to be played must give the player a seat: without one nobody here
    // could move for any seat, and the game would only stall.
    if (!observed && seat_of_player < 0)
        return refuse(QStringLiteral("it gives no seat to ") + Shown_server_text(player_name)
                      + QLatin1Char('.'));

    Delete_player_moves();
    emit Game_begun();
    game_description = description;
    game_id = id;
    player_to_move = first_seat;
    time_limit_seconds = time_limit;
    Set_board(board_number + 1);
    player_count = players;
    game_over_received = false;
    if (!observed) {
        played_game_id = id;
        played_game_rated = false;
        played_game_scored = false;
    }
    // An observer holds no seat, even when its name is one of the game's.
    local_seat = observed ? -1 : seat_of_player;
    for (int seat = 0; seat < player_count; ++seat) {
        player_names[seat] = fields[field::Name(seat)];
        player_ratings[seat] = ratings[seat];
    }

    if (!Generate_tiling_and_player_pieces(false))
        return false;
    online_game = true;
    Set_enabled_game_play_buttons();
    return true;
}
