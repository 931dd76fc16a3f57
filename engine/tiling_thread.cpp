#include "engine/tiling_thread.h"

#include "frontend/renderarea.h"

Thread::~Thread()
{
    // The owner stops the growth first; this only guards against a thread object
    // destroyed while its thread still runs.
    wait();
}

void Thread::Send_begin_game_signal()
{
    emit Begin_game_signal();
}

void Thread::run()
{
    if (!render_area)
        return;
    while (!render_area->tiling_stop.load()) {
        if (render_area->tiling_busy.load())
            render_area->Generate_tiling_outwards(true);
        else
            msleep(1);
    }
    render_area->tiling_busy = false;
}
