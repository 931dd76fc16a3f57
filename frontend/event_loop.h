// Run_event_loop: runs the application's event loop, the one place where a
// standard exception that escaped the program's code is caught. The exception's
// text goes to the given report and the program then ends normally.
#pragma once

#include <functional>

class QString;

// Returns the event loop's result, or 0 after an escaped standard exception.
int Run_event_loop(const std::function<void(const QString& text)>& report_escaped_exception);
