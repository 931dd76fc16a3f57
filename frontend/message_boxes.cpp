// The default answers of the board widget's box and dialog hooks: the toolkit's
// modal boxes, which block until the user closes them. A box shows its text as
// plain text, bounded: the server's "message" text would otherwise be read as
// markup, whose images could size the box beyond the screen or show local files,
// and a text of any length would be laid out whole.
#include "frontend/renderarea.h"

#include "frontend/server_text.h"

#include <QDialog>
#include <QMessageBox>

namespace {

void Run_plain_text_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                        const QString& text)
{
    QMessageBox box(icon, title, Bounded_server_text(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void RenderArea::Show_modal_information_box(QWidget* parent, const QString& title,
                                            const QString& text)
{
    Run_plain_text_box(parent, QMessageBox::Information, title, text);
}

void RenderArea::Show_modal_warning_box(QWidget* parent, const QString& title,
                                        const QString& text)
{
    Run_plain_text_box(parent, QMessageBox::Warning, title, text);
}

int RenderArea::Run_dialog(QDialog* dialog)
{
    return dialog->exec();
}
