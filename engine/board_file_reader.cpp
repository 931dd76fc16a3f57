// The board block as read: a marker word, the name's words up to "END", one line of
// six parameters, then the four id lists in the order omitted, removed, restored,
// neutral (which is not their order in the record).
#include "engine/board_file_reader.h"

#include <QTextStream>

#include <vector>

namespace {

enum class List_read { whole, cut_short, faulty };

// The position of a string stream, which it knows at once; a device's stream would
// have to decode its text again to tell, so it gets none.
qint64 Position_in_string(QTextStream* in)
{
    return in->string() ? in->pos() : -1;
}

// The line of the stream's text that the position stands on; 0 when there is none.
int Line_of_position(QTextStream* in, qint64 position)
{
    const QString* text = in->string();
    if (!text || position < 0)
        return 0;
    const qsizetype end = qMin(qsizetype(position), text->size());
    return int(QStringView(*text).left(end).count(QLatin1Char('\n'))) + 1;
}

// Reads a number into `value`; one that cannot be read is 0. False for such a
// number, while the stream's status keeps its first failure for the caller.
bool Read_number(QTextStream* in, int* value)
{
    const QTextStream::Status before = in->status();
    in->resetStatus();
    *in >> *value;
    const bool readable = in->status() == QTextStream::Ok;
    if (before != QTextStream::Ok) {
        in->resetStatus();
        in->setStatus(before);
    }
    return readable;
}

// Ids up to the first negative value; -1 is the end mark and is not stored, any
// other negative value is stored and ends the list as well. An id no board has, or
// one listed before, is left out. A value past the most a list can hold stops the
// list there: a list of the largest board names each tile at most once, and reading
// on would make the time a list takes grow with the file. A number that cannot be
// read is stored as 0 and repeats nothing, being no id at all.
List_read Read_id_list(QTextStream* in, const char* list_name, QList<int>* ids,
                       Board_list_fault* fault)
{
    std::vector<bool> listed(max_board_tile_ids, false);
    QChar separator;
    for (int values = 1;; ++values) {
        in->skipWhiteSpace();
        if (in->atEnd())
            return List_read::cut_short;
        // Taken before the value: its separator may be the line end.
        const qint64 position = Position_in_string(in);
        int value = 0;
        const bool readable = Read_number(in, &value);
        *in >> separator;

        Board_list_fault_kind kind = Board_list_fault_kind::none;
        if (values > max_board_tile_ids && value >= 0)
            kind = Board_list_fault_kind::too_long;
        else if (value >= max_board_tile_ids)
            kind = Board_list_fault_kind::off_every_board;
        else if (readable && value >= 0 && listed[size_t(value)])
            kind = Board_list_fault_kind::repeated;
        if (kind != Board_list_fault_kind::none) {
            const bool stops = kind == Board_list_fault_kind::too_long;
            // The fault that stops the block goes before an id left out.
            if (fault && (fault->kind == Board_list_fault_kind::none || stops))
                *fault = Board_list_fault{kind, QString::fromLatin1(list_name), value,
                                          Line_of_position(in, position)};
            if (stops)
                return List_read::faulty;
            continue;
        }

        if (value != -1)
            ids->append(value);
        if (value < 0)
            return List_read::whole;
        if (readable)
            listed[size_t(value)] = true;
    }
}

}  // namespace

Board_block_read Read_board_block(QTextStream* stream, BoardPiecesSpec* definition,
                                  Board_list_fault* fault)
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

    const std::pair<const char*, QList<int>*> lists[] = {
        {"omitted", &definition->omitted_tile_ids},
        {"removed", &definition->removed_tile_ids},
        {"restored", &definition->restored_tile_ids},
        {"neutral", &definition->neutral_tile_ids}};
    for (const auto& [list_name, ids] : lists) {
        switch (Read_id_list(stream, list_name, ids, fault)) {
        case List_read::whole:
            break;
        case List_read::cut_short:
            return Board_block_read::cut_short_after_name;
        case List_read::faulty:
            return Board_block_read::faulty_list;
        }
    }
    return Board_block_read::whole;
}

QList<Board_block> Read_board_blocks(QTextStream* stream)
{
    QList<Board_block> blocks;
    for (;;) {
        stream->skipWhiteSpace();
        if (stream->atEnd())
            return blocks;
        Board_block block;
        block.read = Read_board_block(stream, &block.definition, &block.fault);
        blocks.append(block);
        if (block.read != Board_block_read::whole)
            return blocks;
    }
}
