// The tray order of pieces. It is a strict weak order as std::sort needs: placed
// pieces are all equivalent and go last; the rest order by key, and triangle pieces
// of one key by the orientation of their first tile.
#include "engine/tiling_sequence.h"

bool TilingSequenceSort(const TilingSequence* a, const TilingSequence* b)
{
    if (a->placed_on)
        return false;
    if (b->placed_on)
        return true;
    if (a->sort_key == b->sort_key && a->sides == 3)
        return a->first_tile_orientation < b->first_tile_orientation;
    return a->sort_key < b->sort_key;
}
