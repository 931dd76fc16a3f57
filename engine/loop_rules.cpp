// The capture rules a candidate loop goes through, in their fixed order, and the
// table of recorded loops they keep, one per interior.
//
// The rules run in a fixed order and the first rejection ends the test. The order
// matters beyond speed: the interior key only exists after the test fill, and the
// half-perimeter and one-per-interior rules need that key, so reordering them
// changes which loops are recorded, and every client must record the same ones.
#include "engine/loop_search.h"

#include "frontend/renderarea.h"

#include <charconv>
#include <utility>
#include <vector>

namespace {

size_t Fingerprint(const QList<Tile*>* loop)
{
    return qHashRange(loop->cbegin(), loop->cend());
}

bool Too_few_mover_tiles(const QList<Tile*>& loop)
{
    int mover_tiles = 0;
    for (const Tile* tile : loop)
        if (tile->state > TILE_FREE)
            ++mover_tiles;
    return ::Too_few_mover_tiles(loop.constFirst()->sides, mover_tiles);
}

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

bool RenderArea::Record_loop_path(QList<Tile*>* loop)
{
    if (!loop || loop->isEmpty())
        return false;
    std::vector<quint8> marks(size_t(tiles.size()), 0);
    std::vector<Loop_step> steps;
    Loop_steps(*loop, &steps);
    Loop_test test = Too_few_mover_tiles(*loop)
                         ? Loop_test{}
                         : Test_loop_interior(Loop_board(tiles), steps, &marks);
    return Record_tested_loop(loop, std::move(test));
}

bool RenderArea::Record_tested_loop(QList<Tile*>* loop, Loop_test test)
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
        for (const QList<Tile*>* other : previous) {
            path_loop_fingerprints.remove(Fingerprint(other), other);
            path_loop_interior_ids.remove(other);
        }
        qDeleteAll(previous);
        path_loops.insert(key, loop);
        path_loop_fingerprints.insert(fingerprint, loop);
        path_loop_interior_ids.insert(loop, std::move(test.ids));
        if (debug_mode)
            Append_console_message(
                QStringLiteral("game_info_message"),
                QStringLiteral("=> Rejecting previous shorter loop with same interior):"));
        return true;
    }
    path_loops.insert(key, loop);
    path_loop_fingerprints.insert(fingerprint, loop);
    path_loop_interior_ids.insert(loop, std::move(test.ids));
    return true;
}

const std::vector<int>& RenderArea::Path_loop_interior_ids(const QList<Tile*>* loop) const
{
    // Every loop in `path_loops` came through Record_tested_loop, which lists it here.
    const auto found = path_loop_interior_ids.constFind(loop);
    Q_ASSERT(found != path_loop_interior_ids.cend());
    static const std::vector<int> none;
    return found != path_loop_interior_ids.cend() ? *found : none;
}

void RenderArea::Delete_path_loops()
{
    qDeleteAll(path_loops);
    path_loops.clear();
    path_loop_fingerprints.clear();
    path_loop_interior_ids.clear();
    path_loop_lines.clear();
}
