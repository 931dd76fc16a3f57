// Painting the player columns: each seat's tray with its unplayed pieces and their
// counts, the scroll arrows, and the dragged and sliding pieces. Equal pieces lie
// stacked in one place, so the count beside a stack is what tells how many are left.
// The scroll flags and arrow rectangles written here are what the mouse handling
// reads between frames.
// Only the top piece of a stack is drawn, with its count: the pieces under it would
// be painted over pixel for pixel, at the largest boards thousands a frame, and
// their antialiased edges and count glyphs, drawn over each other, would darken
// with the stack's height. So every stack looks like its one top piece.
#include "frontend/renderarea.h"

#include <QHash>
#include <QPainter>
#include <QVector>

#include "engine/tiling_sequence.h"

namespace {

// Two tray pieces that paint the same pixels: the same kind in the same place, tile
// for tile, so that whichever is drawn later covers the other entirely. Their count
// texts are the same too, since the count goes by the key.
bool Same_tray_picture(const TilingSequence* a, const TilingSequence* b)
{
    if (a->sort_key != b->sort_key || a->sides != b->sides || a->owner != b->owner ||
        a->bounding_box != b->bounding_box || a->tiles.size() != b->tiles.size())
        return false;
    for (qsizetype j = 0; j < a->tiles.size(); ++j) {
        const Tile* s = a->tiles[j];
        const Tile* t = b->tiles[j];
        // Exact, not QPointF's fuzzy equality: a fraction of a pixel shows.
        if (s->center.x() != t->center.x() || s->center.y() != t->center.y() ||
            s->sides != t->sides || s->orientation != t->orientation || s->state != t->state ||
            s->id != t->id)
            return false;
        // A piece tile's neighbours are tiles of its own piece, whose shared edges are
        // drawn in the piece colour; the rest are black.
        for (int slot = 0; slot < Tile::max_sides; ++slot)
            if ((s->neighbors[slot] == nullptr) != (t->neighbors[slot] == nullptr))
                return false;
    }
    return true;
}

}  // namespace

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

        // The pieces painted in this seat's turn, in list order.
        struct Painted {
            const TilingSequence* piece;
            bool in_tray;
        };
        QVector<Painted> painted;
        painted.reserve(player_pieces[s].size());
        const int offset = tray_scroll_offset[s] + (tray_scrolling ? tray_scroll_drag[s] : 0);
        for (const TilingSequence* piece : std::as_const(player_pieces[s])) {
            const bool sliding_home = captured_pieces.contains(piece);
            if (piece->placed_on && !sliding_home)
                continue;
            const bool in_tray = piece != dragged_piece && !sliding_home &&
                                 !capturing_pieces.contains(piece);
            painted.append({piece, in_tray});
            if (in_tray) {
                if (piece->bounding_box.bottom() + offset > tray.bottom())
                    tray_can_scroll_down[s] = true;
                if (piece->bounding_box.top() + offset < trays_top)
                    tray_can_scroll_up[s] = true;
            }
        }

        for (qsizetype k = 0; k < painted.size(); ++k) {
            const TilingSequence* piece = painted[k].piece;
            const bool in_tray = painted[k].in_tray;
            // A piece that the next one painted covers exactly is under its stack's top.
            if (in_tray && k + 1 < painted.size() && painted[k + 1].in_tray &&
                Same_tray_picture(piece, painted[k + 1].piece))
                continue;
            const QRect box = piece->bounding_box;

            painter->save();
            if (in_tray) {
                painter->translate(0, offset);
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
