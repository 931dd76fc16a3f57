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
// At most `most` fields (at least 1): the last keeps the rest of the text, commas
// and all, so a reader of a few fields never splits a long text, and one that
// needs exactly n fields asks for n + 1 to see that there are more.
QStringList Fields(const QString& arguments, int most);
// The first field alone, without splitting the rest.
QString First_field(const QString& arguments);

// A "<number>=<text>" part: a list entry, the argument of an add push or of a move.
struct Entry {
    bool valid = false;  // false: the part holds no "="; `number` is then all of it
    QString number;      // the text before the "=", not read here
    QString text;        // up to a second "=", if there is one
};
Entry Split_entry(const QString& entry);

}  // namespace protocol
