// A finished game's judgement by seat: each seat's outcome, the game's result text,
// and the Elo rating changes, where every pair of seats is one match, scored by the
// seats' standing, with K = 32 divided by the number of opponents.
// Assumption: a seat that resigned or left stands below every seat that did not,
// whatever the points; among equals the points decide.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct Seat_standing {
    int rating = 1500;
    int score = 0;
    bool resigned = false;  // resigned, timed out into resignation, or left
};

// What a finished game was for one seat; every seat of a game without a verdict is
// unrated.
enum class Outcome { Won, Lost, Tied, Unrated };

// The one text of each outcome, as it is stored and read back: "won", "lost", "tied",
// "unrated".
QString Outcome_text(Outcome outcome);
// The outcome a stored text names. Any other text is a game the seat did not win,
// so it counts as lost.
Outcome Outcome_of_text(const QString& text);

// Each seat's outcome, in seat order: the seats standing highest among those still
// in play won, or tied when there are several; every other seat lost (all of them
// when every seat resigned).
QList<Outcome> Seat_outcomes(const QList<Seat_standing>& seats);
// The game's result from its seats' outcomes and names: "won by Ann", "tied between
// Ann and Bob", "no winner", or "unrated: no verdict".
QString Result_text(const QList<Outcome>& outcomes, const QStringList& names);

// The rating change of each seat, in seat order, rounded to whole points.
QList<int> Rating_changes(const QList<Seat_standing>& seats);
// -1, 0 or 1: how seat a stands against seat b.
int Compare_standing(const Seat_standing& a, const Seat_standing& b);
