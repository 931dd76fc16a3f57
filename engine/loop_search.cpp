// The loop search after a piece move: the tree of paths from the placed tile, the
// candidates at the meetings of its paths, and their tests and recording in batches.
#include "engine/loop_search.h"

#include "engine/loop_interior_test.h"

#include "frontend/renderarea.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace loop_search;

namespace {

// A pseudo-random weight of one step from tile to tile, in that direction (the
// 64-bit mix of a splittable generator, applied to the two ids): summed over a
// loop's steps, which addition takes in any order, it names the cycle whatever tile
// the loop starts at. Walked the other way every step is another step, with its own
// weight, so the reversed cycle has a name of its own.
quint64 Step_weight(int from, int to)
{
    quint64 x = (quint64(quint32(from)) << 32 | quint32(to)) + 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Whether two loops' tile ids are one cycle: the same sequence from another start,
// or walked the other way when `reversed`. The position in `a` of the start of `b`,
// -1 when they are not.
int Same_cycle(const std::vector<int>& a, const std::vector<int>& b, bool reversed)
{
    const size_t n = a.size();
    if (n == 0 || n != b.size())
        return -1;
    const auto at = std::find(a.cbegin(), a.cend(), b.front());
    if (at == a.cend())
        return -1;
    const size_t p = size_t(at - a.cbegin());
    for (size_t j = 1; j < n; ++j)
        if (a[reversed ? (p + n - j) % n : (p + j) % n] != b[j])
            return -1;
    return int(p);
}

int Mover_tile(const Tile* tile)
{
    return tile->state > TILE_FREE ? 1 : 0;
}

// The tile sequence's hash is a polynomial in this odd base, modulo 2^64. Odd, so
// it has an inverse modulo 2^64, which the hash of a walk read upward needs.
constexpr quint64 hash_base = 0x9E3779B97F4A7C15ull;

// The inverse by Newton's iteration x <- x (2 - b x): an odd b is its own inverse
// modulo 8 (3 bits right), and each step doubles the bits that are right, so five
// steps reach 96 > 64 bits; the sixth costs nothing.
constexpr quint64 Inverse(quint64 base)
{
    quint64 inverse = base;
    for (int k = 0; k < 6; ++k)
        inverse *= 2 - base * inverse;
    return inverse;
}
constexpr quint64 hash_inverse = Inverse(hash_base);
static_assert(hash_base * hash_inverse == 1, "the hash base has no inverse");

// A tile's term in the hash: never 0, so a walk's hash tells its length too.
quint64 Weight(const Tile* tile)
{
    return quint64(tile->id) + 1;
}

// The node of the root alone, a walk of one tile: depth 0, its own jump, no slots and
// no steps.
Node Root_node(Tile* root)
{
    Node node{};
    node.tile = root;
    node.tile_id = root->id;
    node.parent = -1;
    node.mover_tiles = Mover_tile(root);
    node.down = Weight(root);
    node.up = Weight(root);
    return node;
}

// Candidates are tested in batches: while one is recorded here, the helpers test the
// next, and only two batches' keys are held at a time.
constexpr size_t batch = 2048;

}  // namespace

void RenderArea::Detect_path_loops_rooted_at_tile(Tile* root)
{
    Loop_search search(*this, loop_search_store);
    if (!search.Grow_paths(root))
        return;
    search.Work_out_meetings();
    search.Keep_distinct_candidates();
    search.Test_and_record();
}

Loop_search::Loop_search(RenderArea& area, Loop_search_store& store)
    : area(area),
      store(store),
      tiles(area.tiles),
      tile_count(area.tiles.size()),
      mover(area.player_to_move + 2),
      debug_mode(area.debug_mode)
{
}

bool Loop_search::On_board(const Tile* tile) const
{
    return tile->id >= 0 && tile->id < tile_count && tiles.at(tile->id) == tile;
}

bool Loop_search::Grow_paths(Tile* root)
{
    store.met.clear();
    if (!root || !On_board(root))
        return false;

    // The queued paths share their prefixes: every path is a node of a tree rooted
    // at the root, and a queued path is the walk from the root to its node. A tile
    // is appended only while no queued path holds it, so all queued paths that hold
    // a tile pass through one and the same node of it, its live node. That gives
    // the same answers as scanning the queue, without copying or scanning paths:
    // - a tile is held exactly when it has a live node;
    // - every queued path R holding the neighbour N yields the same candidate. When
    //   N lies on the path P being extended, R's walk from N meets P at N itself, so
    //   the candidate is P from N on. Otherwise nothing after N on R lies on P (such
    //   a tile's live node would put N on P), so the walk goes back from N to the
    //   first tile on P, which is where N's and P's walks from the root part: their
    //   nearest common node. The further holders only repeat that candidate, and a
    //   repeat is always rejected: it is a duplicate while the first is recorded,
    //   loses to the shorter loop that replaced it, or fails the same test again.
    // For the same reason a candidate met before, from another path, is skipped.
    std::vector<Node>& nodes = store.nodes;
    nodes.clear();
    std::vector<Walk_link>& walk = store.walk;
    walk.clear();
    std::vector<int>& queue = store.queue;
    queue.clear();
    std::vector<int>& live_node = store.live_node;
    live_node.assign(size_t(tile_count), -1);
    std::vector<Met>& met = store.met;
    // The hashes of the walks from the root, node by node (Horner's rule for
    // `down`, each tile's term times the power of its depth for `up`): a
    // candidate's hash is then worked out of its three nodes alone.
    std::vector<quint64>& power = store.power;
    std::vector<quint64>& inverse_power = store.inverse_power;
    power.assign({1, hash_base});
    inverse_power.assign({1, hash_inverse});

    nodes.push_back(Root_node(root));
    walk.push_back({-1, root->id, 0, 0});
    live_node[size_t(root->id)] = 0;
    queue.push_back(0);

    for (size_t front = 0; front < queue.size(); ++front) {
        const int at = queue[front];
        Tile* last = nodes[size_t(at)].tile;
        const int before_node = nodes[size_t(at)].parent;
        const Tile* before_last = before_node >= 0 ? nodes[size_t(before_node)].tile : nullptr;

        for (int slot = 0; slot < Tile::max_sides; ++slot) {
            Tile* next = last->neighbors[slot];
            if (!next || next == before_last || !On_board(next))
                continue;
            const bool qualifies = next->state == TILE_NEUTRAL
                                   || (next->state == root->state && next->piece);
            if (!qualifies)
                continue;

            const int holder = live_node[size_t(next->id)];
            if (holder < 0) {
                // A tile already held closes loops instead of extending, so every
                // path stays simple.
                const Node& parent = nodes[size_t(at)];
                const int depth = parent.depth + 1;
                // A candidate reads one power beyond the depth of its nodes.
                if (size_t(depth) + 1 == power.size()) {
                    power.push_back(power.back() * hash_base);
                    inverse_power.push_back(inverse_power.back() * hash_inverse);
                }
                // Jump pointers of skew-binary lengths: a node jumps as far as its
                // parent's jump jumps again when the parent's last two jumps were of
                // one length (a jump of twice that plus one), else to its parent. The
                // lengths are then 2^k - 1 and depend on the depth alone, so two nodes
                // of one depth jump to one depth, and Ancestor_at_depth takes at most
                // about three steps per bit of the depth (a few dozen for a path of
                // thousands of tiles), not one per level: paths on an open board run
                // to hundreds of tiles.
                const int jump = parent.jump;
                const int jump_of_jump = nodes[size_t(jump)].jump;
                const bool skew = parent.depth - nodes[size_t(jump)].depth
                                  == nodes[size_t(jump)].depth - nodes[size_t(jump_of_jump)].depth;
                Node child;
                child.tile = next;
                child.tile_id = next->id;
                child.parent = at;
                child.depth = depth;
                child.live_children = 0;
                child.mover_tiles = parent.mover_tiles + Mover_tile(next);
                child.jump = skew ? jump_of_jump : at;
                child.slot_down = last->Get_index_of_neighbor(next);
                child.slot_up = next->Get_index_of_neighbor(last);
                child.down = parent.down * hash_base + Weight(next);
                child.up = parent.up + Weight(next) * power[size_t(depth)];
                child.forward = parent.forward + Step_weight(last->id, next->id);
                child.backward = parent.backward + Step_weight(next->id, last->id);
                // `parent` lies in `nodes`: it is read in full before the vector grows.
                nodes.push_back(child);
                walk.push_back({at, next->id, qint8(child.slot_down), qint8(child.slot_up)});
                ++nodes[size_t(at)].live_children;
                live_node[size_t(next->id)] = int(nodes.size() - 1);
                queue.push_back(int(nodes.size() - 1));
                continue;
            }

            // Rule 1 bounded before the walks: the candidate's mover tiles are at most
            // those of both walks, less the root's counted twice. On an open board
            // most candidates fail it here.
            const Node& start = nodes[size_t(holder)];
            const Node& end = nodes[size_t(at)];
            if (Dropped_before_walks(next->sides,
                                     start.mover_tiles + end.mover_tiles - Mover_tile(root)))
                continue;

            // The rest of the candidate is worked out after the search, which only
            // appends nodes: their walks stay as they are.
            met.push_back({{holder, -1, at, last->Get_index_of_neighbor(next)}, 0, false, 0, 0});
        }

        // A path that did not extend leaves the queue and frees its tile, and so
        // does every prefix that no queued path passes through any more.
        for (int n = at; n >= 0 && nodes[size_t(n)].live_children == 0;) {
            live_node[size_t(nodes[size_t(n)].tile_id)] = -1;
            n = nodes[size_t(n)].parent;
            if (n >= 0)
                --nodes[size_t(n)].live_children;
        }
    }
    return true;
}

void Loop_search::Work_out_meetings()
{
    const std::vector<Node>& nodes = store.nodes;
    const std::vector<quint64>& power = store.power;
    const std::vector<quint64>& inverse_power = store.inverse_power;
    std::vector<Met>& met = store.met;
    Parallel_run(met.size(), [&](size_t k, size_t) {
        Met& current = met[k];
        Candidate& candidate = current.candidate;
        // Every node on a queued path is live, and a tile has one live node, so the
        // first of N's walk back on P is a node of P.
        candidate.meeting = Nearest_common_node(candidate.holder, candidate.end);

        // Rule 1 from the walks' counts alone: a failure records nothing.
        const Node& start = nodes[size_t(candidate.holder)];
        const Node& meeting = nodes[size_t(candidate.meeting)];
        const Node& end = nodes[size_t(candidate.end)];
        current.too_few_mover_tiles = Too_few_mover_tiles(
            start.tile->sides, start.mover_tiles + end.mover_tiles - 2 * meeting.mover_tiles
                                   + Mover_tile(meeting.tile));

        // The hash of the candidate's tiles in walking order, by Horner's rule: the
        // first tile's term times the highest power. P's part, the meeting node down
        // to P's end, is the end's `down` less the part above the meeting node
        // shifted past it. N's part, N up to the meeting node (exclusive), is the
        // difference of the two `up` sums, whose terms hold the powers of their
        // depths: divided by the power of the first depth it holds (times the
        // inverse's power), the deepest tile, met first, has the highest power.
        // Then N's part shifted past P's, and the length mixed in.
        const int length_down = end.depth - meeting.depth + 1;
        const quint64 above_meeting = meeting.parent >= 0 ? nodes[size_t(meeting.parent)].down : 0;
        const quint64 hash_down = end.down - above_meeting * power[size_t(length_down)];
        const quint64 hash_up = candidate.holder == candidate.meeting
                                    ? 0
                                    : (start.up - meeting.up)
                                          * inverse_power[size_t(meeting.depth + 1)];
        current.hash = (hash_up * power[size_t(length_down)] + hash_down)
                       ^ quint64(start.depth + length_down - meeting.depth);

        // The cycle's name: N's walk up to the meeting node, P's down from it, and the
        // closing step; walked the other way, each step reversed. Each part is a
        // difference of the sums from the root.
        current.cycle = (start.backward - meeting.backward) + (end.forward - meeting.forward)
                        + Step_weight(end.tile_id, start.tile_id);
        current.reversed = (start.forward - meeting.forward) + (end.backward - meeting.backward)
                           + Step_weight(start.tile_id, end.tile_id);
    }).Finish();
}

void Loop_search::Keep_distinct_candidates()
{
    // The tests read the board as it stands after the move: a flat copy, which the
    // move's capture floods read as well.
    area.loop_board.Copy(tiles);
    const bool mostly_mirrored = area.loop_board.Mostly_mirrored();

    std::vector<Candidate>& candidates = store.candidates;
    candidates.clear();
    std::vector<bool>& too_few_mover_tiles = store.too_few_mover_tiles;
    too_few_mover_tiles.clear();
    store.candidates_met.Clear();
    // A candidate whose cycle an earlier one has, from another start or the other way
    // round, and whose side choice cannot differ, floods the same tiles: it fails
    // the same test, or its key holds a loop of its length already, so it is
    // rejected without its test.
    std::vector<Repeat>& repeats = store.repeats;
    repeats.clear();
    Hash_index& cycles = store.cycles;
    cycles.Clear();
    if (debug_mode) {
        Keep_candidates_to_report();
        return;
    }

    // All those that may pass rule 1: one met before is a repeat of its cycle, which
    // its test confirms on the helper threads, and skipped there.
    for (const Met& current : store.met) {
        if (current.too_few_mover_tiles)
            continue;
        const int index = int(candidates.size());
        candidates.push_back(current.candidate);
        too_few_mover_tiles.push_back(false);

        // The same cycle met before, from this start or another, or walked the other
        // way, is a repeat if the tests confirm it. Indexed by the smaller name, which
        // a cycle has in either direction.
        const quint64 name = std::min(current.cycle, current.reversed);
        // Walked back, a loop sees what it saw only where every step does: worth
        // looking at only where nearly every step of the board does.
        const int leader = cycles.Find(name, [&](int other) {
            const quint64 cycle = repeats[size_t(other)].cycle;
            return cycle == current.cycle || (mostly_mirrored && cycle == current.reversed);
        });
        quint8 kind = Rotated;
        if (leader < 0) {
            cycles.Add(name, index);
        } else if (repeats[size_t(leader)].cycle != current.cycle) {
            kind = Reversed;
            repeats[size_t(leader)].check_reversed = 1;
        }
        repeats.push_back({current.cycle, leader, kind, 0, 0, 0});
    }
}

void Loop_search::Test_and_record()
{
    // The test fills read tiles only, so they run on several threads; the rules that
    // depend on order then run here, candidate by candidate, which makes the result
    // the same for any number of threads. A candidate the test rejects changes
    // nothing, so outside debug mode it is dropped without being recorded.
    store.recorded.clear();
    store.recorded_ids.clear();
    store.recorded_keys.Clear();
    // The length of the loop recorded under each key, by the hash of the key's ids,
    // which the tests work out on their threads.
    for (auto entry = area.path_loops.cbegin(); entry != area.path_loops.cend(); ++entry) {
        const std::vector<int>& ids = area.Path_loop_interior_ids(entry.value());
        Recorded& shortest = Shortest(ids, Interior_ids_hash(ids));
        shortest.length = std::min(shortest.length, entry.value()->size());
    }
    if (store.workers.size() < Parallel_run::Max_workers())
        store.workers.resize(Parallel_run::Max_workers());

    const size_t batches = (store.candidates.size() + batch - 1) / batch;
    if (batches > 0)
        Start_testing(0);
    for (size_t b = 0; b < batches; ++b) {
        testing->Finish();
        testing.reset();
        if (b + 1 < batches)
            Start_testing(b + 1);
        Record_batch(b);
    }
}

void Loop_search::Start_testing(size_t batch_number)
{
    const size_t first = batch_number * batch;
    std::vector<Loop_test>* tests = &store.tests[batch_number % 2];
    tests->resize(std::min(batch, store.candidates.size() - first));
    // Each keeps its memory for the batches that reuse its place.
    std::vector<std::vector<int>>* ids = &store.interior_ids[batch_number % 2];
    if (ids->size() < tests->size())
        ids->resize(tests->size());
    testing.emplace(tests->size(), [this, first, tests, ids](size_t k, size_t worker) {
        Test_candidate(first + k, &(*tests)[k], &(*ids)[k], &store.workers[worker]);
    });
}

void Loop_search::Test_candidate(size_t index, Loop_test* test, std::vector<int>* ids,
                                 Worker_scratch* scratch)
{
    ids->clear();
    if (store.too_few_mover_tiles[index])
        return;
    Repeat& repeat = store.repeats[index];
    if (repeat.leader >= 0) {
        Candidate_ids(store.candidates[index], &scratch->ids);
        Candidate_ids(store.candidates[size_t(repeat.leader)], &scratch->leader_ids);
        const bool reversed = repeat.kind == Reversed;
        if (const int start = Same_cycle(scratch->ids, scratch->leader_ids, reversed); start >= 0) {
            // The very same loop is rejected whatever side it chose.
            repeat.confirmed = start == 0 && !reversed ? Identical : Confirmed;
            return;
        }
    }
    if (scratch->marks.size() != size_t(tile_count))
        scratch->marks.assign(size_t(tile_count), 0);
    const Loop_board& board = area.loop_board;
    Candidate_steps(store.candidates[index], &scratch->steps);
    *test = Test_loop_interior_ids(board, scratch->steps, mover, &scratch->marks, ids);
    // The same steps from another start choose the same side unless it ran off the
    // tiling on both sides; walked back, also unless equal counts chose.
    if (test->missing_sides != 3) {
        repeat.same_interior |= Rotated;
        const auto mirrored = [&board](const Loop_step& step) {
            return board.Step_mirrored(step.tile, step.slot);
        };
        if (repeat.check_reversed && (test->missing_sides != 0 || !test->side_tied)
            && std::all_of(scratch->steps.cbegin(), scratch->steps.cend(), mirrored))
            repeat.same_interior |= Reversed;
    }
}

void Loop_search::Record_batch(size_t batch_number)
{
    if (debug_mode) {
        Record_batch_to_report(batch_number);
        return;
    }
    const size_t first = batch_number * batch;
    std::vector<Loop_test>& tests = store.tests[batch_number % 2];
    std::vector<std::vector<int>>& interior_ids = store.interior_ids[batch_number % 2];
    for (size_t k = 0; k < tests.size(); ++k) {
        const Candidate& candidate = store.candidates[first + k];
        if (const Repeat& repeat = store.repeats[first + k]; repeat.confirmed) {
            // The earlier candidate was tested and recorded before this one.
            if (repeat.confirmed == Identical
                || (store.repeats[size_t(repeat.leader)].same_interior & repeat.kind))
                continue;
            // A repeat whose side choice may differ is tested here, when it comes.
            if (own_marks.empty())
                own_marks.assign(size_t(tile_count), 0);
            Candidate_steps(candidate, &own_steps);
            tests[k] = Test_loop_interior_ids(area.loop_board, own_steps, mover, &own_marks,
                                              &interior_ids[k]);
        }
        Loop_test& test = tests[k];
        const std::vector<int>& ids = interior_ids[k];
        if (test.recapture || test.no_unowned || test.too_many_pieces)
            continue;
        // Rule 6 rejects a candidate no shorter than the loop recorded under its key,
        // whatever the rules before it say.
        if (Candidate_length(candidate) >= Shortest(ids, test.key_hash).length)
            continue;
        test.key = Interior_key(ids);
        test.ids = ids;
        delete Offer_to_rules(candidate, std::move(test), ids);
    }
    // The keys go now, not when the buffer is next filled on another thread.
    for (Loop_test& test : tests)
        test = Loop_test{};
}

QList<Tile*>* Loop_search::Offer_to_rules(const Candidate& candidate, Loop_test&& test,
                                          const std::vector<int>& ids)
{
    auto* loop = new QList<Tile*>;
    Candidate_tiles(candidate, loop);
    const size_t key_hash = test.key_hash;
    if (!area.Record_tested_loop(loop, std::move(test)))
        return loop;
    Shortest(ids, key_hash).length = loop->size();
    return nullptr;
}

// ---- Debug mode ----------------------------------------------------------------
// The rules report every rejection there, so every candidate reaches them: none is
// dropped before its walks or for what its test found, and none is taken for a
// repeat of another's cycle. Only the very same tiles met again are left out.

bool Loop_search::Dropped_before_walks(int shape, int mover_tiles_at_most) const
{
    return !debug_mode && Too_few_mover_tiles(shape, mover_tiles_at_most);
}

void Loop_search::Keep_candidates_to_report()
{
    const std::vector<Node>& nodes = store.nodes;
    std::vector<Candidate>& candidates = store.candidates;
    Hash_index& candidates_met = store.candidates_met;
    std::vector<int> current_ids;
    std::vector<int> other_ids;
    // The distinct ones in the order met.
    for (const Met& current : store.met) {
        const int index = int(candidates.size());
        const auto same = [&](int other) {
            const Candidate& earlier = candidates[size_t(other)];
            if (Candidate_length(earlier) != Candidate_length(current.candidate)
                || nodes[size_t(earlier.end)].tile != nodes[size_t(current.candidate.end)].tile)
                return false;
            Candidate_ids(earlier, &other_ids);
            Candidate_ids(current.candidate, &current_ids);
            return other_ids == current_ids;
        };
        if (candidates_met.Find(current.hash, same) >= 0)
            continue;
        candidates_met.Add(current.hash, index);
        candidates.push_back(current.candidate);
        store.too_few_mover_tiles.push_back(current.too_few_mover_tiles);
        store.repeats.push_back({current.cycle, -1, Rotated, 0, 0, 0});
    }
}

void Loop_search::Record_batch_to_report(size_t batch_number)
{
    const size_t first = batch_number * batch;
    std::vector<Loop_test>& tests = store.tests[batch_number % 2];
    std::vector<std::vector<int>>& interior_ids = store.interior_ids[batch_number % 2];
    for (size_t k = 0; k < tests.size(); ++k) {
        Loop_test& test = tests[k];
        const std::vector<int>& ids = interior_ids[k];
        if (!test.recapture && !test.no_unowned && !test.too_many_pieces) {
            test.key = Interior_key(ids);
            test.ids = ids;
        }
        const Candidate& candidate = store.candidates[first + k];
        if (QList<Tile*>* rejected = Offer_to_rules(candidate, std::move(test), ids)) {
            area.Append_console_message(QStringLiteral("game_info_message"),
                                        RenderArea::Loop_tile_ids(rejected));
            delete rejected;
        }
    }
    for (Loop_test& test : tests)
        test = Loop_test{};
}

Recorded& Loop_search::Shortest(const std::vector<int>& ids, size_t ids_hash)
{
    std::vector<Recorded>& recorded = store.recorded;
    std::vector<int>& recorded_ids = store.recorded_ids;
    int found = store.recorded_keys.Find(ids_hash, [&](int item) {
        const Recorded& entry = recorded[size_t(item)];
        return entry.count == ids.size()
               && std::equal(ids.cbegin(), ids.cend(), recorded_ids.cbegin() + qsizetype(entry.first));
    });
    if (found < 0) {
        found = int(recorded.size());
        recorded.push_back({recorded_ids.size(), ids.size(), std::numeric_limits<qsizetype>::max()});
        recorded_ids.insert(recorded_ids.end(), ids.cbegin(), ids.cend());
        store.recorded_keys.Add(ids_hash, found);
    }
    return recorded[size_t(found)];
}

qsizetype Loop_search::Candidate_length(const Candidate& candidate) const
{
    const std::vector<Node>& nodes = store.nodes;
    return qsizetype(nodes[size_t(candidate.holder)].depth + nodes[size_t(candidate.end)].depth
                     - 2 * nodes[size_t(candidate.meeting)].depth + 1);
}

template <class Out, class Make>
void Loop_search::Candidate_into(const Candidate& candidate, Out* out, Make&& make) const
{
    // N's walk up to the meeting node, then P's walk from it, which the parent links
    // give backwards, so it is written from the end.
    const std::vector<Walk_link>& walk = store.walk;
    const auto length = Candidate_length(candidate);
    out->resize(length);
    auto* const written = out->data();
    qsizetype up = 0;
    for (int n = candidate.holder; n != candidate.meeting; n = walk[size_t(n)].parent)
        written[up++] = make(walk[size_t(n)], walk[size_t(n)].slot_up);
    qsizetype down = length;
    int slot = candidate.closing_slot;
    for (int n = candidate.end; n != candidate.meeting; n = walk[size_t(n)].parent) {
        written[--down] = make(walk[size_t(n)], slot);
        slot = walk[size_t(n)].slot_down;
    }
    written[--down] = make(walk[size_t(candidate.meeting)], slot);
    Q_ASSERT(up == down);
}

void Loop_search::Candidate_tiles(const Candidate& candidate, QList<Tile*>* out) const
{
    Candidate_into(candidate, out, [this](const Walk_link& link, int) { return tiles.at(link.tile_id); });
}

void Loop_search::Candidate_ids(const Candidate& candidate, std::vector<int>* out) const
{
    Candidate_into(candidate, out, [](const Walk_link& link, int) { return link.tile_id; });
}

void Loop_search::Candidate_steps(const Candidate& candidate, std::vector<Loop_step>* out) const
{
    Candidate_into(candidate, out,
                   [](const Walk_link& link, int slot) { return Loop_step{link.tile_id, slot}; });
}

int Loop_search::Ancestor_at_depth(int node, int depth) const
{
    // The jump when it does not overshoot, else the parent (see Grow_paths).
    const std::vector<Node>& nodes = store.nodes;
    while (nodes[size_t(node)].depth > depth)
        node = nodes[size_t(nodes[size_t(node)].jump)].depth >= depth ? nodes[size_t(node)].jump
                                                                      : nodes[size_t(node)].parent;
    return node;
}

int Loop_search::Nearest_common_node(int a, int b) const
{
    // From one depth, both jump to one depth: while their jumps differ the common
    // node lies above the jumps' depth too, so both jump; else it is at or below
    // it, and both step to their parents.
    const std::vector<Node>& nodes = store.nodes;
    const int depth = std::min(nodes[size_t(a)].depth, nodes[size_t(b)].depth);
    a = Ancestor_at_depth(a, depth);
    b = Ancestor_at_depth(b, depth);
    while (a != b) {
        const bool apart = nodes[size_t(a)].jump != nodes[size_t(b)].jump;
        a = apart ? nodes[size_t(a)].jump : nodes[size_t(a)].parent;
        b = apart ? nodes[size_t(b)].jump : nodes[size_t(b)].parent;
    }
    return a;
}
