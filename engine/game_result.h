// The result of a scored game as the console reports it: who sat where, their
// scores and the winners. A copy of the game's own members at the moment it was
// scored, so it outlives the game shown on the board.
#pragma once

#include <QString>

struct Game_result {
    int game_id = 0;
    int player_count = 0;
    QString player_names[3];
    int scores[3] = {0, 0, 0};
    bool winners[3] = {false, false, false};
    bool tied = false;
};
