// Loop_test: what the test fill finds inside a candidate loop, the part of the
// capture rules that reads the board and nothing else.
//
// Assumption: a test writes no tile, so candidates are tested on several threads at
// once; only recording them, in candidate order, changes the board widget.
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

struct Loop_test {
    bool recapture = false;        // a protected opponent piece inside
    bool no_unowned = false;       // nothing inside to capture
    bool too_many_pieces = false;  // two pieces of one opponent inside
    QString key;                   // the interior key, when none of the above
    std::vector<int> ids;          // the key's tile ids, descending, beside it
    size_t key_hash = 0;           // qHash of the key
    // How the side was chosen, which tells whether the same cycle from another
    // start or walked the other way chooses the same tiles: the side tiles that
    // some step lacks (1 the slot-after one, 2 the slot-before one), and whether
    // equal counts decided.
    quint8 missing_sides = 0;
    bool side_tied = false;
};
