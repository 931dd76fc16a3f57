// Loop interior and territory capture: which side of a closed loop is its
// interior, the flood of that interior from the loop, and the capture after a move.
//
// The flood stops only at the loop's own tiles, which are marked visited first; it
// passes through neutral, omitted and the owner's tiles and changes only free and
// other players' tiles. Every visit mark is 0 again when a flood returns.
#include "frontend/renderarea.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

#include "engine/loop_interior_test.h"

namespace {

// Which side of the loop is its interior: 1 for the slot-after side, 0 for the
// slot-before side, from the side tiles of every step in walking order. `mark(id)`
// is the tile's visit mark, 1 on the loop's tiles, which the caller has marked, and
// 0 elsewhere; it counts the distinct tiles on each side in one pass: 2 counted on
// the slot-after side, 4 on the slot-before side. The loop's marks stay; every
// other mark set here is 0 again on return. `counted`, when given, is set to the
// number of steps counted before one that lacks a side tile (all of them when none
// does), and `tied` to whether equal counts decided.
template <class Mark>
int Interior_side_of_marked_loop(const std::vector<Step_sides>& beside, Mark&& mark,
                                 size_t* counted = nullptr, bool* tied = nullptr)
{
    constexpr int on_loop = 1;
    constexpr int after = 2;
    constexpr int before = 4;

    int side = -1;
    int after_count = 0;
    int before_count = 0;
    size_t steps = 0;
    for (; steps < beside.size(); ++steps) {
        const int a = beside[steps].after;
        const int b = beside[steps].before;
        // A missing neighbour means that side runs off the tiling: it is the outside.
        if (a < 0)
            side = 0;
        else if (b < 0)
            side = 1;
        if (side >= 0)
            break;
        if (!(mark(a) & (on_loop | after))) {
            mark(a) |= after;
            ++after_count;
        }
        if (!(mark(b) & (on_loop | before))) {
            mark(b) |= before;
            ++before_count;
        }
    }

    for (size_t k = 0; k < steps; ++k)
        for (const int tile : {beside[k].after, beside[k].before})
            if (mark(tile) != on_loop)
                mark(tile) = 0;

    // The interior is the side touching fewer tiles; a tie goes to the slot-after side.
    if (side < 0)
        side = after_count <= before_count ? 1 : 0;
    if (counted)
        *counted = steps;
    if (tied)
        *tied = steps == beside.size() && after_count == before_count;
    return side;
}

// The same from the loop and unmarked tiles: every mark is 0 again on return.
// `board` is a `Loop_board` or `Tile_links`.
template <class Board, class Mark>
int Interior_side(const Board& board, const std::vector<Loop_step>& loop, Mark&& mark)
{
    static thread_local std::vector<Step_sides> beside;
    beside.clear();
    for (const Loop_step& step : loop) {
        mark(step.tile) = 1;
        beside.push_back(Sides_of_step(board, step));
    }
    const int side = Interior_side_of_marked_loop(beside, mark);
    for (const Loop_step& step : loop)
        mark(step.tile) = 0;
    return side;
}

// Depth first from `start`, which the caller has checked is unmarked, through
// neighbour slots 0 to 5 (the order of the recursive form), on an explicit stack:
// an interior can hold every tile of the board. `mark(node)` is the visit mark;
// every tile reached is marked and passed to `visit` once.
template <class Board, class Mark, class Visit>
void Flood(const Board& board, typename Board::Node start, Mark&& mark, Visit&& visit)
{
    struct Frame {
        typename Board::Node tile;
        int next_slot;
    };
    // One stack for every flood of the thread: a loop test floods from many seeds,
    // and each would otherwise allocate its own.
    static thread_local std::vector<Frame> stack;
    stack.clear();
    mark(start) = 1;
    visit(start);
    stack.push_back({start, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_slot >= Tile::max_sides) {
            stack.pop_back();
            continue;
        }
        const auto next = board.Next(top.tile, top.next_slot++);
        if (Board::Exists(next) && !mark(next)) {
            mark(next) = 1;
            visit(next);
            stack.push_back({next, 0});
        }
    }
}

// Floods the loop's interior on `side` from every step's seed, the neighbour
// toward that side; the loop's tiles, marked first, are its walls. The loop's marks
// are 0 again on return; the caller clears those of the tiles reached.
template <class Board, class Mark, class Visit>
void Flood_interior(const Board& board, const std::vector<Loop_step>& loop, int side,
                    Mark&& mark, Visit&& visit)
{
    for (const Loop_step& step : loop)
        mark(board.Node_of(step.tile)) = 1;
    for (const Loop_step& step : loop) {
        const int seed = board.Neighbor(
            step.tile, Tile::Wrap_slot(step.slot, side == 1 ? 1 : -1, board.Sides(step.tile)));
        if (seed >= 0 && !mark(board.Node_of(seed)))
            Flood(board, board.Node_of(seed), mark, visit);
    }
    for (const Loop_step& step : loop)
        mark(board.Node_of(step.tile)) = 0;
}

// The loop's owner: the state of its first tile in walking order that is not
// neutral (0 when the whole loop is neutral).
template <class State>
int Loop_owner(const std::vector<Loop_step>& loop, State&& state)
{
    for (const Loop_step& step : loop)
        if (state(step.tile) != TILE_NEUTRAL)
            return state(step.tile);
    return TILE_NEUTRAL;
}

}  // namespace

