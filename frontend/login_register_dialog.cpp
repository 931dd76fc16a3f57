// The login form is built by its .ui file.
#include "frontend/login_register_dialog.h"

namespace {

// The form's label fonts were sized on a screen where a point is a pixel. At the
// usual 96 dots per inch the same point sizes overflow the form's fixed 16-pixel
// label boxes, so the labels keep those sizes in pixels.
void Keep_pixel_size(QLabel* label, int pixels)
{
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
}

}  // namespace

LoginRegisterDialog::LoginRegisterDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    Keep_pixel_size(label_2, 14);
    Keep_pixel_size(label_4, 14);
    Keep_pixel_size(label_3, 14);
    Keep_pixel_size(label, 11);
}
