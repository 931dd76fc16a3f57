// Starting games: the seek dialog, which either asks the server for a game or
// begins a local one at once, and the server's game description, which begins the
// game it names.
//
// Assumption to keep in mind: a game description is outside input. Every field is
// checked before anything changes, so a description that is ignored or refused
// leaves the current game and document exactly as they were.
#include "frontend/renderarea.h"

#include <QStringList>

#include "frontend/seek_dialog.h"

namespace {

// Fields before the per-seat name and rating pairs; field 6 is the player count.
constexpr int description_fixed_fields = 7;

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
    const QString seek_string = QStringList{QString::number(minutes * 60),
                                            seek_dialog->tile_shape_combobox->currentText(),
                                            QString::number(board_number),
                                            seek_dialog->players_minimum_rank_edit->text(),
                                            QString::number(players)}
                                    .join(QLatin1Char(','));

    if (logged_in) {
        // The game begins when the server sends "game_begin".
        Write_to_server(QStringLiteral("seek_game::") + seek_string);
    } else {
        // All seats at this screen; a game in progress is discarded unscored.
        game_description = seek_string;
        Set_board(position);
        time_limit_seconds = minutes * 60;
        player_count = players;
        player_to_move = 0;
        Write_new_game_info_to_console();
        Delete_player_moves();
        Generate_tiling_and_player_pieces(false);
    }

    seek_shape_index = shape_row;
    seek_board_index = board_row;
}

bool RenderArea::Play_sought_game(const QString& description)
{
    const QStringList fields = description.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() < description_fixed_fields)
        return false;
    // A field that is not a number reads as 0; 64 bits, so that no count overflows.
    const qint64 players = fields[6].toLongLong();
    if (fields.size() < description_fixed_fields + 2 * players)
        return false;

    const QString game_info = QStringLiteral("game_info_message");
    const QString refused = QStringLiteral("Game ") + fields[0] + QStringLiteral(" not started: ");
    // The per-seat arrays have three elements.
    if (players != 2 && players != 3) {
        Append_console_message(game_info, refused + QStringLiteral("player count ")
                                              + QString::number(players)
                                              + QStringLiteral("; a game has 2 or 3 players."));
        return false;
    }
    // Client and server use the same boards file; a number outside it names nothing.
    const int board_number = fields[4].toInt();
    const int file_boards = int(boards.size()) - 1;
    if (board_number < 0 || board_number >= file_boards) {
        Append_console_message(game_info, refused + QStringLiteral("board number ")
                                              + QString::number(board_number)
                                              + QStringLiteral(" names no board of the boards file."));
        return false;
    }

    Delete_player_moves();
    game_description = description;
    game_id = fields[0].toInt();
    // The reset at the start of the growth sets the turn back to seat 0, so every
    // game begins with seat 0 to move, as on the server.
    player_to_move = fields[1].toInt();
    time_limit_seconds = fields[2].toInt();
    Set_board(board_number + 1);
    player_count = int(players);

    local_seat = -1;  // an observed game: the local player holds no seat
    for (int seat = 0; seat < player_count; ++seat) {
        player_names[seat] = fields[7 + 2 * seat];
        player_ratings[seat] = fields[8 + 2 * seat].toInt();
        if (player_names[seat] == player_name)
            local_seat = seat;  // the last matching seat wins
    }

    return Generate_tiling_and_player_pieces(false);
}
