// Logging in or registering at the game server, and logging out.
#include "frontend/renderarea.h"

void RenderArea::Login_or_register()
{
    // Running the login dialog and sending "login" or "register" comes with the
    // login.
}

void RenderArea::Logout()
{
    // Sending "logout" and emptying the lobby comes with the login.
}
