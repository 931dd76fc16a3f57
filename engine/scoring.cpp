// The end of a game: the score of every seat, the winners and a tie, the report
// (console or server), and the abort of a game by the seat to move.
//
// Assumption to keep in mind: a resigned seat is never a winner, whatever its
// tiles; the best score is taken among the seats that did not resign.
#include "frontend/renderarea.h"
#include "protocol/game_report.h"

#include <QSoundEffect>

#include <algorithm>

void RenderArea::Calculate_game_score()
{
    for (int& score : scores)
        score = 0;
    if (end_sound)
        end_sound->play();

    // Captured empty territory is worth 2, a tile under a piece 1.
    for (const Tile* tile : std::as_const(tiles)) {
        if (tile->state < TILE_PLAYER_1 || tile->state > TILE_PLAYER_3)
            continue;
        scores[tile->state - TILE_PLAYER_1] += tile->piece ? 1 : 2;
    }

    int best = 0;
    for (int seat = 0; seat < player_count && seat < 3; ++seat)
        if (!resigned[seat] && scores[seat] > best)
            best = scores[seat];
    int winner_count = 0;
    for (int seat = 0; seat < 3; ++seat) {
        winners[seat] = seat < player_count && !resigned[seat] && scores[seat] == best;
        if (winners[seat])
            ++winner_count;
    }
    tied = winner_count > 1;
    game_scored = true;

    if (!logged_in || game_state == GAME_OBSERVING) {
        Display_game_results_except_rank();
    } else if (game_state == GAME_PLAYING) {
        // Online the server announces the result; each player reports its own score.
        const int score = local_seat >= 0 && local_seat < 3 ? scores[local_seat] : 0;
        Write_to_server(protocol::Player_score_message(game_id, score));
        // Kept for the server's verdict, which may come after another game is shown.
        if (online_game && game_id == played_game_id) {
            played_game_result = Shown_game_result();
            played_game_scored = true;
        }
    }

    Start_game_over_display();
}

Game_result RenderArea::Shown_game_result() const
{
    Game_result result;
    result.game_id = game_id;
    result.player_count = std::clamp(player_count, 0, 3);
    for (int seat = 0; seat < 3; ++seat) {
        result.player_names[seat] = player_names[seat];
        result.scores[seat] = scores[seat];
        result.winners[seat] = winners[seat];
    }
    result.tied = tied;
    return result;
}

void RenderArea::Handle_game_over()
{
    Calculate_game_score();
    game_state = GAME_FINISHED;
    Set_enabled_game_play_buttons();
}

void RenderArea::Game_abort()
{
    if (end_sound)
        end_sound->play();
    if (logged_in) {
        // The game ends when the server confirms the abort.
        if (game_state == GAME_PLAYING)
            Write_to_server(protocol::Game_aborted_message(game_id));
        return;
    }
    // An aborted game is not scored.
    Append_console_message(QStringLiteral("game_info_message"), QStringLiteral("Game aborted"));
    game_state = GAME_FINISHED;
    Set_enabled_game_play_buttons();
}

void RenderArea::Player_abort()
{
    // Online a game may be aborted only until every seat has made its first move.
    if (logged_in && moves.size() > player_count) {
        report_warning(this, app_title, tr("Games can only be aborted on the first move."));
        return;
    }
    Game_abort();
}

void RenderArea::Player_1_abort()
{
    if (player_to_move == 0)
        Player_abort();
}

void RenderArea::Player_2_abort()
{
    if (player_to_move == 1)
        Player_abort();
}

void RenderArea::Player_3_abort()
{
    if (player_to_move == 2)
        Player_abort();
}
