// Asking the game server for the statistics of the player selected in the lobby.
#include "frontend/renderarea.h"

void RenderArea::Player_statistics()
{
    // Sending "player_stats" for the selected player comes with the statistics.
}
