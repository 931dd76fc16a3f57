// The settings store: the seek dialog's last choices, the time limit and the
// remembered login, read when the window is built and written when it closes.
// The password never enters the settings: it lives in the credential store, which
// answers later, so nothing here waits for it at start-up.
#include "frontend/mainwindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>

#include "engine/game_types.h"
#include "frontend/credential_store.h"
#include "frontend/login_register_dialog.h"
#include "frontend/renderarea.h"

namespace {

const QString settings_name = QStringLiteral("QB1127");

// The program ends right after closing, and a store answers through the event
// loop: closing waits this long at most for the password to be taken.
constexpr int store_write_wait_ms = 3000;

// A value that is missing, or is not a whole number, reads as the default.
int Read_integer(const QSettings& settings, const QString& key, int default_value)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : default_value;
}

void Store_password_and_wait(CredentialStore* store, const QString& email, const QString& password)
{
    QEventLoop loop;
    QObject context;  // drops an answer that comes after this function returned
    bool answered = false;
    store->Write_password(email, password, &context, [&loop, &answered](bool) {
        answered = true;
        loop.quit();
    });
    if (answered)
        return;
    QTimer::singleShot(store_write_wait_ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void MainWindow::readSettings()
{
    if (!credential_store) {
        credential_store = CredentialStore::Create();
        credential_store->setParent(this);  // deleted with the window
    }

    QSettings settings(settings_name, settings_name);
    render_area->seek_shape_index = Read_integer(settings, "tile_shape", -1);
    render_area->seek_board_index = Read_integer(settings, "board", -1);
    render_area->time_limit_seconds = Read_integer(settings, "seconds", 300);
    render_area->email = settings.value("email").toString();

    if (settings.contains("pass")) {
        // A password left in the plain settings is moved to the store and removed
        // at once, whether or not the store takes it: it must not stay in clear.
        render_area->password = settings.value("pass").toString();
        settings.remove("pass");
        settings.sync();
        if (!render_area->email.isEmpty() && !render_area->password.isEmpty())
            credential_store->Write_password(render_area->email, render_area->password);
    } else if (!render_area->email.isEmpty()) {
        const QString address = render_area->email;
        credential_store->Read_password(address, this, [this, address](const QString& stored) {
            Offer_remembered_password(address, stored);
        });
    }

    render_area->credentials_valid = !render_area->email.isEmpty();
}

void MainWindow::Offer_remembered_password(const QString& address, const QString& stored)
{
    // The answer may come after the player has moved on; it fills only what is
    // still waiting for it.
    if (!render_area || stored.isEmpty() || render_area->email != address)
        return;
    if (render_area->credentials_valid) {
        if (render_area->password.isEmpty())
            render_area->password = stored;
        return;
    }
    // The login dialog opened before the store answered (opening it clears
    // credentials_valid): offer the password there while its field is untouched.
    LoginRegisterDialog* dialog = render_area->login_dialog;
    if (dialog && dialog->isVisible() && dialog->email_edit->text() == address &&
        dialog->password_edit->text().isEmpty())
        dialog->password_edit->setText(stored);
}

void MainWindow::writeSettings()
{
    QSettings settings(settings_name, settings_name);
    settings.setValue("tile_shape", render_area->seek_shape_index);
    settings.setValue("board", render_area->seek_board_index);
    settings.setValue("seconds", render_area->time_limit_seconds);
    if (!render_area->credentials_valid)
        return;  // the login remembered before stays as it is
    settings.setValue("email", render_area->email);
    settings.sync();
    // An empty password is one the store has not handed over yet (or never held):
    // writing it would wipe what the store keeps.
    if (!render_area->email.isEmpty() && !render_area->password.isEmpty())
        Store_password_and_wait(credential_store, render_area->email, render_area->password);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The box only informs: the window closes all the same, and the board widget's
    // tear-down then logs out.
    if (render_area->logged_in && render_area->game_state == GAME_PLAYING)
        report_information(this, render_area->app_title,
                           tr("You just abandoned a rated game with your opponent(s)."));
    writeSettings();
    event->accept();
}
