// The quadtree that answers "which tile is under this point". A node is split until
// it is narrower or lower than two tile radii, so a leaf holds a handful of tiles and
// a search visits only a few leaves. Ties keep the first tile found: the lowest id
// within a leaf, the lower child index across children.
#include "frontend/renderarea.h"

#include <QLineF>

void RenderArea::Build_entire_tiling_partition_tree()
{
    // A rebuild first frees the old tree's children through the recursive delete, then the root
    // itself, which that function leaves to its caller.
    if (partition_tree) {
        Delete_tiling_partition_tree(partition_tree);
        delete partition_tree;
        partition_tree = nullptr;
    }

    const double r = board_tile_radius;
    // The ±9999 starts are replaced by the first tile. The int() casts truncate, so an edge can
    // sit up to a pixel inside the true extent of a tile's disk; the one-pixel slack in the
    // children's membership test absorbs this.
    int left = 9999, top = 9999, right = -9999, bottom = -9999;
    for (const Tile* tile : std::as_const(tiles)) {
        const double x = tile->center.x(), y = tile->center.y();
        if (x - r < left)
            left = int(x - r);
        if (x + r > right)
            right = int(x + r);
        if (y - r < top)
            top = int(y - r);
        if (y + r > bottom)
            bottom = int(y + r);
    }

    auto* root = new TilingPartitionTree;
    root->leaf = false;
    root->depth = 1;
    root->left = left;
    root->top = top;
    root->right = right;
    root->bottom = bottom;
    // The root holds every tile, and each child copies from its parent only the tiles it keeps.
    root->tiles = tiles;
    partition_tree = root;
    Create_tiling_partition_tree(root, 1);
}

void RenderArea::Create_tiling_partition_tree(TilingPartitionTree* node, int depth)
{
    // The depth of this tree is logarithmic in the board's extent, so recursion is
    // bounded (about a dozen levels even for the largest boards).
    const double r = board_tile_radius;
    // A node narrower or lower than one tile diameter becomes a leaf. For example, with r = 20, a
    // node 30 pixels wide stops here because 40 > 30.
    if (2.0 * r > node->right - node->left || 2.0 * r > node->bottom - node->top) {
        node->leaf = true;
        for (auto*& child : node->children)
            child = nullptr;
        return;
    }
    node->leaf = false;
    // Halves are truncated, and the second half starts one past the first so the two share no
    // integer row or column. For example, top 0 and bottom 101 give dy = 50, halves 0..50 and
    // 51..101. Children run top-left, top-right, bottom-right, bottom-left.
    const int dy = int((node->bottom - node->top) * 0.5);
    const int dx = int((node->right - node->left) * 0.5);
    const int tops[4] = {node->top, node->top, node->top + dy + 1, node->top + dy + 1};
    const int bottoms[4] = {node->top + dy, node->top + dy, node->bottom, node->bottom};
    const int lefts[4] = {node->left, node->left + dx + 1, node->left + dx + 1, node->left};
    const int rights[4] = {node->left + dx, node->right, node->right, node->left + dx};

    for (int i = 0; i < 4; ++i) {
        auto* child = new TilingPartitionTree;
        child->leaf = false;
        child->depth = depth;
        child->top = tops[i];
        child->bottom = bottoms[i];
        child->left = lefts[i];
        child->right = rights[i];
        for (Tile* tile : std::as_const(node->tiles)) {
            const double x = tile->center.x(), y = tile->center.y();
            // A centre within one pixel of the child's box counts as inside it, so a tile on a
            // split line can sit in two children.
            if (x >= child->left - 1 && x <= child->right + 1 && y >= child->top - 1
                && y <= child->bottom + 1)
                child->tiles.append(tile);
        }
        node->children[i] = child;
        Create_tiling_partition_tree(child, child->depth + 1);
    }
}

// This frees only the descendants. Each child pointer is nulled before its subtree is freed, so
// the node never holds a dangling child.
void RenderArea::Delete_tiling_partition_tree(TilingPartitionTree* node)
{
    node->tiles.clear();
    for (auto*& child : node->children) {
        if (!child)
            continue;
        TilingPartitionTree* doomed = child;
        child = nullptr;
        Delete_tiling_partition_tree(doomed);
        delete doomed;
    }
}

void RenderArea::Get_tile_nearest_mouse_using_partition_tree(QPoint point,
                                                             TilingPartitionTree* node,
                                                             float* best_distance,
                                                             int* best_id) const
{
    const float r = board_tile_radius;
    if (node->leaf) {
        if (node->tiles.isEmpty())
            return;
        float local_best = 9999.0f;
        int local_id = -1;
        for (const Tile* tile : std::as_const(node->tiles)) {
            const float d = float(QLineF(tile->center, QPointF(point)).length());
            // Only tiles whose centre is within one radius of the point count. The strict
            // comparison keeps the first tile found on equal distance.
            if (r >= d && local_best > d) {
                local_best = d;
                local_id = tile->id;
            }
        }
        if (*best_distance > local_best && local_id >= 0) {
            *best_distance = local_best;
            *best_id = local_id;
        }
        return;
    }
    const float px = float(point.x()), py = float(point.y());
    for (TilingPartitionTree* child : node->children) {
        if (!child)
            continue;
        // A point more than r outside a child's box cannot be within r of a centre inside it, so
        // that child is skipped.
        if (px < child->left - r || px > child->right + r || py < child->top - r
            || py > child->bottom + r)
            continue;
        // Each child is searched against its own fresh best, then merged with a strict comparison.
        // On equal distance, the lower child index wins.
        float child_best = 9999.0f;
        int child_id = -1;
        Get_tile_nearest_mouse_using_partition_tree(point, child, &child_best, &child_id);
        if (*best_distance > child_best && child_id >= 0) {
            *best_distance = child_best;
            *best_id = child_id;
        }
    }
}

// This is a linear scan of every tile, without the tree. It uses the same radius rule, and a
// strict comparison keeps the first tile in `tiles` order. It returns nullptr when no centre lies
// within the radius.
Tile* RenderArea::Get_tile_nearest_mouse(QPoint point) const
{
    Tile* best = nullptr;
    float best_distance = 1000.0f;
    for (Tile* tile : std::as_const(tiles)) {
        const float d = float(QLineF(tile->center, QPointF(point)).length());
        if (d <= board_tile_radius && d < best_distance) {
            best_distance = d;
            best = tile;
        }
    }
    return best;
}
