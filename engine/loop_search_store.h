// The loop search's working memory: the tree of paths, the meetings and candidates
// it finds, what their tests found, and each worker thread's scratch. The board
// widget keeps it beside `loop_board` from one move to the next: on a large board it
// runs to megabytes, and fresh memory costs a page fault per page.
//
// Assumption: node and candidate indices are valid from the search that wrote them
// until the next search begins; nothing but Loop_search reads or writes the store.
#pragma once

#include <QtGlobal>

#include <vector>

#include "engine/hash_index.h"
#include "engine/loop_board.h"
#include "engine/loop_test.h"

class Tile;

namespace loop_search {

// A path of the search: a node of the tree of queued paths.
struct Node {
    Tile* tile;
    int tile_id;         // the tile's id, so that walks read the nodes alone
    int parent;          // -1 for the root
    int depth;           // the root's is 0
    int live_children;   // children that still hold their tile
    int mover_tiles;     // tiles of the walk from the root with a state above free
    int jump;            // an ancestor, so that any ancestor is reached in a few jumps
    int slot_down;       // the slot in which the parent's tile holds this one
    int slot_up;         // the slot in which this tile holds the parent's
    // Hashes of the walk from the root, so that a candidate is hashed without
    // walking it: `down` reads the walk root first, `up` weighs each tile by the
    // power of its depth.
    quint64 down;
    quint64 up;
    // Sums of the walk's step weights, root to node and node to root: a candidate's
    // cycle is named from them without walking it.
    quint64 forward;
    quint64 backward;
};

// What a walk back from a node reads of it, kept apart from the nodes: candidates
// are written out by thousands, and these take a sixth of the memory.
struct Walk_link {
    int parent;
    int tile_id;
    qint8 slot_down;
    qint8 slot_up;
};

// A candidate is kept as its nodes, whose walks stay valid: nodes are only freed
// at the end. Its tiles: N's walk back to the meeting node (exclusive), then P
// from the meeting node to its end, which holds N in `closing_slot`.
struct Candidate {
    int holder;        // N's node
    int meeting;       // the nearest node common to N's and P's walks (N's own when on P)
    int end;           // P's node
    int closing_slot;
};

// A meeting of a path with a held tile, and what is worked out of it.
struct Met {
    Candidate candidate;
    quint64 hash;  // of its tiles in walking order
    bool too_few_mover_tiles;
    quint64 cycle;     // the sum of its step weights
    quint64 reversed;  // the same, walked the other way
};

// How a candidate repeats an earlier one's cycle: walked the same way from
// another start, or walked back.
enum : quint8 { Rotated = 1, Reversed = 2 };
// What its check found: the leader's cycle, or the leader's very steps.
enum : quint8 { Confirmed = 1, Identical = 2 };

// Per candidate, whether it repeats the cycle of an earlier one, and what the
// tests found of that.
struct Repeat {
    quint64 cycle;          // the name of its cycle, walked its way
    int leader;             // the earlier candidate of that cycle, -1 for none
    quint8 kind;            // Rotated or Reversed
    quint8 check_reversed;  // a later candidate is this one walked back
    quint8 confirmed;       // 0, Confirmed or Identical
    quint8 same_interior;   // the kinds of repeat that choose this one's interior
};

// The length of the loop recorded under an interior key, whose ids are
// `recorded_ids` from `first` on.
struct Recorded {
    size_t first;
    size_t count;
    qsizetype length;
};

// One thread's scratch for the candidates it works on. A cache line each, so that
// threads resizing their own vectors never write a line another thread reads.
struct alignas(64) Worker_scratch {
    std::vector<quint8> marks;  // one 0 per board tile between tests
    std::vector<int> ids;
    std::vector<int> leader_ids;
    std::vector<Loop_step> steps;
};

}  // namespace loop_search

struct Loop_search_store {
    std::vector<loop_search::Node> nodes;
    std::vector<loop_search::Walk_link> walk;  // one per node
    std::vector<int> queue;                    // node indices, in queue order
    std::vector<int> live_node;                // per tile id, -1 while no queued path holds it
    // Powers of the tile hash's base and of its inverse, one per depth.
    std::vector<quint64> power;
    std::vector<quint64> inverse_power;
    // Every meeting of a path with a held tile that may pass rule 1, in the order met.
    std::vector<loop_search::Met> met;
    // Every candidate met so far, by the hash of its tiles (debug mode only).
    Hash_index candidates_met;
    // The candidates that go to the tests, in the order met, and whether each fails
    // rule 1 (only kept in debug mode, which reports every rejection).
    std::vector<loop_search::Candidate> candidates;
    std::vector<bool> too_few_mover_tiles;
    std::vector<loop_search::Repeat> repeats;  // one per candidate
    Hash_index cycles;  // the leaders, by the smaller of their cycle's two names
    // The tests of the batch being recorded and of the one being tested, and the
    // ids of each one's interior key (the key's text is written only for the
    // candidates that reach the rules).
    std::vector<Loop_test> tests[2];
    std::vector<std::vector<int>> interior_ids[2];
    std::vector<loop_search::Recorded> recorded;
    std::vector<int> recorded_ids;
    Hash_index recorded_keys;  // indices into `recorded`, by Interior_ids_hash
    std::vector<loop_search::Worker_scratch> workers;
};
