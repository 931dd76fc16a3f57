// Thread: the worker of the animated growth, a mode that no caller switches on.
// It only loops over RenderArea::Generate_tiling_outwards while a growth is
// requested; the flags it shares with the GUI thread are atomic, and it reports to
// the GUI thread only through the queued Begin_game_signal().
#pragma once

#include <QThread>

class RenderArea;

class Thread : public QThread {
    Q_OBJECT
public:
    Thread() = default;
    ~Thread() override;

    void Send_begin_game_signal();

    RenderArea* render_area = nullptr;

signals:
    void Begin_game_signal();

protected:
    void run() override;
};
