// TilingPartitionTree: one node of the quadtree over the board tiles that answers
// "which tile is under this point". Rectangles are inclusive, in board coordinates.
// A tile near a dividing line sits in every child it is within one pixel of, and an
// inner node keeps its own list, so the root holds every tile. The whole tree is
// owned through its root (RenderArea::partition_tree).
#pragma once

#include <QList>

class Tile;

class TilingPartitionTree {
public:
    bool leaf = false;
    int depth = 1;   // 1 for the root and for its four children
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; all null in a leaf.
    TilingPartitionTree* children[4] = {nullptr, nullptr, nullptr, nullptr};
    QList<Tile*> tiles;
};