int RenderArea::Determine_interior_of_path_loop(const QList<Tile*>* loop) const
{
    static thread_local std::vector<Loop_step> steps;
    Loop_steps(*loop, &steps);
    return Interior_side(Tile_links{tiles}, steps,
                         [this](int id) -> int& { return tiles.at(id)->visited; });
}

void RenderArea::Fill_interior_of_path_loop(QList<Tile*>* loop, int side, bool capture)
{
    static thread_local std::vector<Loop_step> steps;
    Loop_steps(*loop, &steps);
    const int owner = Loop_owner(steps, [this](int id) { return tiles.at(id)->state; });
    const qsizetype reached_before = loop_interior_tiles.size();
    const qsizetype unowned_before = loop_unowned_tiles.size();

    // Tiles met in this flood are new to the list, since each is visited once; only
    // what the caller left in it beforehand needs the membership test.
    Flood_interior(Tile_links{tiles}, steps, side, [](Tile* tile) -> int& { return tile->visited; },
                   [&](Tile* tile) { Take_interior_tile(tile, capture, owner, unowned_before); });

    // Marks are 0 outside a flood, so only the tiles this flood reached carry one.
    for (qsizetype k = reached_before; k < loop_interior_tiles.size(); ++k)
        loop_interior_tiles.at(k)->visited = 0;
}

void RenderArea::Capture_loop_interior(const Loop_board& board, const QList<Tile*>& loop,
                                       const std::vector<int>& interior_ids,
                                       std::vector<quint8>* marks)
{
    static thread_local std::vector<Loop_step> steps;
    Loop_steps(loop, &steps);
    const int owner = Loop_owner(steps, [this](int id) { return tiles.at(id)->state; });

    // The ids list what the interior held to capture before this move's captures
    // began, and a capture only makes tiles the owner's: when the owner holds every
    // one of them, the flood would find nothing and change nothing.
    const bool left_to_capture =
        std::any_of(interior_ids.cbegin(), interior_ids.cend(), [this, owner](int id) {
            const int state = tiles.at(id)->state;
            return state > TILE_NEUTRAL && state != owner;
        });
    if (!left_to_capture)
        return;

    const auto mark = [marks](int id) -> quint8& { return (*marks)[size_t(id)]; };
    const int side = Interior_side(board, steps, mark);
    const qsizetype reached_before = loop_interior_tiles.size();
    const qsizetype unowned_before = loop_unowned_tiles.size();
    Flood_interior(board, steps, side, mark, [&](int id) {
        Take_interior_tile(tiles.at(id), true, owner, unowned_before);
    });
    for (qsizetype k = reached_before; k < loop_interior_tiles.size(); ++k)
        mark(loop_interior_tiles.at(k)->id) = 0;
}

