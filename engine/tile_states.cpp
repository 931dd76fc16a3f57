// Which tiles of a grown tiling take part, and in what state. The precedence of the
// four id lists (neutral, restored, removed, omitted) is what the designer's edits
// rely on: each edit leaves the lists such that this routine gives the state just set.
#include "frontend/renderarea.h"

#include <QSet>

void RenderArea::Determine_tiles_omitted_by_distance()
{
    if (!current_board)
        return;
    BoardPiecesSpec* board = current_board;
    board->omitted_tile_ids.clear();
    for (const Tile* tile : std::as_const(tiles)) {
        const bool by_steps = board->tiles_omit_max_steps > 0
                              && tile->steps_to_center >= board->tiles_omit_max_steps;
        const bool by_distance = board->tiles_omit_max_distance > 0.0f
                                 && tile->radius >= board->tiles_omit_max_distance;
        if (by_steps || by_distance)
            board->omitted_tile_ids.prepend(tile->id);
    }
}

void RenderArea::Set_board_tile_owners()
{
    if (!current_board)
        return;
    const BoardPiecesSpec* board = current_board;
    // Sets, not list scans: the omission limits can list nearly every tile, and a
    // scan per tile would make a large board quadratic.
    const QSet<int> neutral(board->neutral_tile_ids.cbegin(), board->neutral_tile_ids.cend());
    const QSet<int> restored(board->restored_tile_ids.cbegin(), board->restored_tile_ids.cend());
    QSet<int> off(board->removed_tile_ids.cbegin(), board->removed_tile_ids.cend());
    for (int id : board->omitted_tile_ids)
        off.insert(id);
    for (Tile* tile : std::as_const(tiles)) {
        const int id = tile->id;
        if (neutral.contains(id))
            tile->state = TILE_NEUTRAL;
        else if (restored.contains(id))
            tile->state = TILE_FREE;
        else if (off.contains(id))
            tile->state = TILE_OMITTED;
        else
            tile->state = TILE_FREE;
    }
}

void RenderArea::Determine_if_tiling_perimeter_is_neutral()
{
    perimeter_tiles.clear();
    perimeter_all_neutral = false;
    neutral_perimeter_count = 0;
    for (Tile* tile : std::as_const(tiles)) {
        if (!tile->Tile_is_border())
            continue;
        perimeter_tiles.append(tile);
        if (tile->state == TILE_NEUTRAL)
            ++neutral_perimeter_count;
    }
    perimeter_all_neutral = neutral_perimeter_count == perimeter_tiles.size();
}

void RenderArea::Toggle_tile_state(Tile* tile)
{
    if (!tile || !current_board)
        return;
    BoardPiecesSpec* board = current_board;
    const int id = tile->id;
    switch (tile->state) {
    case TILE_FREE:
        tile->state = TILE_OMITTED;
        if (!board->omitted_tile_ids.contains(id))
            board->removed_tile_ids.prepend(id);
        board->restored_tile_ids.removeOne(id);
        break;
    case TILE_OMITTED:
        tile->state = TILE_NEUTRAL;
        board->removed_tile_ids.removeOne(id);
        if (board->omitted_tile_ids.contains(id))
            board->restored_tile_ids.prepend(id);
        board->neutral_tile_ids.prepend(id);
        break;
    case TILE_NEUTRAL:
        tile->state = TILE_FREE;
        board->neutral_tile_ids.removeOne(id);
        break;
    default:
        break;
    }
}

void RenderArea::Set_border_neutral()
{
    for (Tile* tile : std::as_const(tiles)) {
        if (!tile->Tile_is_border())
            continue;
        // A free tile takes two toggles, a removed or omitted one a single toggle;
        // owned tiles do not change.
        for (int i = 0; i < 2 && (tile->state == TILE_FREE || tile->state == TILE_OMITTED); ++i)
            Toggle_tile_state(tile);
    }
    update();
}
