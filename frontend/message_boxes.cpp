// The default answers of the board widget's box and dialog hooks: the toolkit's
// modal boxes, which block until the user closes them.
#include "frontend/renderarea.h"

#include <QDialog>
#include <QMessageBox>

void RenderArea::Show_modal_information_box(QWidget* parent, const QString& title,
                                            const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void RenderArea::Show_modal_warning_box(QWidget* parent, const QString& title,
                                        const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

int RenderArea::Run_dialog(QDialog* dialog)
{
    return dialog->exec();
}
