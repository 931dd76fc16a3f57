// The flat copy of the board that the loop tests read, and a loop's steps.
#include "engine/loop_board.h"

void Loop_steps(const QList<Tile*>& loop, std::vector<Loop_step>* steps)
{
    steps->clear();
    const qsizetype n = loop.size();
    for (qsizetype k = 0; k < n; ++k)
        steps->push_back({loop.at(k)->id, loop.at(k)->Get_index_of_neighbor(loop.at((k + 1) % n))});
}

void Loop_board::Copy(const QList<Tile*>& tiles)
{
    const qsizetype count = tiles.size();
    cells.assign(size_t(count), Cell{{-1, -1, -1, -1, -1, -1}, -1, 0, 0, 0, 0});
    const auto on_board = [&tiles, count](const Tile* tile) {
        return tile->id >= 0 && tile->id < count && tiles.at(tile->id) == tile;
    };
    for (const Tile* tile : tiles) {
        if (!on_board(tile))
            continue;
        Cell& cell = cells[size_t(tile->id)];
        for (int slot = 0; slot < Tile::max_sides; ++slot)
            if (const Tile* next = tile->neighbors[slot]; next && on_board(next))
                cell.links[slot] = next->id;
        cell.sides = static_cast<signed char>(tile->sides);
        cell.state = static_cast<signed char>(tile->state);
        if (tile->piece) {
            cell.piece = tile->piece->id;
            cell.piece_protected = tile->piece->recapture_protected ? 1 : 0;
        }
    }

    // Each step from a tile to a neighbour, taken back: the same tiles beside it?
    linked_steps = 0;
    unmirrored_steps = 0;
    for (int tile = 0; tile < int(count); ++tile) {
        for (int slot = 0; slot < Sides(tile); ++slot) {
            const int next = Neighbor(tile, slot);
            if (next < 0)
                continue;
            ++linked_steps;
            // The slot a step back takes: the first that holds the tile.
            int back = 0;
            while (back < Sides(next) && Neighbor(next, back) != tile)
                ++back;
            bool mirrored = back < Sides(next);
            if (mirrored) {
                const Step_sides forward = Sides_of_step(*this, {tile, slot});
                const Step_sides backward = Sides_of_step(*this, {next, back});
                mirrored = forward.after == backward.before && forward.before == backward.after;
            }
            if (mirrored)
                cells[size_t(tile)].mirrored_slots |= static_cast<unsigned char>(1u << slot);
            else
                ++unmirrored_steps;
        }
    }
}

size_t Loop_board::Flood_from(int* reached, size_t count, quint8* visited) const
{
    // Local copies: the marks are bytes, which the compiler must otherwise assume
    // may change the vector's own pointer.
    const Cell* const cell = cells.data();
    for (size_t k = 0; k < count; ++k) {
        const int* const links = cell[reached[k]].links;
        for (int slot = 0; slot < Tile::max_sides; ++slot) {
            const int next = links[slot];
            if (next >= 0 && !visited[next]) {
                visited[next] = 1;
                reached[count++] = next;
            }
        }
    }
    return count;
}
