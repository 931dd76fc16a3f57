// Loop search: after a piece move, the simple paths from the placed tile over
// neutral tiles and the mover's covered tiles are explored breadth first, and every
// meeting of two paths becomes a candidate loop that the capture rules filter.
//
// The rules run in a fixed order and the first rejection ends the test. The order
// matters beyond speed: the interior key only exists after the test fill, and the
// half-perimeter and one-per-interior rules need that key, so reordering them
// changes which loops are recorded, and every client must record the same ones.
#include "frontend/renderarea.h"

#include <algorithm>

namespace {

size_t Fingerprint(const QList<Tile*>* loop)
{
    return qHashRange(loop->cbegin(), loop->cend());
}

}  // namespace

QString RenderArea::Loop_tile_ids(const QList<Tile*>* loop)
{
    QString text;
    for (const Tile* tile : *loop)
        text += QString::number(tile->id) + QLatin1Char(',');
    return text;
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

    // Bookkeeping by tile id that gives the same answers as scanning the lists, in
    // constant time: how many queued paths hold a tile, and where a tile lies on the
    // path being extended (-1 when it is not on it). The candidates, their order and
    // so the recorded loops are exactly those of the plain scans.
    QVector<int> paths_holding(tile_count, 0);
    QVector<qsizetype> position_on_path(tile_count, -1);
    const auto hold = [&paths_holding](const QList<Tile*>* path, int delta) {
        for (const Tile* tile : *path)
            paths_holding[tile->id] += delta;
    };
    const auto mark_path = [&position_on_path](const QList<Tile*>* path, bool on) {
        for (qsizetype k = 0; k < path->size(); ++k)
            position_on_path[path->at(k)->id] = on ? k : -1;
    };

    QList<QList<Tile*>*> queue;
    queue.append(new QList<Tile*>{root});
    hold(queue.first(), 1);

    while (!queue.isEmpty()) {
        QList<Tile*>* path = queue.first();
        mark_path(path, true);
        Tile* last = path->last();
        const Tile* before_last = path->size() > 1 ? path->at(path->size() - 2) : nullptr;

        for (int slot = 0; slot < Tile::max_sides; ++slot) {
            Tile* next = last->neighbors[slot];
            if (!next || next == before_last || !on_board(next))
                continue;
            const bool qualifies = next->state == TILE_NEUTRAL
                                   || (next->state == root->state && next->piece);
            if (!qualifies)
                continue;

            // Queue order, this path first. Record_loop_path never touches the queue,
            // and it grows only after the scan.
            const int holders = paths_holding[next->id];
            int found = 0;
            for (qsizetype r = 0; r < queue.size() && found < holders; ++r) {
                const QList<Tile*>* other = queue.at(r);
                const qsizetype b = other->indexOf(next);
                if (b < 0)
                    continue;
                ++found;

                auto* candidate = new QList<Tile*>;
                qsizetype meeting = -1;  // position on this path
                for (qsizetype k = b; k < other->size() && meeting < 0; ++k) {
                    meeting = position_on_path[other->at(k)->id];
                    if (meeting < 0)
                        candidate->append(other->at(k));
                }
                if (meeting < 0) {
                    // The other path's start is the root, which lies on this path,
                    // so the backward walk always meets it.
                    candidate->clear();
                    for (qsizetype k = b; k >= 0 && meeting < 0; --k) {
                        meeting = position_on_path[other->at(k)->id];
                        if (meeting < 0)
                            candidate->append(other->at(k));
                    }
                }
                if (meeting >= 0)
                    candidate->append(path->mid(meeting));

                if (!Record_loop_path(candidate)) {
                    if (debug_mode)
                        Append_console_message(QStringLiteral("game_info_message"),
                                               Loop_tile_ids(candidate));
                    delete candidate;
                }
            }

            // A tile already on a queued path closes loops instead of extending, so
            // every path stays simple.
            if (found == 0) {
                auto* extended = new QList<Tile*>(*path);
                extended->append(next);
                queue.append(extended);
                hold(extended, 1);
            }
        }

        mark_path(path, false);
        queue.removeFirst();
        hold(path, -1);
        delete path;
    }
}

bool RenderArea::Record_loop_path(QList<Tile*>* loop)
{
    if (!loop || loop->isEmpty())
        return false;

    // 1. Enough of the mover's tiles: fewer cannot surround a tile of this shape.
    int mover_tiles = 0;
    for (const Tile* tile : std::as_const(*loop))
        if (tile->state > TILE_FREE)
            ++mover_tiles;
    const int shape = loop->first()->sides;
    if ((shape == SHAPE_HEX && mover_tiles < 2) || (shape == SHAPE_QUAD && mover_tiles < 3)
        || (shape == SHAPE_TRI && mover_tiles <= 6)) {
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

    // 3. Test fill. The piece lists are emptied first so that an earlier capture
    // cannot leak into this test.
    const int side = Determine_interior_of_path_loop(loop);
    loop_unowned_tiles.clear();
    loop_interior_tiles.clear();
    for (QList<int>& ids : loop_piece_ids)
        ids.clear();
    Fill_interior_of_path_loop(loop, side, false);

    const int mover = player_to_move + 2;
    bool recapture = false;
    for (const Tile* tile : std::as_const(loop_interior_tiles)) {
        if (tile->state >= TILE_PLAYER_1 && tile->state != mover && tile->piece
            && tile->piece->recapture_protected) {
            recapture = true;
            break;
        }
    }
    const bool no_unowned = loop_unowned_tiles.isEmpty();
    bool too_many_pieces = false;
    for (const QList<int>& ids : std::as_const(loop_piece_ids))
        if (ids.size() >= 2)
            too_many_pieces = true;

    if (recapture || no_unowned || too_many_pieces) {
        if (debug_mode) {
            // The last reason that holds, in this order, is the one reported.
            QString reason;
            if (no_unowned)
                reason = QStringLiteral("=> Reject loop (no unowned interior):");
            if (recapture)
                reason = QStringLiteral("=> Reject loop (prevent recapture):");
            if (too_many_pieces)
                reason = QStringLiteral("=> Reject loop (contains more than 2 of opponent pieces):");
            Append_console_message(QStringLiteral("game_info_message"), reason);
        }
        loop_unowned_tiles.clear();
        loop_interior_tiles.clear();
        for (QList<int>& ids : loop_piece_ids)
            ids.clear();
        return false;
    }

    // 4. Interior key: two loops that would capture the same tiles share it.
    std::sort(loop_unowned_tiles.begin(), loop_unowned_tiles.end(), TileIdSort);
    QStringList ids;
    ids.reserve(loop_unowned_tiles.size());
    for (const Tile* tile : std::as_const(loop_unowned_tiles))
        ids.append(QString::number(tile->id));
    const QString key = QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    loop_unowned_tiles.clear();
    loop_interior_tiles.clear();
    for (QList<int>& piece_ids : loop_piece_ids)
        piece_ids.clear();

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
