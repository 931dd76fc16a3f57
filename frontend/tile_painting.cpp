// Drawing tiles, of the board or of a piece, and the choice of a tile's fill colour.
// The outlines' edge i faces neighbour slot i, which is what lets a tile draw the
// edges it shares with its own piece in the piece's colour and all others in black.
#include "frontend/renderarea.h"

#include <QMap>
#include <QPainter>

#include "engine/tiling_sequence.h"

namespace {

const QPolygonF& Outline_for(const Tile& tile, const RenderArea* area, bool piece_tile)
{
    switch (tile.sides) {
    case SHAPE_HEX:
        return piece_tile ? area->piece_hexagon : area->board_hexagon;
    case SHAPE_QUAD:
        return piece_tile ? area->piece_square : area->board_square;
    default:
        if (tile.orientation == TRIANGLE_UP)
            return piece_tile ? area->piece_triangle_up : area->board_triangle_up;
        return piece_tile ? area->piece_triangle_down : area->board_triangle_down;
    }
}

bool Belongs_to_dragged_piece(const Tile& tile, const RenderArea* area)
{
    return area->dragging && tile.piece && area->dragged_piece &&
           tile.piece->id == area->dragged_piece->id;
}

// The edge in this slot lies inside the tile's piece.
bool Edge_inside_piece(const Tile& tile, int slot)
{
    const Tile* neighbor = tile.neighbors[slot];
    return neighbor && neighbor->piece && neighbor->piece == tile.piece;
}

QColor Inner_edge_color(const Tile& tile, const RenderArea* area)
{
    QColor color = tile.Get_color_for_owner(area);
    // The dragged piece is half transparent: inner edges in its own colour would add
    // up over the fill and show as darker lines, nearly transparent they vanish.
    if (Belongs_to_dragged_piece(tile, area))
        color.setAlpha(8);
    return color;
}

QLineF Edge(const QPolygonF& outline, int index, QPointF offset)
{
    return QLineF(outline[index] + offset, outline[(index + 1) % outline.size()] + offset);
}

// Debug: the tile's id in a box around its centre, white on black tiles.
void Draw_tile_id(const Tile& tile, const QColor& color, QPainter* painter)
{
    painter->setPen(color == QColor(Qt::black) ? Qt::white : Qt::black);
    painter->drawText(QRectF(tile.center - QPointF(25, 10), QSizeF(50, 20)), Qt::AlignCenter,
                      QString::number(tile.id));
}

}  // namespace

void Tile::Paint_tile(const RenderArea* area, QPainter* painter, bool piece_tile) const
{
    if (state == TILE_OMITTED && !area->designer_mode)
        return;

    const int pen_width = piece_tile ? area->piece_pen_width : area->board_pen_width;
    const QColor color = Get_color_for_owner(area);

    painter->save();
    painter->translate(center);
    painter->setBrush(QBrush(color, Qt::SolidPattern));

    // The border is drawn edge by edge, so that edges inside one piece vanish; a tile
    // without a piece has no such edge and gets a black outline all round.
    const QPolygonF& outline = Outline_for(*this, area, piece_tile);
    painter->setPen(Qt::NoPen);
    painter->drawPolygon(outline);
    Draw_tile_border(outline, pen_width, area, painter);

    painter->restore();
    if (area->show_tile_ids || area->debug_mode)
        Draw_tile_id(*this, color, painter);
}

void Tile::Draw_tile_border(const QPolygonF& outline, int pen_width, const RenderArea* area,
                            QPainter* painter) const
{
    const QPen own_pen(QBrush(Inner_edge_color(*this, area)), pen_width, Qt::SolidLine);
    const QPen black_pen(QBrush(Qt::black), pen_width, Qt::SolidLine);

    const int edges = std::min(int(outline.size()), max_sides);

    // Inner edges first, then the black ones, so that a black edge is never painted
    // over by the piece colour where two edges meet at a corner.
    QLineF inner[max_sides];
    QLineF outer[max_sides];
    int inner_count = 0;
    int outer_count = 0;
    for (int i = 0; i < edges; ++i) {
        if (Edge_inside_piece(*this, i))
            inner[inner_count++] = Edge(outline, i, QPointF(0, 0));
        else
            outer[outer_count++] = Edge(outline, i, QPointF(0, 0));
    }
    if (inner_count > 0) {
        painter->setPen(own_pen);
        painter->drawLines(inner, inner_count);
    }
    if (outer_count > 0) {
        painter->setPen(black_pen);
        painter->drawLines(outer, outer_count);
    }
}

