// The parts of a message: a command word, "::", then the argument text, whose
// fields are separated by ",". Only the first "::" separates: a message holding a
// second one ends its argument text there (the rest is dropped), so that neither
// side reads text that a peer slipped in after it.
#pragma once

#include <QString>
#include <QStringList>

namespace protocol {

struct Message {
    bool valid = false;  // false: the text holds no "::" and is ignored
    QString command;
    QString arguments;
    bool dropped_text = false;  // a second "::" came, and the text from it on was dropped
};

Message Split_message(const QString& text);

// The fields of an argument text, empty ones kept: "" gives one empty field.
QStringList Fields(const QString& arguments);

// A field read as a number; text that is not a decimal number reads as 0.
int Number(const QString& field);

}  // namespace protocol
