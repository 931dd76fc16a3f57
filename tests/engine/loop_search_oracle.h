// The straightforward loop search and capture, kept as the reference the engine's
// fast search is compared with: it queues a copy of every path, scans the queue for
// every path that holds a neighbour, and puts every candidate through all the
// capture rules, repeats included. It works on its own lists and leaves the widget's
// loop members alone; only the capture changes tiles and protection marks.
#pragma once

#include <QList>
#include <QMultiMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

#include "frontend/renderarea.h"

namespace loop_search_oracle {

class Search {
public:
    explicit Search(RenderArea& area) : area(area) {}
    ~Search() { qDeleteAll(loops); }

    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The loops the move records, and its capture, as Capture_territory makes them.
    void Capture(Tile* root)
    {
        // Detect fills the loop map first; this pass then walks it in key order, and every capture
        // changes tile states, so each later Fill sees the tiles an earlier loop already took.
        Detect(root);
        for (auto entry = loops.cbegin(); entry != loops.cend(); ++entry) {
            QList<Tile*>* loop = entry.value();
            unowned.clear();
            interior.clear();
            // With capture set, Fill hands each enclosed tile held by another owner to this loop's
            // owner and strips its piece, so unowned holds only the tiles this loop took.
            Fill(loop, Interior_side(loop), true);
            const qsizetype taken = unowned.size();
            // Only a loop that took at least one tile protects the pieces lying on its own tiles;
            // each piece is listed once.
            if (taken > 0)
                for (const Tile* tile : std::as_const(*loop))
                    if (tile->piece && !capturing.contains(tile->piece))
                        capturing.append(tile->piece);
            // Each line reads as the loop's key, then " :: ", then the loop's tile ids, in the
            // map's key order.
            lines.append(entry.key() + QStringLiteral(" :: ")
                         + RenderArea::Loop_tile_ids(loop));
        }
        // Pieces that were taken are cleared before the capturing pieces are set, so a piece found
        // in both lists ends up protected.
        for (TilingSequence* piece : std::as_const(captured))
            piece->recapture_protected = false;
        for (TilingSequence* piece : std::as_const(capturing))
            piece->recapture_protected = true;
    }

    QStringList lines;
    QList<TilingSequence*> captured;
    QList<TilingSequence*> capturing;

private:
    // Breadth-first search over paths that each start at root. Every queued path is a separate
    // copy. A neighbour already on some queued path closes a loop instead of extending this one.
    void Detect(Tile* root)
    {
        const qsizetype tile_count = area.tiles.size();
        // A tile counts as on the board only if its id indexes the widget's tile list and that
        // slot holds this very tile; loops and fills rely on this when they index by id.
        const auto on_board = [this, tile_count](const Tile* tile) {
            return tile->id >= 0 && tile->id < tile_count && area.tiles.at(tile->id) == tile;
        };
        if (!root || !on_board(root))
            return;

        QList<QList<Tile*>*> queue;
        queue.append(new QList<Tile*>{root});
        while (!queue.isEmpty()) {
            // The front path stays in the queue during the scan below, so a neighbour that already
            // lies on this same path is found as well.
            QList<Tile*>* path = queue.first();
            Tile* last = path->last();
            const Tile* before_last = path->size() > 1 ? path->at(path->size() - 2) : nullptr;
            for (int slot = 0; slot < Tile::max_sides; ++slot) {
                Tile* next = last->neighbors[slot];
                // Skipping the tile just left keeps a path from closing a two-tile loop by
                // stepping straight back.
                if (!next || next == before_last || !on_board(next))
                    continue;
                // A path may step only onto neutral tiles, or onto tiles with root's state that
                // hold a piece.
                if (!(next->state == TILE_NEUTRAL
                      || (next->state == root->state && next->piece)))
                    continue;
                bool found = false;
                // Every queued path that holds next yields its own candidate, so one step can
                // record several loops.
                for (qsizetype r = 0; r < queue.size(); ++r) {
                    const QList<Tile*>* other = queue.at(r);
                    const qsizetype b = other->indexOf(next);
                    if (b < 0)
                        continue;
                    found = true;
                    auto* candidate = new QList<Tile*>;
                    qsizetype meeting = -1;
                    // The candidate first takes other's tiles forward from next until it reaches a
                    // tile of path. Tiles already on path are left out, and the tile it meets is
                    // not copied, because path's own tail supplies it.
                    for (qsizetype k = b; k < other->size() && meeting < 0; ++k) {
                        meeting = path->indexOf(other->at(k));
                        if (meeting < 0)
                            candidate->append(other->at(k));
                    }
                    // If no forward tile is on path, the walk runs backward from next instead.
                    // Every queued path starts at root, so this walk at worst stops at index 0,
                    // where meeting is 0.
                    if (meeting < 0) {
                        candidate->clear();
                        for (qsizetype k = b; k >= 0 && meeting < 0; --k) {
                            meeting = path->indexOf(other->at(k));
                            if (meeting < 0)
                                candidate->append(other->at(k));
                        }
                    }
                    // The loop closes with path's tiles from the meeting point to its end, so the
                    // candidate runs from next round to last.
                    candidate->append(path->mid(meeting));
                    if (!Record(candidate))
                        delete candidate;
                }
                // Only a neighbour found on no queued path extends the search, so each tile is
                // claimed by the first path that reaches it.
                if (!found) {
                    auto* extended = new QList<Tile*>(*path);
                    extended->append(next);
                    queue.append(extended);
                }
            }
            // The front path is always the one being handled, so it is freed here once every slot
            // is tried.
            queue.removeFirst();
            delete path;
        }
    }

