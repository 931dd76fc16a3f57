// debug_message_output: the process-wide diagnostic handler. Every toolkit and
// program diagnostic ends here as one line on the standard error stream; it keeps
// no state, and a fatal message aborts the process after its line.
#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

void debug_message_output(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);
