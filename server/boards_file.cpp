// The server's view of the boards file: each block's name and tile sides, read by
// the reader every client reads the file with (engine/board_file_reader.h).
#include "boards_file.h"

#include <QFile>
#include <QTextStream>

#include "engine/board_file_reader.h"

QList<Board_summary> Read_boards_text(const QString& text)
{
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    QList<Board_summary> boards;
    for (const Board_block& block : Read_board_blocks(&in)) {
        // A block cut short in its name holds nothing a seek could name; one cut
        // short after it is read as far as it goes. A block stopped at a faulty id
        // list is one the clients leave out, and so does the server, so that a board
        // number names the same board on both sides.
        if (block.read == Board_block_read::cut_short_in_name
            || block.read == Board_block_read::faulty_list)
            break;
        // The reader puts a blank before every word of the name.
        boards << Board_summary{block.definition.name.trimmed(), block.definition.shape};
    }
    return boards;
}

bool Read_boards_file(const QString& file_name, QList<Board_summary>* boards, QString* error)
{
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    // A boards file is a few kilobytes; anything past a few megabytes is not one.
    const QByteArray bytes = file.read(8 * 1024 * 1024);
    *boards = Read_boards_text(QString::fromLocal8Bit(bytes));
    return true;
}
