// LoginRegisterDialog: the modal form that asks for the e-mail address, the
// password and, for a registration only, a player name. It validates nothing: the
// caller runs it with exec() and reads the form's line edits after an accept.
#pragma once

#include <QDialog>

#include "ui_login_register_dialog.h"

class LoginRegisterDialog : public QDialog, public Ui_login_register_dialog {
    Q_OBJECT

public:
    explicit LoginRegisterDialog(QWidget* parent = nullptr);
};
