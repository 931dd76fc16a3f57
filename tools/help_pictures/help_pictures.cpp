// Draws the pictures of the help pages with the program's own board widget: a
// small hexagon board on which Player 1 closes a loop of neutral tiles and two
// pieces around a piece of Player 2 and captures it. The situation is searched for
// on the grown board rather than written down as tile ids, so that the pictures
// follow the growth and the painting wherever they go.
//
// Usage: help_pictures <output directory>   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QList>
#include <QSet>

#include <cstdio>

#include "engine/player_move.h"
#include "engine/tile.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"

namespace {

const QSize widget_size(900, 520);

// A piece laid with its first tile (anchor 0) on a board tile, in a rotation, by
// ids: every growth makes new objects, and ids name the same ones each time.
struct Placement {
    int piece = -1;
    int rotation = 0;
    int board_tile = -1;
    QList<int> covered;
};

// The board tiles a piece would cover, walking its steps from the first tile;
// empty when the walk leaves the board or meets a tile that is not free.
QList<int> Covered_tiles(const TilingSequence* piece, int rotation, const Tile* start)
{
    QList<int> covered;
    const Tile* tile = start;
    if (tile->state != TILE_FREE)
        return {};
    covered.append(tile->id);
    for (int step : piece->sequences[rotation]) {
        tile = tile->neighbors[step];
        if (!tile || tile->state != TILE_FREE)
            return {};
        if (!covered.contains(tile->id))
            covered.append(tile->id);
    }
    return covered;
}

QList<Placement> Placements_of(const RenderArea& area, int seat)
{
    QList<Placement> placements;
    QSet<QString> names_seen;
    for (const TilingSequence* piece : area.player_pieces[seat]) {
        // One piece of each kind is enough, and small pieces make clear pictures.
        if (piece->tile_count > 4 || names_seen.contains(piece->name))
            continue;
        names_seen.insert(piece->name);
        for (int rotation = 0; rotation < piece->sides; ++rotation)
            for (const Tile* tile : area.tiles) {
                const QList<int> covered = Covered_tiles(piece, rotation, tile);
                if (!covered.isEmpty())
                    placements.append({piece->id, rotation, tile->id, covered});
            }
    }
    return placements;
}

PlayerMove* Move_of(int seat, const Placement& placement)
{
    return new PlayerMove{seat, placement.piece, 0, placement.rotation, placement.board_tile,
                          false, false, false};
}

// The tiles next to a set of tiles, outside it; empty when the set touches the
// edge of the board, whose ring would not close.
QList<int> Ring_around(const RenderArea& area, const QList<int>& inside)
{
    QList<int> ring;
    for (int id : inside) {
        const Tile* tile = area.tiles[id];
        for (int slot = 0; slot < tile->sides; ++slot) {
            const Tile* next = tile->neighbors[slot];
            if (!next)
                return {};
            if (!inside.contains(next->id) && !ring.contains(next->id))
                ring.append(next->id);
        }
    }
    return ring;
}

int Shared(const QList<int>& a, const QList<int>& b)
{
    int count = 0;
    for (int id : a)
        count += b.contains(id) ? 1 : 0;
    return count;
}

QImage Render(RenderArea& area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    area.render(&image);
    return image;
}

QPointF Widget_point(const RenderArea& area, const Tile* tile)
{
    return QPointF(area.board_rect.width() / 2 + area.pan_offset.width(),
                   area.board_rect.height() / 2 + area.pan_offset.height()) +
           tile->center;
}

// The part of the board around the given tiles, with a margin of about two tiles.
QRect Crop_around(const RenderArea& area, const QList<int>& ids)
{
    QRectF box;
    for (int id : ids) {
        const QRectF point(Widget_point(area, area.tiles[id]), QSizeF(1, 1));
        box = box.isNull() ? point : box.united(point);
    }
    const double margin = 2.2 * double(area.board_tile_radius);
    return box.adjusted(-margin, -margin, margin, margin).toAlignedRect().intersected(area.board_rect);
}

bool Save(const QImage& image, const QString& directory, const QString& name)
{
    const QString path = QDir(directory).filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

bool Grow(RenderArea& area, const QList<int>& neutral)
{
    area.current_board->neutral_tile_ids = neutral;
    if (!area.Generate_tiling_and_player_pieces(false))
        return false;
    // The board zooms in first; the pictures show it at full size.
    while (area.board_appearance_running)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
}

// Plays A and G, shows P held over its place, drops it, and writes the pictures
// when the drop captures G.
bool Draw_capture(RenderArea& area, const Placement& a, const Placement& g, const Placement& p,
                  const QList<int>& ring, const QString& directory, bool* drawn)
{
    QList<int> neutral;
    for (int id : ring)
        if (!a.covered.contains(id) && !p.covered.contains(id))
            neutral.append(id);
    if (!Grow(area, neutral))
        return false;
    area.Game_make_next_move(Move_of(0, a), true, false);
    area.Game_make_next_move(Move_of(1, g), true, false);
    area.Complete_capture_animation();

    // Before: Player 1 holds P just above its place; the target tile shows dark gray.
    TilingSequence* piece = area.pieces[p.piece];
    Tile* target = area.tiles[p.board_tile];
    area.dragged_piece = piece;
    area.dragging = true;
    piece->anchor_index = 0;
    piece->rotation = p.rotation;
    area.hover_tile = target;
    area.hover_tile_index = target->id;
    area.drop_allowed = area.Dragged_piece_can_be_played();
    if (!area.drop_allowed)
        return true;
    area.Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), area.board_tile_radius);
    area.Move_piece_tile_center_to(piece, Widget_point(area, target) +
                                              QPointF(-0.5, -0.7) * double(area.board_tile_radius));
    const QRect crop = Crop_around(area, ring);
    const QImage before = Render(area).copy(crop);

