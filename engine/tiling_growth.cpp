// Breadth-first growth of the tiling from the centre tile, and the fixed sequence
// of steps that turns a grown tiling into a playable board.
//
// Tile ids are the creation order, and moves name tiles by id, so every client must
// create the tiles in exactly this order: the iterations of one expansion visit the
// corners (0,1), (1,2), ..., (s-1,0) and then (0,1) once more, and each corner's ring
// is closed before the next corner is looked at.
#include "frontend/renderarea.h"

#include <QQueue>
#include <QTimer>

namespace {

Tile* New_tile(int sides, int orientation, int generation, int* next_id, QList<Tile*>* tiles)
{
    auto* tile = new Tile(sides, orientation);
    tile->generation = generation;
    tile->id = (*next_id)++;
    tiles->append(tile);
    return tile;
}

}  // namespace

bool Tile::Create_and_queue_tile_neighbors(BoardPiecesSpec* definition, int* next_id,
                                           QQueue<Tile*>* queue, QList<Tile*>* tiles)
{
    const int s = sides;
    int d = 0;
    int n = 1;
    for (int iteration = 0; iteration <= s; ++iteration) {
        if (iteration > 0) {
            d = n;
            n = (d + 1) % s;
        }

        if (*next_id > definition->tiles_count) {
            neighbors_created = 1;
            return false;
        }

        for (int slot : {d, n}) {
            if (neighbors[slot])
                continue;
            if (generation + 1 > definition->tiling_size) {
                neighbors_created = 1;
                return false;
            }
            Tile* added = New_tile(s, (orientation + 1) % 2, generation + 1, next_id, tiles);
            neighbors[slot] = added;
            queue->enqueue(added);
            added->neighbors[Get_symmetric_neighbor_index(slot)] = this;
        }

        Tile* a = neighbors[d];
        Tile* b = neighbors[n];
        if (s == 6) {
            a->neighbors[(n + 1) % 6] = b;
            b->neighbors[(d + 5) % 6] = a;
        } else if (s == 4) {
            Tile* c = a->neighbors[n] ? a->neighbors[n] : b->neighbors[d];
            if (!c) {
                c = New_tile(s, orientation, a->generation, next_id, tiles);
                queue->enqueue(c);
            }
            a->neighbors[n] = c;
            b->neighbors[d] = c;
            c->neighbors[Get_symmetric_neighbor_index(n)] = a;
            c->neighbors[Get_symmetric_neighbor_index(d)] = b;
        } else if (s == 3) {
            // Six triangles meet at a corner: this, a, tile_d, tile_f, tile_e, b.
            const int slot_a = (Get_symmetric_neighbor_index(d) + 2) % 3;
            const int slot_b = (Get_symmetric_neighbor_index(n) + 1) % 3;
            Tile* tile_d = a->neighbors[slot_a];
            if (!tile_d)
                tile_d = New_tile(s, orientation, a->generation, next_id, tiles);
            Tile* tile_e = b->neighbors[slot_b];
            if (!tile_e)
                tile_e = New_tile(s, orientation, b->generation, next_id, tiles);
            a->neighbors[slot_a] = tile_d;
            const int d_to_a = a->Get_symmetric_neighbor_index(slot_a);
            tile_d->neighbors[d_to_a] = a;
            b->neighbors[slot_b] = tile_e;
            const int e_to_b = b->Get_symmetric_neighbor_index(slot_b);
            tile_e->neighbors[e_to_b] = b;

            const int f = (d_to_a + 2) % 3;
            const int g = (e_to_b + 1) % 3;
            Tile* tile_f = tile_d->neighbors[f];
            if (!tile_f) {
                tile_f = New_tile(s, (orientation + 1) % 2, tile_d->generation, next_id, tiles);
                if (!tile_f->neighbors_created)
                    queue->enqueue(tile_f);
            }
            tile_d->neighbors[f] = tile_f;
            tile_f->neighbors[tile_d->Get_symmetric_neighbor_index(f)] = tile_d;
            tile_e->neighbors[g] = tile_f;
            tile_f->neighbors[tile_e->Get_symmetric_neighbor_index(g)] = tile_e;
        }
    }
    neighbors_created = 1;
    return true;
}

