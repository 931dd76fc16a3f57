// Texts from the server, made safe for display: bounded, so that no one text can hold
// the GUI thread while it is laid out, and isolated from the client's own words, so
// that right-to-left letters or bidi controls in a name cannot reorder the words
// around it. Every console line, lobby cell and panel name that shows a server's
// text takes it through here; the client's own words never need to.
#pragma once

#include <QString>

// The longest text our own server sends is a chat line: a name of up to 64
// characters, ": " and 1,000 characters of text. It stays whole.
constexpr int max_shown_server_text = 1200;

// The text as one line of at most max_shown_server_text characters: a longer one is
// cut and ends with an ellipsis; line and paragraph breaks become blanks.
QString Bounded_server_text(const QString& text);

// The bounded text, between a first-strong isolate and its pop when it holds
// anything that takes part in reordering (right-to-left letters, Arabic digits,
// bidi controls); a text of left-to-right letters, digits and neutrals cannot
// reorder its neighbours and is left as it is.
QString Shown_server_text(const QString& text);
