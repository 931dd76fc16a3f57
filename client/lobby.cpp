// The lobby's two requests that a click sends: joining a sought game in a seat,
// and observing an active game.
#include "frontend/renderarea.h"

void RenderArea::Sought_game_selected(int id, int seat)
{
    // Sending "accept_game" for the clicked seat comes with the lobby tables.
    Q_UNUSED(id);
    Q_UNUSED(seat);
}

void RenderArea::Active_game_selected(int id)
{
    // Sending "active_game_observe" comes with the lobby tables.
    Q_UNUSED(id);
}