void Tile::Fill_interior_of_path_loop(bool capture, int owner, RenderArea* area)
{
    // The flood of one seed; the caller clears the marks of the tiles it reached.
    const qsizetype unowned_before = area->loop_unowned_tiles.size();
    Flood(Tile_links{area->tiles}, this, [](Tile* tile) -> int& { return tile->visited; },
          [&](Tile* tile) { area->Take_interior_tile(tile, capture, owner, unowned_before); });
}

void RenderArea::Take_interior_tile(Tile* tile, bool capture, int owner, qsizetype unowned_before)
{
    loop_interior_tiles.append(tile);
    if (tile->state <= TILE_NEUTRAL || tile->state == owner)
        return;
    const auto listed_end = loop_unowned_tiles.cbegin() + unowned_before;
    if (std::find(loop_unowned_tiles.cbegin(), listed_end, tile) == listed_end)
        loop_unowned_tiles.append(tile);
    if (tile->piece) {
        const int seat = tile->state - TILE_PLAYER_1;
        if (seat >= 0 && seat < 3 && !loop_piece_ids[seat].contains(tile->piece->id))
            loop_piece_ids[seat].append(tile->piece->id);
    }
    if (capture) {
        tile->state = owner;
        if (tile->piece) {
            if (!captured_pieces.contains(tile->piece))
                captured_pieces.append(tile->piece);
            tile->piece = nullptr;
        }
    }
}

RenderArea::Loop_test RenderArea::Test_loop_interior(const Loop_board& board,
                                                     const std::vector<Loop_step>& loop,
                                                     std::vector<quint8>* marks) const
{
    std::vector<int> ids;
    Loop_test test = Test_loop_interior_ids(board, loop, player_to_move + 2, marks, &ids);
    if (!test.recapture && !test.no_unowned && !test.too_many_pieces) {
        test.key = Interior_key(ids);
        test.ids = std::move(ids);
        test.key_hash = qHash(test.key);
    }
    return test;
}

Loop_test Test_loop_interior_ids(const Loop_board& board, const std::vector<Loop_step>& loop,
                                 int mover, std::vector<quint8>* marks, std::vector<int>* ids)
{
    // The same flood as Fill_interior_of_path_loop without capture, on the board's
    // copy and the caller's marks instead of the tiles' own, collecting only what the
    // rules ask. What they ask does not depend on the order in which tiles are
    // reached, so the flood goes breadth first over the list of tiles reached, from
    // all seeds at once, and reads the tiles' states afterwards in one pass.
    quint8* const visited = marks->data();
    const auto mark = [visited, marks](int id) -> quint8& {
        Q_ASSERT(id >= 0 && size_t(id) < marks->size());
        return visited[id];
    };
    Loop_test test;
    static thread_local std::vector<Step_sides> beside;
    beside.resize(loop.size());
    for (size_t k = 0; k < loop.size(); ++k) {
        beside[k] = Sides_of_step(board, loop[k]);
        mark(loop[k].tile) = 1;
    }
    size_t counted = 0;
    const int side = Interior_side_of_marked_loop(beside, mark, &counted, &test.side_tied);
    // The steps counted lack no side tile.
    for (size_t k = counted; k < beside.size(); ++k)
        test.missing_sides |= (beside[k].after < 0 ? 1 : 0) | (beside[k].before < 0 ? 2 : 0);
    const int owner = Loop_owner(loop, [&board](int id) { return board.State(id); });

    // Every tile is reached once at most, so the list never outgrows the board.
    static thread_local std::vector<int> reached;
    if (reached.size() < marks->size())
        reached.resize(marks->size());
    // The unowned tiles, which become the key's ids.
    std::vector<int>& unowned = *ids;
    unowned.clear();
    size_t reached_count = 0;
    for (const Step_sides& tiles : beside) {
        const int seed = side == 1 ? tiles.after : tiles.before;
        if (seed >= 0 && !mark(seed)) {
            mark(seed) = 1;
            reached[reached_count++] = seed;
        }
    }
    reached_count = board.Flood_from(reached.data(), reached_count, visited);
    for (const Loop_step& step : loop)
        mark(step.tile) = 0;

    QVarLengthArray<int, 4> piece_ids[3];
    for (size_t k = 0; k < reached_count; ++k) {
        const int tile = reached[k];
        mark(tile) = 0;
        const int state = board.State(tile);
        const int piece = board.Piece(tile);
        if (state >= TILE_PLAYER_1 && state != mover && piece >= 0 && board.Piece_protected(tile))
            test.recapture = true;
        if (state <= TILE_NEUTRAL || state == owner)
            continue;
        unowned.push_back(tile);
        if (piece >= 0) {
            const int seat = state - TILE_PLAYER_1;
            if (seat >= 0 && seat < 3 && !piece_ids[seat].contains(piece))
                piece_ids[seat].append(piece);
        }
    }

    test.no_unowned = unowned.empty();
    for (const auto& piece_list : piece_ids)
        if (piece_list.size() >= 2)
            test.too_many_pieces = true;
    if (test.recapture || test.no_unowned || test.too_many_pieces) {
        unowned.clear();
        return test;
    }

    // The interior key's order: descending ids.
    std::sort(unowned.begin(), unowned.end(), std::greater<int>());
    test.key_hash = Interior_ids_hash(unowned);
    return test;
}