    // Returns true only when it keeps loop, taking ownership of it; on false the caller still owns
    // it and deletes it.
    bool Record(QList<Tile*>* loop)
    {
        int mover_tiles = 0;
        for (const Tile* tile : std::as_const(*loop))
            if (tile->state > TILE_FREE)
                ++mover_tiles;
        const int shape = loop->first()->sides;
        // The thresholds depend on the first tile's shape. A hex loop needs at least 2 tiles with
        // a state above TILE_FREE, a quad loop at least 3, and a triangle loop at least 7.
        if ((shape == SHAPE_HEX && mover_tiles < 2) || (shape == SHAPE_QUAD && mover_tiles < 3)
            || (shape == SHAPE_TRI && mover_tiles <= 6))
            return false;

        // An exact copy of a recorded loop, tile for tile in the same order, is dropped; the same
        // tiles in another order still pass here.
        for (const QList<Tile*>* recorded : std::as_const(loops))
            if (*recorded == *loop)
                return false;

        const int side = Interior_side(loop);
        unowned.clear();
        interior.clear();
        for (QList<int>& ids : piece_ids)
            ids.clear();
        Fill(loop, side, false);
        // Tile state of the player to move, derived as player_to_move + 2.
        const int mover = area.player_to_move + 2;
        // The loop is refused if it encloses any tile of another player whose piece is protected
        // from recapture.
        for (const Tile* tile : std::as_const(interior))
            if (tile->state >= TILE_PLAYER_1 && tile->state != mover && tile->piece
                && tile->piece->recapture_protected)
                return false;
        // A loop that would take no tile is not recorded.
        if (unowned.isEmpty())
            return false;
        // Two or more different pieces of one seat inside the loop rule it out.
        for (const QList<int>& ids : std::as_const(piece_ids))
            if (ids.size() >= 2)
                return false;

        std::sort(unowned.begin(), unowned.end(), RenderArea::TileIdSort);
        QStringList ids;
        for (const Tile* tile : std::as_const(unowned))
            ids.append(QString::number(tile->id));
        // The key names the tiles the loop would take, in TileIdSort order, for example
        // "(4,9,12)"; loops that take the same tiles share a key.
        const QString key = QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');

        // With an all-neutral perimeter, a loop may use at most half the perimeter plus one of its
        // tiles: with 20 perimeter tiles, 11 pass and 12 are refused.
        if (area.perimeter_all_neutral) {
            int on_perimeter = 0;
            for (Tile* tile : std::as_const(*loop))
                if (area.perimeter_tiles.contains(tile))
                    ++on_perimeter;
            if (on_perimeter > area.perimeter_tiles.size() / 2 + 1)
                return false;
        }

        // Of the loops sharing a key, only the shortest is kept. An equal or longer newcomer is
        // refused; a shorter one frees and replaces all earlier ones.
        const QList<QList<Tile*>*> previous = loops.values(key);
        for (const QList<Tile*>* other : previous)
            if (loop->size() >= other->size())
                return false;
        loops.remove(key);
        qDeleteAll(previous);
        loops.insert(key, loop);
        return true;
    }