    // The drop, as the mouse would make it.
    area.dragged_piece = nullptr;
    area.dragging = false;
    area.drop_allowed = false;
    area.Game_make_next_move(Move_of(0, p), true, false);
    if (!area.captured_pieces.contains(area.pieces[g.piece]))
        return true;
    area.Complete_capture_animation();
    const QImage after = Render(area).copy(crop);
    const QImage screen = Render(area);
    *drawn = true;
    return Save(before, directory, "capture_before.png") &&
           Save(after, directory, "capture_after.png") &&
           Save(screen.scaled(screen.size() * 0.75, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                directory, "screen.png");
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_pictures <output directory>\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(directory);

    RenderArea area;
    area.app_title = QStringLiteral("Quorbel");
    area.player_names[0] = QStringLiteral("Player 1");
    area.player_names[1] = QStringLiteral("Player 2");
    area.resize(widget_size);
    Render(area);  // lays the widget out before the board is grown
    area.current_board->shape = SHAPE_HEX;
    area.current_board->tiles_count = 1000;
    area.current_board->tiling_size = 4;
    area.player_count = 2;
    if (!Grow(area, {}))
        return 1;

    // Player 2's three-tile piece G inside; its ring closed by neutral tiles and
    // Player 1's pieces A (three tiles on the ring) and P (two), P closing it.
    const QList<Placement> red = Placements_of(area, 0);
    const QList<Placement> green = Placements_of(area, 1);
    QList<QList<int>> rings;
    for (const Placement& g : green)
        rings.append(g.covered.size() == 3 ? Ring_around(area, g.covered) : QList<int>());

    for (int gi = 0; gi < green.size(); ++gi) {
        const Placement& g = green[gi];
        const QList<int>& ring = rings[gi];
        if (ring.isEmpty())
            continue;
        for (const Placement& a : red) {
            if (Shared(a.covered, g.covered) > 0 || Shared(a.covered, ring) < 3)
                continue;
            for (const Placement& p : red) {
                if (p.piece == a.piece || Shared(p.covered, g.covered) > 0 ||
                    Shared(p.covered, a.covered) > 0 || Shared(p.covered, ring) < 2 ||
                    ring.size() - Shared(a.covered, ring) - Shared(p.covered, ring) < 3)
                    continue;
                bool drawn = false;
                if (!Draw_capture(area, a, g, p, ring, directory, &drawn))
                    return 1;
                if (drawn)
                    return 0;
            }
        }
    }
    std::fprintf(stderr, "no capture situation found on this board\n");
    return 1;
}
