// The login form is built entirely by its .ui file.
#include "frontend/login_register_dialog.h"

LoginRegisterDialog::LoginRegisterDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
}