    // Picks the side of the loop that holds the interior: 1 is the slot after each step's
    // direction, 0 the slot before. A missing neighbour on one side marks the board's edge, so the
    // other side is returned at once; otherwise the side touching fewer distinct outside tiles
    // wins, and a tie gives 1.
    static int Interior_side(const QList<Tile*>* loop)
    {
        const qsizetype n = loop->size();
        QList<const Tile*> side_after;
        QList<const Tile*> side_before;
        for (qsizetype k = 1; k <= n; ++k) {
            const Tile* prev = loop->at(k - 1);
            const Tile* cur = loop->at(k % n);
            const int c = prev->Get_index_of_neighbor(cur);
            const Tile* a = prev->neighbors[prev->Circular_modulus(c, 1)];
            const Tile* b = prev->neighbors[prev->Circular_modulus(c, -1)];
            if (!a)
                return 0;
            if (!b)
                return 1;
            if (!loop->contains(a) && !side_after.contains(a))
                side_after.append(a);
            if (!loop->contains(b) && !side_before.contains(b))
                side_before.append(b);
        }
        return side_after.size() <= side_before.size() ? 1 : 0;
    }

    // Depth first through neighbour slots 0 to 5, as the recursive flood.
    void Fill(QList<Tile*>* loop, int side, bool capture)
    {
        // The owner is the state of the first non-neutral tile of the loop, or TILE_NEUTRAL if
        // every loop tile is neutral.
        int owner = TILE_NEUTRAL;
        for (const Tile* tile : std::as_const(*loop))
            if (tile->state != TILE_NEUTRAL) {
                owner = tile->state;
                break;
            }
        // Loop tiles start out visited, so the flood stops at the loop and at missing neighbours,
        // and nowhere else.
        QVector<bool> visited(area.tiles.size(), false);
        for (const Tile* tile : std::as_const(*loop))
            visited[tile->id] = true;
        const auto visit = [&](Tile* tile) {
            visited[tile->id] = true;
            interior.append(tile);
            // Neutral tiles and the owner's own tiles count as interior but are not taken. The
            // flood still goes on through them, because visit returns before pushing only in this
            // lambda.
            if (tile->state <= TILE_NEUTRAL || tile->state == owner)
                return;
            if (!unowned.contains(tile))
                unowned.append(tile);
            if (tile->piece) {
                // The seat is the tile state less TILE_PLAYER_1; only seats 0 to 2 are tallied,
                // each piece id once.
                const int seat = tile->state - TILE_PLAYER_1;
                if (seat >= 0 && seat < 3 && !piece_ids[seat].contains(tile->piece->id))
                    piece_ids[seat].append(tile->piece->id);
            }
            if (capture) {
                tile->state = owner;
                if (tile->piece) {
                    if (!captured.contains(tile->piece))
                        captured.append(tile->piece);
                    tile->piece = nullptr;
                }
            }
        };
        const qsizetype n = loop->size();
        for (qsizetype k = 1; k <= n; ++k) {
            Tile* prev = loop->at(k - 1);
            const Tile* cur = loop->at(k % n);
            const int c = prev->Get_index_of_neighbor(cur);
            // Every step of the loop seeds the flood from its neighbour on the chosen side. Seeds
            // already reached through an earlier seed are skipped, as visited is shared.
            Tile* seed = prev->neighbors[prev->Circular_modulus(c, side == 1 ? 1 : -1)];
            if (!seed || visited[seed->id])
                continue;
            QList<QPair<Tile*, int>> stack;
            visit(seed);
            stack.append({seed, 0});
            while (!stack.isEmpty()) {
                // Each stack entry holds a tile and the next neighbour slot to try, so the walk
                // resumes where it left off, without recursion.
                auto& top = stack.last();
                if (top.second >= Tile::max_sides) {
                    stack.removeLast();
                    continue;
                }
                Tile* next = top.first->neighbors[top.second++];
                if (next && !visited[next->id]) {
                    visit(next);
                    stack.append({next, 0});
                }
            }
        }
    }

    RenderArea& area;
    // Recorded loops, owned here, keyed by the ids of the tiles they take; Record keeps one loop
    // per key.
    QMultiMap<QString, QList<Tile*>*> loops;
    // Scratch lists rebuilt by every Fill: tiles another owner holds inside the loop, and every
    // tile the flood reached.
    QList<Tile*> unowned;
    QList<Tile*> interior;
    // Distinct piece ids found inside the current loop, one list per seat 0 to 2.
    QList<int> piece_ids[3];
};

}  // namespace loop_search_oracle
