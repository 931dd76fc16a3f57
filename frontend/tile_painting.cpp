// Drawing one tile, of the board or of a piece, and the choice of its fill colour.
// The outlines' edge i faces neighbour slot i, which is what lets a tile draw the
// edges it shares with its own piece in the piece's colour and all others in black.
#include "frontend/renderarea.h"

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

    // The border is drawn edge by edge, so that edges inside one piece vanish. A tile
    // without a piece has no such edge and gets a black outline all round; drawn as
    // lines it costs a fraction of a stroked polygon, which matters on a full board.
    const QPolygonF& outline = Outline_for(*this, area, piece_tile);
    painter->setPen(Qt::NoPen);
    painter->drawPolygon(outline);
    Draw_tile_border(outline, pen_width, area, painter);

    if (area->show_tile_ids || area->debug_mode) {
        painter->setPen(color == QColor(Qt::black) ? Qt::white : Qt::black);
        painter->drawText(QRect(-25, -10, 50, 20), Qt::AlignCenter, QString::number(id));
    }

    painter->restore();
}

void Tile::Draw_tile_border(const QPolygonF& outline, int pen_width, const RenderArea* area,
                            QPainter* painter) const
{
    QColor own_color = Get_color_for_owner(area);
    // The dragged piece is half transparent: inner edges in its own colour would add
    // up over the fill and show as darker lines, nearly transparent they vanish.
    if (Belongs_to_dragged_piece(*this, area))
        own_color.setAlpha(8);
    const QPen own_pen(QBrush(own_color), pen_width, Qt::SolidLine);
    const QPen black_pen(QBrush(Qt::black), pen_width, Qt::SolidLine);

    const int edges = std::min(int(outline.size()), max_sides);
    auto inside_piece = [this](int slot) {
        return neighbors[slot] && neighbors[slot]->piece && neighbors[slot]->piece == piece;
    };

    // Inner edges first, then the black ones, so that a black edge is never painted
    // over by the piece colour where two edges meet at a corner. Each set goes out in
    // one call: a covered board is mostly edges, and one stroke per edge is what a
    // repaint would spend its time on.
    QLineF inner[max_sides];
    QLineF outer[max_sides];
    int inner_count = 0;
    int outer_count = 0;
    for (int i = 0; i < edges; ++i) {
        const QLineF edge(outline[i], outline[(i + 1) % edges]);
        if (false && inside_piece(i))
            inner[inner_count++] = edge;
        else
            outer[outer_count++] = edge;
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
