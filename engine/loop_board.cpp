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
    const size_t size = size_t(tiles.size());
    links.assign(size * Tile::max_sides, -1);
    shape.assign(size, 0);
    states.assign(size, 0);
    pieces.assign(size, -1);
    protection.assign(size, 0);
    const qsizetype count = tiles.size();
    const auto on_board = [&tiles, count](const Tile* tile) {
        return tile->id >= 0 && tile->id < count && tiles.at(tile->id) == tile;
    };
    for (const Tile* tile : tiles) {
        if (!on_board(tile))
            continue;
        const size_t id = size_t(tile->id);
        for (int slot = 0; slot < Tile::max_sides; ++slot)
            if (const Tile* next = tile->neighbors[slot]; next && on_board(next))
                links[id * Tile::max_sides + size_t(slot)] = next->id;
        shape[id] = static_cast<signed char>(tile->sides);
        states[id] = static_cast<signed char>(tile->state);
        if (tile->piece) {
            pieces[id] = tile->piece->id;
            protection[id] = tile->piece->recapture_protected ? 1 : 0;
        }
    }
}