bool RenderArea::Generate_tiling_and_player_pieces(bool animated)
{
    Delete_document();
    if (!current_board)
        return false;
    const int shape = current_board->shape;
    if (shape != SHAPE_TRI && shape != SHAPE_QUAD && shape != SHAPE_HEX) {
        qWarning("Board \"%s\" has tile shape %d; only 3, 4 and 6 can be grown.",
                 qPrintable(current_board->name), shape);
        return false;
    }
    if (current_board->tiles_count > max_growth_tiles) {
        qWarning("Board \"%s\" asks for %d tiles; at most %d can be grown.",
                 qPrintable(current_board->name), current_board->tiles_count, max_growth_tiles);
        return false;
    }

    center_tile = new Tile(shape, 0);
    center_tile->id = 0;
    next_tile_id = 1;

    if (!animated) {
        tiling_stop = false;
        tiling_busy = true;
        Generate_tiling_outwards(false);
        return true;
    }

    animating_construction = true;
    construction_step_done = false;
    tiling_stop = false;
    tiling_busy = true;
    if (!tiling_thread.isRunning()) {
        tiling_thread.render_area = this;
        tiling_thread.start(QThread::InheritPriority);
    }
    construction_timer = new QTimer(this);
    connect(construction_timer, &QTimer::timeout, this, &RenderArea::Timer_animating_construction);
    construction_timer->start(1);
    return true;
}

void RenderArea::Generate_tiling_outwards(bool in_thread)
{
    tiles.clear();
    tiles.append(center_tile);
    QQueue<Tile*> queue;
    queue.enqueue(center_tile);

    while (!queue.isEmpty()) {
        if (in_thread) {
            tiling_extent = Assign_tiling_tile_coordinates();
            tiling_thread.Send_begin_game_signal();
        }
        if (tiling_stop)
            break;
        Tile* tile = queue.dequeue();
        if (!tile->Create_and_queue_tile_neighbors(current_board, &next_tile_id, &queue, &tiles))
            break;
        if (animating_construction)
            construction_step_done = true;
    }

    if (tiling_stop) {
        tiling_busy = false;
        animating_construction = false;
        construction_step_done = false;
        return;
    }
    Run_steps_after_growth(in_thread);
}

void RenderArea::Run_steps_after_growth(bool in_thread)
{
    // Distances at the default radius, before the omission step reads them.
    for (Tile* tile : std::as_const(tiles))
        tile->coordinates_assigned = 0;
    center_tile->Assign_tiling_tile_coordinates(center_tile, nullptr, 0,
                                                default_board_tile_radius, float(tile_gap));
    Calculate_radii_and_steps_to_center_tile(default_board_tile_radius);

    Determine_tiles_omitted_by_distance();
    Set_board_tile_owners();
    Determine_if_tiling_perimeter_is_neutral();

    // The designer grows boards without pieces.
    if (!designer_mode) {
        Create_players_pieces(current_board->large_piece_copies);
        Assign_coordinates_to_player_pieces();
        Fit_player_piece_area();
    }
    Set_board_and_player_areas();
    if (!designer_mode)
        Move_player_pieces();

    if (!board_appearance_running) {
        Resize_board();
    } else {
        // A zoom-in of the previous board still runs and goes on to its target; the
        // new board is fitted all the same (otherwise it would have no index and
        // could not be played), and the running zoom-in grows to the new fit.
        const float zooming_radius = board_tile_radius;
        Resize_board();
        target_board_tile_radius = board_tile_radius;
        board_tile_radius = zooming_radius;
        Define_board_tile_polygons();
    }

    // Distances in units of the fitted radius, also while a zoom-in is under way.
    Calculate_radii_and_steps_to_center_tile(board_appearance_running ? target_board_tile_radius
                                                                      : board_tile_radius);

    tiling_busy = false;
    tiling_stop = true;
    animating_construction = false;
    construction_step_done = false;

    if (in_thread)
        tiling_thread.Send_begin_game_signal();
    else
        Begin_game();
}

void RenderArea::Stop_tiling_thread()
{
    if (tiling_thread.isRunning()) {
        tiling_stop = true;
        tiling_thread.wait();
    }
    tiling_busy = false;
    tiling_stop = true;
}

void RenderArea::Begin_game_from_tiling_thread()
{
    Begin_game();
}

void RenderArea::Timer_animating_construction()
{
    if (tiling_busy)
        construction_step_done = false;
}
