// Loop search: after a piece move, the simple paths from the placed tile over
// neutral tiles and the mover's covered tiles are explored breadth first, and every
// meeting of two paths becomes a candidate loop that the capture rules filter.
//
// The rules run in a fixed order and the first rejection ends the test. The order
// matters beyond speed: the interior key only exists after the test fill, and the
// half-perimeter and one-per-interior rules need that key, so reordering them
// changes which loops are recorded, and every client must record the same ones.
#include "frontend/renderarea.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

size_t Fingerprint(const QList<Tile*>* loop)
{
    return qHashRange(loop->cbegin(), loop->cend());
}

// Rule 1: fewer of the mover's tiles than this cannot surround a tile of the shape,
// the `sides` of the loop's first tile.
bool Too_few_mover_tiles(int shape, int mover_tiles)
{
    return (shape == SHAPE_HEX && mover_tiles < 2) || (shape == SHAPE_QUAD && mover_tiles < 3)
           || (shape == SHAPE_TRI && mover_tiles <= 6);
}

bool Too_few_mover_tiles(const QList<Tile*>& loop)
{
    int mover_tiles = 0;
    for (const Tile* tile : loop)
        if (tile->state > TILE_FREE)
            ++mover_tiles;
    return Too_few_mover_tiles(loop.constFirst()->sides, mover_tiles);
}

// The threads that help the calling thread test candidates: a pool of its own, so
// that nothing else queued on a shared pool can hold up a move.
QThreadPool& Helper_threads()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// Calls work(k, marks) for every k below count: the helper threads start at once,
// and Finish() joins them on this thread and returns when every k is done, so this
// thread can do other work in between. Each thread has its own visit marks,
// `mark_count` zeros, kept from one run to the next. A few items run on the
// finishing thread alone: handing them out would cost more than it saves.
class Parallel_run {
public:
    using Work = std::function<void(size_t, std::vector<quint8>*)>;

    Parallel_run(size_t count, Work work, size_t mark_count)
        : count(count), work(std::move(work)), mark_count(mark_count)
    {
        QThreadPool& pool = Helper_threads();
        const size_t wanted = std::min<size_t>(size_t(pool.maxThreadCount()) + 1, (count + 63) / 64);
        for (size_t t = 1; t < wanted; ++t, ++helpers)
            pool.start([this] {
                Run();
                helpers_done.release();
            });
    }
    // The helpers work on this object: it never ends before they do.
    ~Parallel_run() { Finish(); }
    Parallel_run(const Parallel_run&) = delete;
    Parallel_run& operator=(const Parallel_run&) = delete;

    void Finish()
    {
        if (finished)
            return;
        finished = true;
        Run();
        helpers_done.acquire(int(helpers));
    }

private:
    void Run()
    {
        constexpr size_t chunk = 16;
        static thread_local std::vector<quint8> marks;
        marks.assign(mark_count, 0);
        for (size_t from = next.fetch_add(chunk); from < count; from = next.fetch_add(chunk))
            for (size_t k = from; k < std::min(count, from + chunk); ++k)
                work(k, &marks);
    }

    const size_t count;
    const Work work;
    const size_t mark_count;
    std::atomic<size_t> next{0};
    QSemaphore helpers_done;
    size_t helpers = 0;
    bool finished = false;
};

// A set of numbered items by 64-bit hash, open addressing in one array: the search
// looks up every candidate it meets, tens of thousands a move, and a node-based hash
// spends most of that time allocating and freeing its nodes.
class Hash_index {
public:
    // Empties the set, keeping its memory.
    void Clear()
    {
        held = 0;
        if (++generation == 0) {
            // Stamps of earlier generations could read as current again.
            std::fill(table.begin(), table.end(), Slot{});
            generation = 1;
        }
    }

    // The item of this hash that `same(item)` confirms, -1 when none is held.
    template <class Same>
    int Find(quint64 hash, Same&& same) const
    {
        if (table.empty())
            return -1;
        for (size_t at = Bucket(hash); table[at].generation == generation;
             at = (at + 1) & (table.size() - 1))
            if (table[at].hash == hash && same(table[at].item))
                return table[at].item;
        return -1;
    }

