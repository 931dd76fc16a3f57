// The program's main window as the user sees it, shown offscreen and kept off the
// network, for benchmarks of what its lobby and console cost.
//
// Assumption to keep in mind: the program's resources are registered first
// (Q_INIT_RESOURCE cannot be called from inside a namespace), and the benchmark
// runs from the build directory, where the source tree's boards file is found.
#pragma once

#include <QtTest>

#include <QDir>
#include <QFileInfo>

#include "frontend/mainwindow.h"
#include "tests/support/game_fixture.h"
#include "tests/support/private_stores.h"

namespace offline_main_window {

// The caller deletes the window.
inline MainWindow* Open()
{
    Use_private_settings();
    QDir::setCurrent(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(".."));
    auto* window = new MainWindow;
    game_fixture::Stay_offline(*window->GetRenderArea());
    window->resize(1400, 900);
    window->show();
    return window;
}

}  // namespace offline_main_window
