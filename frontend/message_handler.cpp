// The diagnostic handler writes the message exactly as received, with no time
// stamp and no prefix beyond its type, in one formatted write so that it needs no
// lock of its own.
#include "frontend/message_handler.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

void debug_message_output(QtMsgType type, const QMessageLogContext& context,
                          const QString& message)
{
    Q_UNUSED(context);
    const QByteArray text = message.toLocal8Bit();
    switch (type) {
    case QtDebugMsg:
        std::fprintf(stderr, "Debug: %s\n", text.constData());
        break;
    case QtWarningMsg:
        std::fprintf(stderr, "Warning: %s\n", text.constData());
        break;
    case QtCriticalMsg:
        std::fprintf(stderr, "Critical: %s\n", text.constData());
        break;
    case QtFatalMsg:
        std::fprintf(stderr, "Fatal: %s\n", text.constData());
        std::abort();
    default:
        break;
    }
}
