// BoardPiecesSpec: one board definition, how a board is grown and which of its tiles
// take part. Definitions are copied, never played in place: the board widget's
// boards[0] is the working copy that every growth reads and the designer edits.
#pragma once

#include <QList>
#include <QString>

#include <utility>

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

    // The first id of the four lists, in file order, that names no tile of a board of
    // `board_tiles` tiles, with the list's name as the board block calls it; false
    // when every id names a tile. Such an id is a fault of the file it came from.
    bool Find_id_off_the_board(int board_tiles, const char** list, int* id) const
    {
        const std::pair<const char*, const QList<int>*> lists[] = {
            {"omitted", &omitted_tile_ids},
            {"removed", &removed_tile_ids},
            {"restored", &restored_tile_ids},
            {"neutral", &neutral_tile_ids}};
        for (const auto& [name, ids] : lists)
            for (int value : *ids)
                if (value < 0 || value >= board_tiles) {
                    *list = name;
                    *id = value;
                    return true;
                }
        return false;
    }
};
