// A player's hand for the tests of the board widget: the widget points where the
// painter draws board tiles and tray pieces, and a held mouse moved over the board
// until the widget itself answers. Only for tests that drive the real widget.
#pragma once

#include <QtTest>

#include <functional>

#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"

namespace mouse_player {

inline QPoint Rounded(QPointF p)
{
    return QPoint(qRound(p.x()), qRound(p.y()));
}

// Where the painter draws a board tile's centre.
inline QPoint Widget_point_of(const RenderArea& area, const Tile* tile)
{
    const QPointF origin(area.board_rect.width() / 2 + area.pan_offset.width() + area.pan_drag.width(),
                         area.board_rect.height() / 2 + area.pan_offset.height()
                             + area.pan_drag.height());
    return Rounded(origin + tile->center);
}

// Where the painter draws a tray piece's tile, the tray's scroll included.
inline QPoint Tray_point_of(const RenderArea& area, const TilingSequence* piece, int tile_index)
{
    const int seat = piece->owner - 2;
    const int scroll = area.tray_scroll_offset[seat] + area.tray_scroll_drag[seat];
    return Rounded(piece->tiles[tile_index]->center + QPointF(0, scroll));
}

inline TilingSequence* First_unplaced(const RenderArea& area, int seat)
{
    for (TilingSequence* piece : area.player_pieces[seat])
        if (!piece->placed_on)
            return piece;
    return nullptr;
}

// Moves the held mouse over every visible free tile until the widget's own state
// answers `wanted`; the tile then under the mouse, or null.
inline Tile* Hover_until(RenderArea& area, const std::function<bool()>& wanted)
{
    for (Tile* tile : std::as_const(area.tiles)) {
        if (tile->state != TILE_FREE)
            continue;
        const QPoint point = Widget_point_of(area, tile);
        if (!area.board_rect.contains(point))
            continue;
        QTest::mouseMove(&area, point);
        if (area.hover_tile == tile && wanted())
            return tile;
    }
    return nullptr;
}

}  // namespace mouse_player
