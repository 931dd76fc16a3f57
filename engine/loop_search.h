// Loop_search: one run of the loop search after a piece move, as its phases. The
// paths from the placed tile are grown breadth first as a tree, every meeting of a
// path with a held tile becomes a candidate loop, and the candidates go through the
// capture rules in the order met (RenderArea::Record_tested_loop).
//
// Assumption: the phases run in order, each reading what the one before left in the
// store; the candidates that reach the rules, in their order, are exactly those of
// the plain search that scans a queue of copied paths, so every client and the
// referee record the same loops whatever the number of threads.
#pragma once

#include <QList>

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/game_types.h"
#include "engine/loop_search_store.h"
#include "engine/parallel_run.h"
#include "engine/tile.h"

class RenderArea;

// Rule 1: fewer of the mover's tiles than this cannot surround a tile of the shape,
// the `sides` of the loop's first tile.
inline bool Too_few_mover_tiles(int shape, int mover_tiles)
{
    return (shape == SHAPE_HEX && mover_tiles < 2) || (shape == SHAPE_QUAD && mover_tiles < 3)
           || (shape == SHAPE_TRI && mover_tiles <= 6);
}

class Loop_search {
public:
    Loop_search(RenderArea& area, Loop_search_store& store);

    // The paths from the root, and every meeting of one with a tile another holds.
    // False, with nothing found, when the root is not a board tile.
    bool Grow_paths(Tile* root);
    // Each meeting's candidate, on several threads: its meeting node, rule 1 from
    // the walks' counts, the hash of its tiles and the names of its cycle.
    void Work_out_meetings();
    // The candidates that go to the tests, and which repeat an earlier one's cycle.
    void Keep_distinct_candidates();
    // The tests on several threads, a batch ahead; the rules that depend on order
    // here, candidate by candidate.
    void Test_and_record();

private:
    using Candidate = loop_search::Candidate;
    using Node = loop_search::Node;

    // Inline: called per node or per candidate, and defined in loop_search.cpp, the
    // one file that calls them.
    inline bool On_board(const Tile* tile) const;
    inline qsizetype Candidate_length(const Candidate& candidate) const;
    // Writes the candidate's steps in walking order into `out`, each as
    // `make(link, slot to the next tile)`.
    template <class Out, class Make>
    inline void Candidate_into(const Candidate& candidate, Out* out, Make&& make) const;
    inline void Candidate_tiles(const Candidate& candidate, QList<Tile*>* out) const;
    inline void Candidate_ids(const Candidate& candidate, std::vector<int>* out) const;
    inline void Candidate_steps(const Candidate& candidate, std::vector<Loop_step>* out) const;
    inline int Ancestor_at_depth(int node, int depth) const;
    inline int Nearest_common_node(int a, int b) const;

    // The test of one candidate of a batch, on a worker thread.
    inline void Test_candidate(size_t index, Loop_test* test, std::vector<int>* ids,
                               loop_search::Worker_scratch* scratch);
    void Start_testing(size_t batch_number);
    // The rules that depend on order, for one tested batch.
    void Record_batch(size_t batch_number);
    // Hands a candidate and its test to the capture rules, which keep the loop they
    // record; the loop they reject is returned, for the caller to free.
    QList<Tile*>* Offer_to_rules(const Candidate& candidate, Loop_test&& test,
                                 const std::vector<int>& ids);
    // The record of the loop kept under the key of these ids, created empty when
    // there is none.
    loop_search::Recorded& Shortest(const std::vector<int>& ids, size_t ids_hash);

    // Debug mode, where the rules report every rejection: these are its ways through
    // the phases above, which branch to them, so that the game's way reads without.
    // Whether a meeting is dropped by the bound on rule 1 before its walks (never in
    // debug mode).
    inline bool Dropped_before_walks(int shape, int mover_tiles_at_most) const;
    // Every distinct candidate, rule 1 or not, none taken for a repeat.
    void Keep_candidates_to_report();
    // Every candidate of the batch to the rules, and the tiles of each they reject
    // to the console.
    void Record_batch_to_report(size_t batch_number);

    RenderArea& area;
    Loop_search_store& store;
    const QList<Tile*>& tiles;
    const qsizetype tile_count;
    const int mover;  // the mover's owner code
    const bool debug_mode;
    std::optional<Parallel_run> testing;  // the batch being tested
    // Marks and steps of the repeats tested here, when they come.
    std::vector<quint8> own_marks;
    std::vector<Loop_step> own_steps;
};
