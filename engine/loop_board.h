// The board as the loop rules read it, by tile id: each tile's neighbours, shape,
// state and covering piece. Two forms answer the same questions: `Loop_board` copies
// them into one flat array once per search, so that the test floods of thousands of
// candidates stay in the cache, and the move's capture floods read the same copy,
// whose links no capture changes; `Tile_links` reads the tiles themselves, for the
// side choice and flood of a loop from the board as it stands, outside a search
// (Determine_interior_of_path_loop, Fill_interior_of_path_loop).
//
// Assumption: every neighbour link of a board tile points to a board tile, whose
// id is its index in the tile list; growth makes them so and nothing changes them.
#pragma once

#include <QList>

#include <vector>

#include "engine/tile.h"
#include "engine/tiling_sequence.h"

// A loop tile and the slot in which it holds the next tile of the loop (the first
// tile, for the last): what the side choice and the seeds of the flood read.
struct Loop_step {
    int tile;
    int slot;
};

// The loop's steps from its tiles in walking order.
void Loop_steps(const QList<Tile*>& loop, std::vector<Loop_step>* steps);

// The tiles beside one step of a loop: the step tile's neighbours in the slots after
// and before the one that holds the next tile, -1 where there is none.
struct Step_sides {
    int after;
    int before;
};

template <class Board>
inline Step_sides Sides_of_step(const Board& board, const Loop_step& step)
{
    const int sides = board.Sides(step.tile);
    return {board.Neighbor(step.tile, Tile::Wrap_slot(step.slot, 1, sides)),
            board.Neighbor(step.tile, Tile::Wrap_slot(step.slot, -1, sides))};
}

class Loop_board {
public:
    Loop_board() = default;
    explicit Loop_board(const QList<Tile*>& tiles) { Copy(tiles); }
    // Copies the tiles as they stand, reusing the memory of an earlier copy.
    void Copy(const QList<Tile*>& tiles);

    // The flood walks nodes: here the ids themselves.
    using Node = int;
    Node Node_of(int tile) const { return tile; }
    Node Next(Node tile, int slot) const { return Neighbor(tile, slot); }
    static bool Exists(Node tile) { return tile >= 0; }

    // The id of the tile's neighbour in the slot, -1 where there is none.
    int Neighbor(int tile, int slot) const { return cells[size_t(tile)].links[slot]; }
    int Sides(int tile) const { return cells[size_t(tile)].sides; }
    int State(int tile) const { return cells[size_t(tile)].state; }
    // The id of the covering piece, -1 where there is none.
    int Piece(int tile) const { return cells[size_t(tile)].piece; }
    bool Piece_protected(int tile) const { return cells[size_t(tile)].piece_protected != 0; }

    // Whether the step from the tile to its neighbour in the slot, taken back, has the
    // same tiles beside it with the sides swapped, as between hexagons: a loop of such
    // steps walked back sees on each side what it saw on the other.
    bool Step_mirrored(int tile, int slot) const
    {
        return (cells[size_t(tile)].mirrored_slots >> slot) & 1u;
    }
    // Whether nearly every step is.
    bool Mostly_mirrored() const { return 16 * unmirrored_steps <= linked_steps; }

    // Breadth first from the `count` tiles at the start of `reached`, which `visited`
    // marks already: appends every unmarked tile that they reach, marking it, and
    // returns the new count. `reached` has room for every tile of the board.
    size_t Flood_from(int* reached, size_t count, quint8* visited) const;

private:
    // What a flood reads of one tile, together: 32 bytes.
    struct Cell {
        int links[Tile::max_sides];
        int piece;
        signed char sides;
        signed char state;
        unsigned char piece_protected;
        unsigned char mirrored_slots;  // a bit per slot
    };
    std::vector<Cell> cells;
    size_t linked_steps = 0;
    size_t unmirrored_steps = 0;
};

// The same questions answered from the tiles themselves, as they stand at the call.
struct Tile_links {
    const QList<Tile*>& tiles;

    int Neighbor(int tile, int slot) const
    {
        const Tile* next = tiles.at(tile)->neighbors[slot];
        return next ? next->id : -1;
    }
    int Sides(int tile) const { return tiles.at(tile)->sides; }

    // The flood walks the tiles themselves, one link per step.
    using Node = Tile*;
    Node Node_of(int tile) const { return tiles.at(tile); }
    static Node Next(Node tile, int slot) { return tile->neighbors[slot]; }
    static bool Exists(Node tile) { return tile != nullptr; }
};