QString Interior_key(const std::vector<int>& ids)
{
    // Written as bytes first: the text is Latin-1 digits and punctuation.
    static thread_local std::vector<char> text;
    text.clear();
    text.push_back('(');
    for (size_t k = 0; k < ids.size(); ++k) {
        if (k > 0)
            text.push_back(',');
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, ids[k]);
        text.insert(text.end(), digits, written.ptr);
    }
    text.push_back(')');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

size_t Interior_ids_hash(const std::vector<int>& ids)
{
    return qHashRange(ids.cbegin(), ids.cend());
}

bool RenderArea::Loop_contains_unowned_interior_tiles(QList<Tile*>* loop)
{
    const int side = Determine_interior_of_path_loop(loop);
    loop_unowned_tiles.clear();
    loop_interior_tiles.clear();
    Fill_interior_of_path_loop(loop, side, false);
    return !loop_unowned_tiles.isEmpty();
}

void RenderArea::Capture_territory()
{
    // A capture that comes while the previous one is still animating finishes that
    // one at once, so no timer is left running and no piece is left between board
    // and tray.
    if (capture_timer || capture_delay_running || capture_slide_running)
        Complete_capture_animation();

    captured_pieces.clear();
    capturing_pieces.clear();

    Delete_path_loops();
    Detect_path_loops_rooted_at_tile(hover_tile);

    // The pieces listed in `capturing_pieces`: a move can record a thousand loops.
    QSet<const TilingSequence*> capturing;
    // The floods read the links only, which no capture changes: from the search's
    // flat copy.
    static thread_local std::vector<quint8> marks;
    marks.assign(size_t(tiles.size()), 0);
    // Ascending key order, the same in every process: when interiors overlap, the
    // order decides which loops capture and so which pieces become protected.
    for (auto entry = path_loops.cbegin(); entry != path_loops.cend(); ++entry) {
        QList<Tile*>* loop = entry.value();
        loop_unowned_tiles.clear();
        loop_interior_tiles.clear();
        Capture_loop_interior(loop_board, *loop, Path_loop_interior_ids(loop), &marks);
        const qsizetype captured = loop_unowned_tiles.size();
        loop_unowned_tiles.clear();
        loop_interior_tiles.clear();

        if (captured > 0)
            for (const Tile* tile : std::as_const(*loop))
                if (tile->piece && !capturing.contains(tile->piece)) {
                    capturing.insert(tile->piece);
                    capturing_pieces.append(tile->piece);
                }

        path_loop_lines.append(entry.key() + QStringLiteral(" :: ") + Loop_tile_ids(loop));
    }

    for (TilingSequence* piece : std::as_const(captured_pieces))
        piece->recapture_protected = false;
    for (TilingSequence* piece : std::as_const(capturing_pieces))
        piece->recapture_protected = true;

    emit Loop_lines_recorded(path_loop_lines);

    if (capturing_pieces.isEmpty()) {
        captured_pieces.clear();
        capturing_pieces.clear();
        return;
    }

    Start_capture_animation();
}
