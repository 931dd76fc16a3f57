// BoardPiecesSpec: one board definition, how a board is grown and which of its tiles
// take part. Definitions are copied, never played in place: the board widget's
// boards[0] is the working copy that every growth reads and the designer edits.
#pragma once

#include <QList>
#include <QString>

class BoardPiecesSpec {
public:
    QString name;
    int shape = 6;
    int tiles_count = 1000;   // tile limit of the growth
    int tiling_size = 8;      // generation limit of the growth
    float tiles_omit_max_distance = 0.0f;  // 0 switches the rule off
    int tiles_omit_max_steps = 0;          // 0 switches the rule off
    QList<int> omitted_tile_ids;   // recomputed after every growth
    QList<int> restored_tile_ids;
    QList<int> removed_tile_ids;
    QList<int> neutral_tile_ids;
    int large_piece_copies = 1;
};
