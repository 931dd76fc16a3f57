// Elo rating changes of a finished game: every pair of seats is one match, scored
// by the seats' standing, with K = 32 divided by the number of opponents.
// Assumption: a seat that resigned or left stands below every seat that did not,
// whatever the points; among equals the points decide.
#pragma once

#include <QList>

struct Seat_standing {
    int rating = 1500;
    int score = 0;
    bool resigned = false;  // resigned, timed out into resignation, or left
};

// The rating change of each seat, in seat order, rounded to whole points.
QList<int> Rating_changes(const QList<Seat_standing>& seats);
// -1, 0 or 1: how seat a stands against seat b.
int Compare_standing(const Seat_standing& a, const Seat_standing& b);
