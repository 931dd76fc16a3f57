// Painting the player columns: each seat's tray with its unplayed pieces and their
// counts, the scroll arrows, and the dragged and sliding pieces. Equal pieces lie
// stacked in one place, so the count beside a stack is what tells how many are left.
// The scroll flags and arrow rectangles written here are what the mouse handling
// reads between frames.
#include "frontend/renderarea.h"

#include <QHash>
#include <QPainter>

#include "engine/tiling_sequence.h"

void RenderArea::Paint_player_pieces(QPainter* painter)
{
    if (game_state == GAME_NONE)
        return;

    const QPen outline_pen(QBrush(Qt::black), 1, Qt::SolidLine);
    const int seats = std::min(player_count, 3);
    for (int s = 0; s < seats; ++s) {
        const bool highlighted = Seat_is_highlighted(s);
        const QColor column_fill = highlighted ? Seat_light_color(s) : QColor(Qt::white);
        const QRect column = player_column_rects[s];
        const QRect tray = tray_rects[s];

        painter->setPen(outline_pen);
        painter->setBrush(QBrush(column_fill, Qt::SolidPattern));
        painter->drawRect(column);
        painter->setPen(highlighted ? outline_pen : QPen(Qt::NoPen));
        painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter->drawRect(tray);

        tray_can_scroll_up[s] = false;
        tray_can_scroll_down[s] = false;

        // Pieces not on the board, by key: a dragged piece is not on the board yet and
        // still counts.
        QHash<QString, int> left_by_key;
        for (const TilingSequence* piece : std::as_const(player_pieces[s]))
            if (!piece->placed_on)
                ++left_by_key[piece->sort_key];

        const int offset = tray_scroll_offset[s] + (tray_scrolling ? tray_scroll_drag[s] : 0);
        for (const TilingSequence* piece : std::as_const(player_pieces[s])) {
            const bool sliding_home = captured_pieces.contains(piece);
            if (piece->placed_on && !sliding_home)
                continue;
            const bool in_tray = piece != dragged_piece && !sliding_home &&
                                 !capturing_pieces.contains(piece);
            const QRect box = piece->bounding_box;

            painter->save();
            if (in_tray) {
                painter->translate(0, offset);
                if (box.bottom() + offset > tray.bottom())
                    tray_can_scroll_down[s] = true;
                if (box.top() + offset < trays_top)
                    tray_can_scroll_up[s] = true;
            } else {
                // Sliding pieces move in board coordinates without the pan; the dragged
                // piece follows the mouse in widget pixels.
                if (piece != dragged_piece)
                    painter->translate(board_rect.width() / 2, board_rect.height() / 2);
                const double angle = double(piece->rotation) / double(piece->sides) * 360.0;
                if (angle != 0.0 && piece->anchor_index >= 0 &&
                    piece->anchor_index < piece->tiles.size()) {
                    const QPointF pivot = piece->tiles[piece->anchor_index]->center;
                    painter->translate(pivot);
                    painter->rotate(angle);
                    painter->translate(-pivot);
                }
            }

            for (const Tile* tile : piece->tiles)
                tile->Paint_tile(this, painter, in_tray);

            if (show_piece_boxes) {
                painter->setPen(outline_pen);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(box);
            }

            if (in_tray) {
                painter->setPen(Qt::black);
                painter->drawText(QPoint(box.right() + margin, box.top() + box.height() / 2),
                                  QStringLiteral("(%1)").arg(left_by_key.value(piece->sort_key)));
            }
            painter->restore();
        }

        // Pieces scrolled into the column's top and bottom margins are covered up.
        const int strip_left = column.left() + 1;
        const int strip_right = column.left() + player_column_width - 1;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(column_fill, Qt::SolidPattern));
        painter->drawRect(QRect(QPoint(strip_left, column.top()),
                                QPoint(strip_right, column.top() + margin)));
        painter->drawRect(QRect(QPoint(strip_left, column.bottom() - margin),
                                QPoint(strip_right, column.bottom())));

        if (highlighted) {
            painter->setPen(outline_pen);
            painter->drawLine(tray.bottomLeft(), tray.bottomRight());
            painter->drawLine(tray.topLeft(), tray.topRight());
        }

        const int arrow_x = int(piece_area_rect.left() + s * player_column_width +
                                player_column_width * 0.5 - margin * 0.5);
        const QPoint to_corner(icon_size, icon_size);
        if (tray_can_scroll_up[s]) {
            const QPoint at(arrow_x, column.top());
            Draw_icon(painter, at, margin, QStringLiteral(":/images/up_arrow.png"));
            scroll_up_rects[s] = QRect(at, at + to_corner);
        }
        if (tray_can_scroll_down[s]) {
            const QPoint at(arrow_x, tray.bottom() + 1);
            Draw_icon(painter, at, margin, QStringLiteral(":/images/down_arrow.png"));
            scroll_down_rects[s] = QRect(at, at + to_corner);
        }
        Draw_icon(painter, tray_reset_rects[s].topLeft(), icon_size,
                  QStringLiteral(":/images/center.png"));
    }
}
