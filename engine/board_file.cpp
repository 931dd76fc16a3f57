// The board block as text, and the boards file: a sequence of blocks read once when
// the widget is built and appended to by the board designer.
//
// The reader trusts the layout of a block (it looks at neither the marker nor the
// separators), but the file is outside input: every loop below consumes at least one
// character per round or stops at the end of the stream, so a damaged file can cut
// reading short but never make it hang.
#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStatusBar>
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
    QTextStream& in = *stream;
    QString word;
    in >> word;  // the marker

    // Every word before END is appended after one blank, so a name read back starts
    // with a blank and runs of whitespace inside it become one blank.
    definition->name.clear();
    for (;;) {
        in >> word;
        if (word.isEmpty())
            return false;
        if (word == QLatin1String("END"))
            break;
        definition->name += QLatin1Char(' ') + word;
    }

    QChar separator;
    in >> definition->shape >> separator >> definition->tiles_count >> separator
        >> definition->tiling_size >> separator >> definition->tiles_omit_max_distance
        >> separator >> definition->tiles_omit_max_steps >> separator
        >> definition->large_piece_copies;

    return Read_id_list(stream, &definition->omitted_tile_ids)
           && Read_id_list(stream, &definition->removed_tile_ids)
           && Read_id_list(stream, &definition->restored_tile_ids)
           && Read_id_list(stream, &definition->neutral_tile_ids);
}

void RenderArea::Read_file_boards_all(QTextStream* stream)
{
    for (;;) {
        // Whitespace after the last block is no block at all.
        stream->skipWhiteSpace();
        if (stream->atEnd())
            return;
        auto* definition = new BoardPiecesSpec;
        if (!Read_file_board(stream, definition)) {
            qWarning("The boards file ends inside a board block, which is ignored; "
                     "the %d complete blocks before it are kept.",
                     int(boards.size()) - 1);
            delete definition;
            return;
        }
        boards.append(definition);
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
        QTextStream in(&file);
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

    if (main_window)
        main_window->statusBar()->showMessage(tr("Board saved"), 2000);
}

void RenderArea::Show_warning_box(QWidget* parent, const QString& title, const QString& text)
{
    // open() rather than exec(): the box is modal to the window but runs no event
    // loop of its own, so the caller goes on at once and nothing waits on a click.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