QColor Tile::Get_color_for_owner(const RenderArea* area) const
{
    // The highlights come first and override the owner colour entirely.
    if (area->capture_delay_running && piece && area->capturing_pieces.contains(piece))
        return QColor(Qt::gray);
    if (area->dragging && this == area->hover_tile && area->drop_allowed)
        return QColor(Qt::darkGray);
    if (area->game_over_highlight && state >= TILE_PLAYER_1 && state <= TILE_PLAYER_3 &&
        area->winners[state - TILE_PLAYER_1]) {
        const bool covered = piece != nullptr;
        if (covered == area->game_over_first_phase)
            return QColor(Qt::darkGray);
    }

    QColor color;
    switch (state) {
    case TILE_OMITTED:
        color = QColor(Qt::darkYellow);
        break;
    case TILE_NEUTRAL:
        color = QColor(Qt::black);
        break;
    case TILE_FREE:
        color = QColor(Qt::white);
        break;
    case TILE_PLAYER_1:
    case TILE_PLAYER_2:
    case TILE_PLAYER_3: {
        const int seat = state - TILE_PLAYER_1;
        color = piece ? area->colors[area->player_color_index[seat] + 1]
                      : area->Seat_light_color(seat);
        break;
    }
    default:
        break;
    }

    // The dragged piece is shown half transparent over the board it is dragged across.
    if (Belongs_to_dragged_piece(*this, area))
        color.setAlpha(128);
    return color;
}

void Tile::Paint_path_loops(const BoardPiecesSpec* /*definition*/, const RenderArea* area,
                            QPainter* painter) const
{
    painter->save();
    painter->translate(center);
    painter->setBrush(QBrush(Get_color_for_owner(area), Qt::SolidPattern));
    painter->setPen(QPen(QBrush(Qt::black), 2 * area->board_pen_width, Qt::SolidLine));
    painter->drawPolygon(Outline_for(*this, area, false));
    painter->restore();
}

void RenderArea::Paint_board_tiles(QPainter* painter) const
{
    // The picture of painting each tile in turn with Paint_tile, made in passes: every
    // fill, then every edge once (tile by tile, a tile painted after its neighbour
    // covers half of their shared edge and draws it again), inner edges before the
    // black ones so that black wins where edges meet, then the debug ids. Stroking
    // every edge twice was most of the time a repaint took on a full board.
    auto painted = [this](const Tile* tile) {
        return tile && (tile->state != TILE_OMITTED || designer_mode);
    };

    // The fills go without antialiasing: every fill's border lies under an edge line
    // of the board pen's width, wider than an antialiased fringe, and an antialiased
    // fill costs several times as much.
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QTransform origin = painter->transform();
    painter->setPen(Qt::NoPen);
    for (const Tile* tile : tiles) {
        if (!painted(tile))
            continue;
        painter->setTransform(QTransform(origin).translate(tile->center.x(), tile->center.y()));
        painter->setBrush(QBrush(tile->Get_color_for_owner(this), Qt::SolidPattern));
        painter->drawPolygon(Outline_for(*tile, this, false));
    }
    painter->setTransform(origin);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);

    QVector<QLineF> black_edges;
    black_edges.reserve(tiles.size() * 3);
    QMap<QRgb, QVector<QLineF>> inner_edges;  // by colour, alpha included
    for (const Tile* tile : tiles) {
        if (!painted(tile))
            continue;
        const QPolygonF& outline = Outline_for(*tile, this, false);
        const int edges = std::min(int(outline.size()), Tile::max_sides);
        for (int i = 0; i < edges; ++i) {
            const Tile* neighbor = tile->neighbors[i];
            if (painted(neighbor) && neighbor->id < tile->id)
                continue;  // drawn from the neighbour's side
            if (Edge_inside_piece(*tile, i))
                inner_edges[Inner_edge_color(*tile, this).rgba()].append(
                    Edge(outline, i, tile->center));
            else
                black_edges.append(Edge(outline, i, tile->center));
        }
    }
    for (auto it = inner_edges.cbegin(); it != inner_edges.cend(); ++it) {
        painter->setPen(QPen(QBrush(QColor::fromRgba(it.key())), board_pen_width, Qt::SolidLine));
        painter->drawLines(it.value());
    }
    painter->setPen(QPen(QBrush(Qt::black), board_pen_width, Qt::SolidLine));
    painter->drawLines(black_edges);

    if (show_tile_ids || debug_mode)
        for (const Tile* tile : tiles)
            if (painted(tile))
                Draw_tile_id(*tile, tile->Get_color_for_owner(this), painter);
}
