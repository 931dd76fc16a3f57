// Only the event loop is guarded: nothing is shown and nothing is written for the
// exception itself; exceptions outside the standard family are left to the run time.
#include "frontend/event_loop.h"

#include <QApplication>
#include <QString>

#include <exception>

int Run_event_loop(const std::function<void(const QString& text)>& report_escaped_exception)
{
    try {
        return QApplication::exec();
    } catch (const std::exception& exception) {
        report_escaped_exception(QString::fromLocal8Bit(exception.what()));
        return 0;
    }
}
