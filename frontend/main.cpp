// The program's entry point: it prepares the process (icons, diagnostics, working
// directory), builds the main window and runs the event loop. The working
// directory becomes the executable's, so every data file is found next to it.
#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>
#include <cstring>

#include "frontend/event_loop.h"
#include "frontend/mainwindow.h"
#include "frontend/message_handler.h"
#include "frontend/renderarea.h"

namespace {

// On Linux a windowing platform with no display would end in a fatal toolkit
// message and an abort; say plainly what is missing instead.
bool Display_is_missing(int argc, char* argv[])
{
#if defined(Q_OS_LINUX)
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool windowing = platform.isEmpty() || platform.startsWith("xcb") ||
                           platform.startsWith("wayland");
    return windowing && qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
    if (Display_is_missing(argc, argv)) {
        std::fprintf(stderr,
                     "quorbel: there is no display to open the window on (neither DISPLAY "
                     "nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or under a virtual display such as "
                     "Xvfb.\n");
        return 1;
    }

    Q_INIT_RESOURCE(quorbel);
    qInstallMessageHandler(debug_message_output);
    QApplication app(argc, argv);

    std::fprintf(stderr, "application directory = %s\n",
                 QCoreApplication::applicationDirPath().toLocal8Bit().constData());
    std::fprintf(stderr, "current directory = %s\n",
                 QDir::currentPath().toLocal8Bit().constData());
    // A directory that cannot be entered is not reported: the files opened by a
    // relative name report their own failures.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/quorbel_color.png")));

    MainWindow window;
    window.showMaximized();
    return Run_event_loop([&window](const QString& text) {
        if (RenderArea* board = window.GetRenderArea())
            board->Log_exception(text);
    });
}