    // Adds an item that Find does not hold.
    void Add(quint64 hash, int item)
    {
        if (2 * (held + 1) > table.size())
            Grow();
        size_t at = Bucket(hash);
        while (table[at].generation == generation)
            at = (at + 1) & (table.size() - 1);
        table[at] = {hash, item, generation};
        ++held;
    }

private:
    struct Slot {
        quint64 hash = 0;
        int item = -1;
        quint32 generation = 0;  // the slot is held in this generation only
    };

    // The hashes' low bits alone may be poorly spread: mixed first.
    size_t Bucket(quint64 hash) const
    {
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        return size_t(hash) & (table.size() - 1);
    }

    void Grow()
    {
        std::vector<Slot> old(std::max<size_t>(1024, table.size() * 2));
        old.swap(table);
        for (const Slot& slot : old) {
            if (slot.generation != generation)
                continue;
            size_t at = Bucket(slot.hash);
            while (table[at].generation == generation)
                at = (at + 1) & (table.size() - 1);
            table[at] = slot;
        }
    }

    std::vector<Slot> table;
    size_t held = 0;
    quint32 generation = 1;
};

// A pseudo-random weight of one step from tile to tile, in that direction: summed
// over a loop's steps it names the cycle whatever tile the loop starts at.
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

// The search's working storage, kept from one move to the next: on a large board it
// runs to megabytes, and fresh memory costs a page fault per page.
struct Search_storage {
    std::vector<Node> nodes;
    std::vector<Walk_link> walk;  // one per node
    std::vector<int> queue;  // node indices, in queue order
    std::vector<int> live_node;
    struct Met {
        Candidate candidate;
        quint64 hash;
        bool too_few_mover_tiles;
        quint64 cycle;     // the sum of its step weights
        quint64 reversed;  // the same, walked the other way
    };
    std::vector<Met> met;
    Hash_index candidates_met;
    std::vector<Candidate> candidates;
    std::vector<bool> too_few_mover_tiles;
    // Per candidate, whether it repeats the cycle of an earlier one, and what the
    // tests found of that.
    struct Repeat {
        quint64 cycle;          // the name of its cycle, walked its way
        int leader;             // the earlier candidate of that cycle, -1 for none
        quint8 kind;            // walked the leader's way or back
        quint8 check_reversed;  // a later candidate is this one walked back
        quint8 confirmed;       // its test found it the leader's cycle
        quint8 same_interior;   // which repeats of it choose its interior
    };
    std::vector<Repeat> repeats;
    Hash_index cycles;  // the leaders, by the smaller of their cycle's two names
    std::vector<RenderArea::Loop_test> tests[2];
    struct Recorded {
        QString key;
        qsizetype length;
    };
    std::vector<Recorded> recorded;
    Hash_index recorded_keys;
};

}  // namespace

