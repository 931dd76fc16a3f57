// The board block as read: a marker word, the name's words up to "END", one line of
// six parameters, then the four id lists in the order omitted, removed, restored,
// neutral (which is not their order in the record).
#include "engine/board_file_reader.h"

#include <QTextStream>

namespace {

// Ids up to the first negative value; -1 is the end mark and is not stored, any
// other negative value is stored and ends the list as well. False when the stream
// ends before the list does.
bool Read_id_list(QTextStream* in, QList<int>* ids)
{
    QChar separator;
    for (;;) {
        in->skipWhiteSpace();
        if (in->atEnd())
            return false;
        int value = 0;  // a number that cannot be read counts as 0
        *in >> value >> separator;
        if (value != -1)
            ids->append(value);
        if (value < 0)
            return true;
    }
}

}  // namespace

Board_block_read Read_board_block(QTextStream* stream, BoardPiecesSpec* definition)
{
    QTextStream& in = *stream;
    QString word;
    in >> word;  // the marker

    definition->name.clear();
    for (;;) {
        in >> word;
        if (word.isEmpty())
            return Board_block_read::cut_short_in_name;
        if (word == QLatin1String("END"))
            break;
        definition->name += QLatin1Char(' ') + word;
    }

    QChar separator;
    in >> definition->shape >> separator >> definition->tiles_count >> separator
        >> definition->tiling_size >> separator >> definition->tiles_omit_max_distance
        >> separator >> definition->tiles_omit_max_steps >> separator
        >> definition->large_piece_copies;

    const bool lists_whole = Read_id_list(stream, &definition->omitted_tile_ids)
                             && Read_id_list(stream, &definition->removed_tile_ids)
                             && Read_id_list(stream, &definition->restored_tile_ids)
                             && Read_id_list(stream, &definition->neutral_tile_ids);
    return lists_whole ? Board_block_read::whole : Board_block_read::cut_short_after_name;
}

QList<Board_block> Read_board_blocks(QTextStream* stream)
{
    QList<Board_block> blocks;
    for (;;) {
        stream->skipWhiteSpace();
        if (stream->atEnd())
            return blocks;
        Board_block block;
        block.read = Read_board_block(stream, &block.definition);
        blocks.append(block);
        if (block.read != Board_block_read::whole)
            return blocks;
    }
}
