// The board of the shipped boards file that grows the most tiles: the heaviest case
// for anything a benchmark runs over the board.
//
// Assumption to keep in mind: the widget was built where the shipped boards.txt lies,
// so its boards are the shipped ones.
#pragma once

#include <QtTest>

#include "frontend/renderarea.h"

namespace shipped_boards {

// Grows every board of the file and returns the position of the one with the most
// tiles (1 when there is none), leaving the widget's board unchanged otherwise.
inline int Largest(RenderArea& area)
{
    int largest = 1;
    qsizetype largest_tiles = 0;
    area.widget_rect = QRect(0, 0, 1000, 700);
    for (int i = 1; i < area.boards.size(); ++i) {
        area.Set_board(i);
        if (!area.Generate_tiling_and_player_pieces(false))
            continue;
        if (area.tiles.size() > largest_tiles) {
            largest_tiles = area.tiles.size();
            largest = i;
        }
    }
    return largest;
}

}  // namespace shipped_boards