QString RenderArea::Loop_tile_ids(const QList<Tile*>* loop)
{
    // Written as bytes first: a move can record a thousand loops, each a line.
    static thread_local std::vector<char> text;
    text.clear();
    for (const Tile* tile : *loop) {
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, tile->id);
        text.insert(text.end(), digits, written.ptr);
        text.push_back(',');
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

bool RenderArea::TileIdSort(const Tile* a, const Tile* b)
{
    // Strictly greater: std::sort needs a strict ordering, and tile ids are unique,
    // so this is the descending id order for any two different tiles.
    return a->id > b->id;
}

void RenderArea::Detect_path_loops_rooted_at_tile(Tile* root)
{
    const qsizetype tile_count = tiles.size();
    const auto on_board = [this, tile_count](const Tile* tile) {
        return tile->id >= 0 && tile->id < tile_count && tiles.at(tile->id) == tile;
    };
    if (!root || !on_board(root))
        return;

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
    // For the same reason a candidate met before, from another path, is skipped. The
    // candidates that reach the capture rules, in their order, and so the recorded
    // loops, are exactly those of the plain search.
    static thread_local Search_storage storage;
    std::vector<Node>& nodes = storage.nodes;
    nodes.clear();
    std::vector<Walk_link>& walk = storage.walk;
    walk.clear();
    std::vector<int>& queue = storage.queue;
    queue.clear();
    std::vector<int>& live_node = storage.live_node;
    live_node.assign(size_t(tile_count), -1);
    const auto Candidate_length = [&nodes](const Candidate& candidate) {
        return qsizetype(nodes[size_t(candidate.holder)].depth + nodes[size_t(candidate.end)].depth
                         - 2 * nodes[size_t(candidate.meeting)].depth + 1);
    };
    // Writes the candidate's steps in walking order into `out`, each as
    // `make(tile, slot to the next tile)`: N's walk up to the meeting node, then P's
    // walk from it, which the parent links give backwards.
    const auto Candidate_into = [&walk, &Candidate_length](const Candidate& candidate,
                                                            auto* out, auto&& make) {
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
    };
    const auto Candidate_tiles = [this, &Candidate_into](const Candidate& candidate,
                                                         QList<Tile*>* out) {
        Candidate_into(candidate, out,
                       [this](const Walk_link& link, int) { return tiles.at(link.tile_id); });
    };
    const auto Candidate_ids = [&Candidate_into](const Candidate& candidate, std::vector<int>* out) {
        Candidate_into(candidate, out, [](const Walk_link& link, int) { return link.tile_id; });
    };
    const auto Candidate_steps = [&Candidate_into](const Candidate& candidate,
                                                   std::vector<Loop_step>* out) {
        Candidate_into(candidate, out,
                       [](const Walk_link& link, int slot) { return Loop_step{link.tile_id, slot}; });
    };
    // Paths grow long on an open board, so ancestors are found by jumps.
    const auto Ancestor_at_depth = [&nodes](int node, int depth) {
        while (nodes[size_t(node)].depth > depth)
            node = nodes[size_t(nodes[size_t(node)].jump)].depth >= depth
                       ? nodes[size_t(node)].jump
                       : nodes[size_t(node)].parent;
        return node;
    };
    const auto Nearest_common_node = [&nodes, &Ancestor_at_depth](int a, int b) {
        const int depth = std::min(nodes[size_t(a)].depth, nodes[size_t(b)].depth);
        a = Ancestor_at_depth(a, depth);
        b = Ancestor_at_depth(b, depth);
        while (a != b) {
            const bool apart = nodes[size_t(a)].jump != nodes[size_t(b)].jump;
            a = apart ? nodes[size_t(a)].jump : nodes[size_t(a)].parent;
            b = apart ? nodes[size_t(b)].jump : nodes[size_t(b)].parent;
        }
        return a;
    };
    // Every candidate met so far, by a hash of its tiles in order.
    Hash_index& candidates_met = storage.candidates_met;
    candidates_met.Clear();
    // The distinct candidates in the order met, and whether each fails rule 1 (only
    // kept in debug mode, which reports every rejection). The search never looks at
    // what the rules decide, so they are tested after it, and recorded in this order.
    // Every meeting of a path with a held tile that may pass rule 1, in the order met.
    using Met = Search_storage::Met;
    std::vector<Met>& met = storage.met;
    met.clear();
    std::vector<Candidate>& candidates = storage.candidates;
    candidates.clear();
    std::vector<bool>& too_few_mover_tiles = storage.too_few_mover_tiles;
    too_few_mover_tiles.clear();
    // A candidate whose cycle an earlier one has, from another start or the other way
    // round, and whose side choice cannot differ, floods the same tiles: it fails
    // the same test, or its key holds a loop of its length already, so it is
    // rejected without its test.
    enum : quint8 { Rotated = 1, Reversed = 2 };
    enum : quint8 { Confirmed = 1, Identical = 2 };
    std::vector<Search_storage::Repeat>& repeats = storage.repeats;
    repeats.clear();
    Hash_index& cycles = storage.cycles;
    cycles.Clear();
    std::vector<int> current_ids;
    std::vector<int> other_ids;
    const auto Mover_tile = [](const Tile* tile) { return tile->state > TILE_FREE ? 1 : 0; };

    // A polynomial hash of the tile sequence, modulo 2^64: powers of an odd base and
    // of its inverse, one per depth.
    constexpr quint64 base = 0x9E3779B97F4A7C15ull;
    quint64 inverse = base;
    for (int k = 0; k < 6; ++k)
        inverse *= 2 - base * inverse;
    Q_ASSERT(base * inverse == 1);
    std::vector<quint64> power{1, base};
    std::vector<quint64> inverse_power{1, inverse};
    const auto Weight = [](const Tile* tile) { return quint64(tile->id) + 1; };

    nodes.push_back(
        {root, root->id, -1, 0, 0, Mover_tile(root), 0, 0, 0, Weight(root), Weight(root), 0, 0});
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
            if (!next || next == before_last || !on_board(next))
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
                    power.push_back(power.back() * base);
                    inverse_power.push_back(inverse_power.back() * inverse);
                }
                // Jumps of skew-binary lengths, which depend on the depth alone, so two
                // nodes of one depth jump to one depth.
                const int jump = parent.jump;
                const int jump_of_jump = nodes[size_t(jump)].jump;
                const bool skew = parent.depth - nodes[size_t(jump)].depth
                                  == nodes[size_t(jump)].depth - nodes[size_t(jump_of_jump)].depth;
                nodes.push_back({next, next->id, at, depth, 0, parent.mover_tiles + Mover_tile(next),
                                 skew ? jump_of_jump : at, last->Get_index_of_neighbor(next),
                                 next->Get_index_of_neighbor(last),
                                 parent.down * base + Weight(next),
                                 parent.up + Weight(next) * power[size_t(depth)],
                                 parent.forward + Step_weight(last->id, next->id),
                                 parent.backward + Step_weight(next->id, last->id)});
                walk.push_back({at, next->id, qint8(nodes.back().slot_down),
                                qint8(nodes.back().slot_up)});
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
            if (!debug_mode
                && Too_few_mover_tiles(next->sides, start.mover_tiles + end.mover_tiles
                                                        - Mover_tile(root)))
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

    // The test fills read tiles only, so they run on several threads; the rules that
    // depend on order then run here, candidate by candidate, which makes the result
    // the same for any number of threads. In batches, to bound the memory the keys
    // take. A candidate the test rejects changes nothing, so outside debug mode it
    // is dropped without being recorded.
    // Each meeting's candidate, on several threads: the meeting node, rule 1 and the
    // hash.
    Parallel_run(met.size(), [&](size_t k, std::vector<quint8>*) {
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

        // The hash of N's walk up to the meeting node, then of P from it on.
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
        // closing step; walked the other way, each step reversed.
        current.cycle = (start.backward - meeting.backward) + (end.forward - meeting.forward)
                        + Step_weight(end.tile_id, start.tile_id);
        current.reversed = (start.forward - meeting.forward) + (end.backward - meeting.backward)
                           + Step_weight(start.tile_id, end.tile_id);
    }, 0).Finish();

    loop_board.Copy(tiles);
    const Loop_board& board = loop_board;
    const bool mostly_mirrored = board.Mostly_mirrored();
    // In debug mode, which reports every candidate, the distinct ones in the order
    // met. Otherwise all of them: one met before is a repeat of its cycle, which its
    // test confirms on the helper threads, and skipped there.
    for (const Met& current : met) {
        if (current.too_few_mover_tiles && !debug_mode)
            continue;
        const int index = int(candidates.size());
        if (debug_mode) {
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
        }
        candidates.push_back(current.candidate);
        too_few_mover_tiles.push_back(current.too_few_mover_tiles);

        // The same cycle met before, from this start or another, or walked the other
        // way, is a repeat if the tests confirm it.
        int leader = -1;
        quint8 kind = Rotated;
        if (!debug_mode) {
            // Indexed by the smaller name, which a cycle has in either direction.
            const quint64 name = std::min(current.cycle, current.reversed);
            // Walked back, a loop sees what it saw only where every step does: worth
            // looking at only where nearly every step of the board does.
            leader = cycles.Find(name, [&](int other) {
                const quint64 cycle = repeats[size_t(other)].cycle;
                return cycle == current.cycle || (mostly_mirrored && cycle == current.reversed);
            });
            if (leader < 0) {
                cycles.Add(name, index);
            } else if (repeats[size_t(leader)].cycle != current.cycle) {
                kind = Reversed;
                repeats[size_t(leader)].check_reversed = 1;
            }
        }
        repeats.push_back({current.cycle, leader, kind, 0, 0, 0});
    }

    // The length of the loop recorded under each key, by the key's hash, which the
    // tests computed on their threads.
    using Recorded = Search_storage::Recorded;
    std::vector<Recorded>& recorded = storage.recorded;
    recorded.clear();
    Hash_index& recorded_keys = storage.recorded_keys;
    recorded_keys.Clear();
    const auto Shortest = [&](const QString& key, size_t key_hash) -> Recorded& {
        int found = recorded_keys.Find(
            key_hash, [&](int item) { return recorded[size_t(item)].key == key; });
        if (found < 0) {
            found = int(recorded.size());
            recorded.push_back({key, std::numeric_limits<qsizetype>::max()});
            recorded_keys.Add(key_hash, found);
        }
        return recorded[size_t(found)];
    };
    for (auto entry = path_loops.cbegin(); entry != path_loops.cend(); ++entry) {
        Recorded& shortest = Shortest(entry.key(), qHash(entry.key()));
        shortest.length = std::min(shortest.length, entry.value()->size());
    }
    // While one batch is recorded here, the helpers test the next.
    constexpr size_t batch = 2048;
    const size_t batches = (candidates.size() + batch - 1) / batch;
    std::vector<Loop_test>* batch_tests[2] = {&storage.tests[0], &storage.tests[1]};
    std::optional<Parallel_run> testing;
    const auto Start_testing = [&](size_t b) {
        const size_t first = b * batch;
        std::vector<Loop_test>* tests = batch_tests[b % 2];
        tests->resize(std::min(batch, candidates.size() - first));
        testing.emplace(tests->size(), [&, first, tests](size_t k, std::vector<quint8>* marks) {
            const size_t index = first + k;
            if (too_few_mover_tiles[index])
                return;
            Search_storage::Repeat& repeat = repeats[index];
            if (repeat.leader >= 0) {
                static thread_local std::vector<int> ids;
                static thread_local std::vector<int> leader_ids;
                Candidate_ids(candidates[index], &ids);
                Candidate_ids(candidates[size_t(repeat.leader)], &leader_ids);
                const bool reversed = repeat.kind == Reversed;
                if (const int start = Same_cycle(ids, leader_ids, reversed); start >= 0) {
                    // The very same loop is rejected whatever side it chose.
                    repeat.confirmed = start == 0 && !reversed ? Identical : Confirmed;
                    return;
                }
            }
            static thread_local std::vector<Loop_step> steps;
            Candidate_steps(candidates[index], &steps);
            const Loop_test& test = (*tests)[k] = Test_loop_interior(board, steps, marks);
            // The same steps from another start choose the same side unless it ran off
            // the tiling on both sides; walked back, also unless equal counts chose.
            if (test.missing_sides != 3) {
                repeat.same_interior |= Rotated;
                const auto mirrored = [&board](const Loop_step& step) {
                    return board.Step_mirrored(step.tile, step.slot);
                };
                if (repeat.check_reversed && (test.missing_sides != 0 || !test.side_tied)
                    && std::all_of(steps.cbegin(), steps.cend(), mirrored))
                    repeat.same_interior |= Reversed;
            }
        }, size_t(tile_count));
    };
    // A repeat whose side choice may differ is tested here, when it comes.
    std::vector<quint8> own_marks;
    std::vector<Loop_step> own_steps;
    if (batches > 0)
        Start_testing(0);
    for (size_t b = 0; b < batches; ++b) {
        testing->Finish();
        testing.reset();
        if (b + 1 < batches)
            Start_testing(b + 1);

        const size_t first = b * batch;
        std::vector<Loop_test>& tests = *batch_tests[b % 2];
        for (size_t k = 0; k < tests.size(); ++k) {
            if (const Search_storage::Repeat& repeat = repeats[first + k]; repeat.confirmed) {
                // The earlier candidate was tested and recorded before this one.
                if (repeat.confirmed == Identical
                    || (repeats[size_t(repeat.leader)].same_interior & repeat.kind))
                    continue;
                if (own_marks.empty())
                    own_marks.assign(size_t(tile_count), 0);
                Candidate_steps(candidates[first + k], &own_steps);
                tests[k] = Test_loop_interior(board, own_steps, &own_marks);
            }
            const Loop_test& test = tests[k];
            if (!debug_mode) {
                if (test.recapture || test.no_unowned || test.too_many_pieces)
                    continue;
                // Rule 6 rejects a candidate no shorter than the loop recorded under
                // its key, whatever the rules before it say.
                if (Candidate_length(candidates[first + k])
                    >= Shortest(test.key, test.key_hash).length)
                    continue;
            }
            auto* loop = new QList<Tile*>;
            Candidate_tiles(candidates[first + k], loop);
            if (Record_tested_loop(loop, test)) {
                Shortest(test.key, test.key_hash).length = loop->size();
            } else {
                if (debug_mode)
                    Append_console_message(QStringLiteral("game_info_message"),
                                           Loop_tile_ids(loop));
                delete loop;
            }
        }
        // The keys go now, not when the buffer is next filled on another thread.
        for (Loop_test& test : tests)
            test = Loop_test{};
    }
}

