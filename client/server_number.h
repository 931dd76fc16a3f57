// Numbers read from the server's messages that set the client's login and game, by
// the protocol's reader (protocol/number.h), one rule for every field of such a
// message. A field that is not a decimal integer reads as 0, as the protocol has
// it; a decimal integer outside the range its use allows (one too long for any
// integer type included) refuses the message, so that no arithmetic of the client
// ever runs on a number it cannot hold.
#pragma once

#include <QString>

// The field's value when it lies in [low, high]; false (and *value untouched)
// when it does not.
bool Server_number_in_range(const QString& field, int low, int high, int* value);

// Any number a 32-bit member can hold: ids and ratings, which are only compared
// and shown.
bool Server_number(const QString& field, int* value);

// The number as the client reads the field, for a report: the field itself when it
// is a decimal integer (however large), else 0.
QString Server_number_text(const QString& field);
