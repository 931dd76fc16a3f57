// Outcomes by seat, the result text, and pairwise Elo over the seats of one game.
#include "ratings.h"

#include <cmath>

namespace {

struct Outcome_name {
    Outcome outcome;
    const char* text;
};

// Outcome_text and Outcome_of_text both scan this one table, so each text reads back as the
// outcome it was written for.
constexpr Outcome_name outcome_names[] = {
    {Outcome::Won, "won"}, {Outcome::Lost, "lost"}, {Outcome::Tied, "tied"}, {Outcome::Unrated, "unrated"}};

}  // namespace

QString Outcome_text(Outcome outcome)
{
    for (const Outcome_name& name : outcome_names)
        if (name.outcome == outcome)
            return QLatin1String(name.text);
    // An Outcome value missing from the table gives an empty string.
    return QString();
}

Outcome Outcome_of_text(const QString& text)
{
    for (const Outcome_name& name : outcome_names)
        if (text == QLatin1String(name.text))
            return name.outcome;
    return Outcome::Lost;
}

int Compare_standing(const Seat_standing& a, const Seat_standing& b)
{
    if (a.resigned != b.resigned)
        return a.resigned ? -1 : 1;
    // Two resigned seats are also ranked by score, so they stand equal only when their points
    // match.
    if (a.score != b.score)
        return a.score < b.score ? -1 : 1;
    return 0;
}

QList<Outcome> Seat_outcomes(const QList<Seat_standing>& seats)
{
    // The best seat still in play, if any; every seat standing equal to it is in
    // play too, since a seat out of play stands below it.
    int top = -1;
    // Strict > keeps the first of equal seats, e.g. scores {5, 7, 7} give top = 1, then Lost,
    // Tied, Tied; when every seat resigned, top stays -1 and all lose.
    for (int i = 0; i < seats.size(); ++i)
        if (!seats[i].resigned && (top < 0 || Compare_standing(seats[i], seats[top]) > 0))
            top = i;
    QList<bool> on_top;
    int winners = 0;
    for (const Seat_standing& seat : seats) {
        on_top << (top >= 0 && Compare_standing(seat, seats[top]) == 0);
        winners += on_top.last() ? 1 : 0;
    }
    QList<Outcome> outcomes;
    for (const bool won : on_top)
        outcomes << (!won ? Outcome::Lost : winners > 1 ? Outcome::Tied : Outcome::Won);
    return outcomes;
}

QString Result_text(const QList<Outcome>& outcomes, const QStringList& names)
{
    // Seats marked Unrated among others are simply not winners; an empty list gives "no winner".
    if (!outcomes.isEmpty() && outcomes.count(Outcome::Unrated) == outcomes.size())
        return QStringLiteral("unrated: no verdict");
    QStringList winners;
    for (int i = 0; i < outcomes.size() && i < names.size(); ++i)
        if (outcomes[i] == Outcome::Won || outcomes[i] == Outcome::Tied)
            winners << names[i];
    return winners.isEmpty() ? QStringLiteral("no winner")
         : winners.size() == 1 ? QStringLiteral("won by ") + winners[0]
         : QStringLiteral("tied between ") + winners.join(QStringLiteral(" and "));
}

QList<int> Rating_changes(const QList<Seat_standing>& seats)
{
    QList<int> changes;
    const int opponents = int(seats.size()) - 1;
    // With fewer than two seats no pair exists: every change is 0, and zero seats give an empty
    // list.
    if (opponents < 1) {
        for (int i = 0; i < seats.size(); ++i)
            changes << 0;
        return changes;
    }
    const double k = 32.0 / opponents;
    for (int i = 0; i < seats.size(); ++i) {
        double change = 0;
        for (int j = 0; j < seats.size(); ++j) {
            if (i == j)
                continue;
            // Equal ratings expect 0.5; a seat rated 400 higher expects 1/(1+10^-1) ≈ 0.909.
            const double expected = 1.0 / (1.0 + std::pow(10.0, (seats[j].rating - seats[i].rating) / 400.0));
            // Maps -1, 0, 1 to 0, 0.5, 1. Two equal 1500 seats, one winning, give k = 32 and +16 /
            // -16.
            const double actual = (Compare_standing(seats[i], seats[j]) + 1) / 2.0;
            change += k * (actual - expected);
        }
        // Before rounding the changes sum to zero, since each pair's two terms cancel; after
        // rounding they may not.
        changes << int(std::lround(change));
    }
    return changes;
}