bool RenderArea::Record_loop_path(QList<Tile*>* loop)
{
    if (!loop || loop->isEmpty())
        return false;
    std::vector<quint8> marks(size_t(tiles.size()), 0);
    std::vector<Loop_step> steps;
    Loop_steps(*loop, &steps);
    const Loop_test test = Too_few_mover_tiles(*loop)
                               ? Loop_test{}
                               : Test_loop_interior(Loop_board(tiles), steps, &marks);
    return Record_tested_loop(loop, test);
}

bool RenderArea::Record_tested_loop(QList<Tile*>* loop, const Loop_test& test)
{
    if (!loop || loop->isEmpty())
        return false;

    // 1. Enough of the mover's tiles: fewer cannot surround a tile of this shape.
    if (Too_few_mover_tiles(*loop)) {
        if (debug_mode)
            Append_console_message(QStringLiteral("game_info_message"),
                                   QStringLiteral("=> Reject loop (no interior possible):"));
        return false;
    }

    // 2. Duplicate: the same cycle reached from two queued paths.
    const size_t fingerprint = Fingerprint(loop);
    const auto same_hash = path_loop_fingerprints.equal_range(fingerprint);
    for (auto recorded = same_hash.first; recorded != same_hash.second; ++recorded) {
        if (**recorded == *loop) {
            if (debug_mode)
                Append_console_message(QStringLiteral("game_info_message"),
                                       QStringLiteral("=> Reject loop (duplicate):"));
            return false;
        }
    }

    // 3. Test fill (done beforehand, on the board as it stands: no capture has run).
    if (test.recapture || test.no_unowned || test.too_many_pieces) {
        if (debug_mode) {
            // The last reason that holds, in this order, is the one reported.
            QString reason;
            if (test.no_unowned)
                reason = QStringLiteral("=> Reject loop (no unowned interior):");
            if (test.recapture)
                reason = QStringLiteral("=> Reject loop (prevent recapture):");
            if (test.too_many_pieces)
                reason = QStringLiteral("=> Reject loop (contains more than 2 of opponent pieces):");
            Append_console_message(QStringLiteral("game_info_message"), reason);
        }
        return false;
    }

    // 4. Interior key: two loops that would capture the same tiles share it.
    const QString& key = test.key;

    // 5. Half the perimeter: on a board ringed by neutral tiles a loop along the rim
    // could otherwise claim either half of the board.
    if (perimeter_all_neutral) {
        // The perimeter list holds exactly the tiling's border tiles, and the links
        // never change after growth: the border test answers the same, at once.
        int on_perimeter = 0;
        for (const Tile* tile : std::as_const(*loop))
            if (tile->Tile_is_border())
                ++on_perimeter;
        if (on_perimeter > perimeter_tiles.size() / 2 + 1) {
            if (debug_mode)
                Append_console_message(
                    QStringLiteral("game_info_message"),
                    QStringLiteral("=> Reject loop (includes more than half perimiter):"));
            return false;
        }
    }

    // 6. One loop per interior, the shortest; of equal ones the first met.
    if (path_loops.contains(key)) {
        const QList<QList<Tile*>*> previous = path_loops.values(key);
        for (const QList<Tile*>* other : previous)
            if (loop->size() >= other->size())
                return false;
        path_loops.remove(key);
        for (const QList<Tile*>* other : previous)
            path_loop_fingerprints.remove(Fingerprint(other), other);
        qDeleteAll(previous);
        path_loops.insert(key, loop);
        path_loop_fingerprints.insert(fingerprint, loop);
        if (debug_mode)
            Append_console_message(
                QStringLiteral("game_info_message"),
                QStringLiteral("=> Rejecting previous shorter loop with same interior):"));
        return true;
    }
    path_loops.insert(key, loop);
    path_loop_fingerprints.insert(fingerprint, loop);
    return true;
}

void RenderArea::Delete_path_loops()
{
    qDeleteAll(path_loops);
    path_loops.clear();
    path_loop_fingerprints.clear();
    path_loop_lines.clear();
}
