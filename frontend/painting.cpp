// The board widget's paint handler: every frame is drawn whole into a fresh
// off-screen image and copied to the widget in one step, so the screen never shows a
// half-drawn frame. Board tile centres are relative to the centre of the board area
// shifted by the pan; trays and panel are in widget pixels.
#include "frontend/renderarea.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "engine/tiling_sequence.h"

namespace {

bool Shape_is_antialiased(const BoardPiecesSpec* board)
{
    // Squares are axis-aligned and look sharper without antialiasing.
    return board && (board->shape == SHAPE_TRI || board->shape == SHAPE_HEX);
}

}  // namespace

void RenderArea::paintEvent(QPaintEvent* /*event*/)
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);

    QPainter painter(&image);
    // The painter starts out like the widget: its text colour, font and background.
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.setBackground(palette().brush(backgroundRole()));
    painter.eraseRect(rect());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);

    if (game_state != GAME_NONE || designer_mode) {
        const bool antialiased = Shape_is_antialiased(current_board);

        painter.save();
        painter.translate(board_rect.width() / 2 + pan_offset.width() + pan_drag.width(),
                          board_rect.height() / 2 + pan_offset.height() + pan_drag.height());
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        Paint_board_tiles(&painter);
        if (show_path_loops)
            for (const QList<Tile*>* loop : std::as_const(path_loops))
                for (const Tile* tile : *loop)
                    tile->Paint_path_loops(current_board, this, &painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (show_partition_tree && partition_tree)
            Paint_partition_tree(partition_tree, 1, &painter);
        painter.restore();

        Draw_icon(&painter, QPoint(0, 0), icon_size, QStringLiteral(":/images/center.png"));

        if (!designer_mode) {
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            Paint_player_pieces(&painter);
            painter.setRenderHint(QPainter::Antialiasing, false);
            Paint_player_info(&painter);
        }
    }
    painter.end();

    QPainter widget_painter(this);
    widget_painter.drawImage(QPoint(0, 0), image);
}

void RenderArea::Draw_icon(QPainter* painter, QPoint top_left, int side,
                           const QString& resource) const
{
    const QPixmap pixmap = Icon_pixmap(resource, side);
    if (!pixmap.isNull())
        painter->drawPixmap(top_left, pixmap);
}

QIcon RenderArea::Icon(const QString& resource) const
{
    // One icon per image for the widget's life: the icon keeps its scaled pixmap, so
    // a paint neither reads and scales the image again nor adds another copy of it to
    // the pixmap cache, as a new icon on every paint would.
    auto icon = icons.constFind(resource);
    if (icon == icons.constEnd())
        icon = icons.insert(resource, QIcon(resource));
    return *icon;
}

QPixmap RenderArea::Icon_pixmap(const QString& resource, int side) const
{
    return Icon(resource).pixmap(QSize(side, side), devicePixelRatioF());
}

bool RenderArea::Seat_is_highlighted(int seat) const
{
    const bool live = game_state == GAME_PLAYING || game_state == GAME_REVIEWING ||
                      game_state == GAME_OBSERVING;
    return live && seat == player_to_move;
}

QColor RenderArea::Seat_light_color(int seat) const
{
    return colors[player_color_index[seat]];
}

void RenderArea::Paint_partition_tree(const TilingPartitionTree* node, int depth,
                                      QPainter* painter) const
{
    // The tree's depth is logarithmic in the board's extent, so recursion is bounded.
    // The red channel grows with the depth up to 8 levels and stays at full red below.
    painter->setPen(QPen(QBrush(QColor(std::min(30 * depth, 255), 100, 100)), depth,
                         Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    const QPoint corners[4] = {QPoint(node->left, node->top), QPoint(node->right, node->top),
                               QPoint(node->right, node->bottom),
                               QPoint(node->left, node->bottom)};
    painter->drawPolygon(corners, 4);
    if (!show_partition_tree)
        return;
    for (const TilingPartitionTree* child : node->children)
        if (child)
            Paint_partition_tree(child, depth + 1, painter);
}
