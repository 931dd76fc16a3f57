// The board block as text, and the boards file: a sequence of blocks read once when
// the widget is built and appended to by the board designer. The blocks are read by
// the widget-free reader the game server shares (engine/board_file_reader.h).
#include "engine/board_file_reader.h"
#include "frontend/renderarea.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>

namespace {

void Write_id_list(QTextStream* out, const QList<int>& ids)
{
    for (int id : ids)
        *out << id << ',';
    *out << -1 << '\n';
}

}  // namespace

void RenderArea::Write_file_board(QTextStream* stream, const BoardPiecesSpec* definition) const
{
    QTextStream& out = *stream;
    out << "BOARD_BEGIN\n";
    out << definition->name << " END\n";
    out << definition->shape << ',' << definition->tiles_count << ',' << definition->tiling_size
        << ',' << definition->tiles_omit_max_distance << ',' << definition->tiles_omit_max_steps
        << ',' << definition->large_piece_copies << '\n';
    // The file order of the lists is not their order in the record.
    Write_id_list(stream, definition->omitted_tile_ids);
    Write_id_list(stream, definition->removed_tile_ids);
    Write_id_list(stream, definition->restored_tile_ids);
    Write_id_list(stream, definition->neutral_tile_ids);
}

bool RenderArea::Read_file_board(QTextStream* stream, BoardPiecesSpec* definition) const
{
    return Read_board_block(stream, definition) == Board_block_read::whole;
}

void RenderArea::Read_file_boards_all(QTextStream* stream)
{
    const QList<Board_block> blocks = Read_board_blocks(stream);
    for (const Board_block& block : blocks) {
        const Board_list_fault& fault = block.fault;
        const QByteArray name = block.definition.name.toLocal8Bit();
        const QByteArray list = fault.list.toLatin1();
        if (block.read == Board_block_read::faulty_list) {
            qWarning("Board \"%s\" of the boards file lists more than %d ids in its %s list "
                     "(line %d); reading stops there, and the %d complete blocks before it are "
                     "kept.",
                     name.constData(), max_board_tile_ids, list.constData(), fault.line,
                     int(blocks.size()) - 1);
            return;
        }
        if (block.read != Board_block_read::whole) {
            qWarning("The boards file ends inside a board block, which is ignored; "
                     "the %d complete blocks before it are kept.",
                     int(blocks.size()) - 1);
            return;
        }
        if (fault.kind == Board_list_fault_kind::repeated)
            qWarning("Board \"%s\" of the boards file lists tile %d twice in its %s list "
                     "(line %d); repeated ids are counted once.",
                     name.constData(), fault.id, list.constData(), fault.line);
        else if (fault.kind == Board_list_fault_kind::off_every_board)
            qWarning("Board \"%s\" of the boards file lists tile %d in its %s list, which no "
                     "board has (line %d); such ids are left out.",
                     name.constData(), fault.id, list.constData(), fault.line);
        boards.append(new BoardPiecesSpec(block.definition));
    }
}

void RenderArea::Load_boards()
{
    QFile file(boards_file_name);
    const bool opened = file.open(QFile::ReadOnly | QFile::Text);
    if (!opened)
        report_warning(this, app_title,
                       tr("Cannot read file %1:\n%2.").arg(boards_file_name, file.errorString()));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Delete_all_boards();
    Create_default_board();
    if (opened) {
        // Read as one text, so that a faulty block can be reported by its line.
        QString text = QTextStream(&file).readAll();
        QTextStream in(&text, QIODevice::ReadOnly);
        Read_file_boards_all(&in);
    }
    QApplication::restoreOverrideCursor();
}

void RenderArea::Save_board()
{
    if (boards.isEmpty())
        return;
    QFile file(boards_file_name);
    if (!file.open(QFile::Append | QFile::Text)) {
        report_warning(this, app_title,
                       tr("Cannot append to file %1:\n%2.")
                           .arg(boards_file_name, file.errorString()));
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextStream out(&file);
    Write_file_board(&out, boards[0]);
    out.flush();
    const bool written = out.status() == QTextStream::Ok && file.flush();
    QApplication::restoreOverrideCursor();
    if (!written) {
        // A full disk must not be confirmed as a saved board.
        report_warning(this, app_title,
                       tr("Cannot append to file %1:\n%2.")
                           .arg(boards_file_name, file.errorString()));
        return;
    }

    emit Status_message(tr("Board saved"), 2000);
}

void RenderArea::Show_warning_box(QWidget* parent, const QString& title, const QString& text)
{
    // open() rather than exec(): the box is modal to the window but runs no event
    // loop of its own, so the caller goes on at once and nothing waits on a click.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
