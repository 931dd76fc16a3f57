// Pairwise Elo over the seats of one game.
#include "ratings.h"

#include <cmath>

int Compare_standing(const Seat_standing& a, const Seat_standing& b)
{
    if (a.resigned != b.resigned)
        return a.resigned ? -1 : 1;
    if (a.score != b.score)
        return a.score < b.score ? -1 : 1;
    return 0;
}

QList<int> Rating_changes(const QList<Seat_standing>& seats)
{
    QList<int> changes;
    const int opponents = int(seats.size()) - 1;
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
            const double expected = 1.0 / (1.0 + std::pow(10.0, (seats[j].rating - seats[i].rating) / 400.0));
            const double actual = (Compare_standing(seats[i], seats[j]) + 1) / 2.0;
            change += k * (actual - expected);
        }
        changes << int(std::lround(change));
    }
    return changes;
}
