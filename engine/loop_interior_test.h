// The test fill of a candidate loop on the board's flat copy, with the interior
// key's tile ids as numbers: the loop search compares interiors by their ids and
// writes the key's text only for the loops it records.
//
// Assumption: the key's text is Interior_key of the ids and nothing else, so two
// interiors have one key exactly when their ids are the same sequence.
#pragma once

#include <QString>

#include <vector>

#include "engine/loop_board.h"
#include "engine/loop_test.h"

// The test as RenderArea::Test_loop_interior makes it, for the mover's owner code
// `mover`, but with the key left empty: when no rule rejects the loop, `ids` holds
// the interior key's ids in descending order and `key_hash` is Interior_ids_hash of
// them. `marks` holds one 0 per board tile and is all 0 again on return.
Loop_test Test_loop_interior_ids(const Loop_board& board, const std::vector<Loop_step>& loop,
                                 int mover, std::vector<quint8>* marks, std::vector<int>* ids);

// "(", the ids joined by ",", ")".
QString Interior_key(const std::vector<int>& ids);
size_t Interior_ids_hash(const std::vector<int>& ids);
