// The settings store and the remembered login: defaults on a first start, values
// written at close and read at the next start, the password kept only in the
// credential store, and an old plain "pass" value moved there.
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "tests/support/game_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"
#include "frontend/credential_store.h"
#include "frontend/login_register_dialog.h"
#include "frontend/mainwindow.h"
#include "frontend/memory_credential_store.h"
#include "frontend/renderarea.h"

namespace {

const QString ann = "ann@example.org";

// No key of the settings may hold the password, under any name.
bool Settings_hold_text(const QString& text)
{
    // Opens the store with organisation and application both "QB1127", as every test here does,
    // and checks each key's value converted to a string. It returns true at the first value that
    // contains the text.
    QSettings settings("QB1127", "QB1127");
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        if (settings.value(key).toString().contains(text))
            return true;
    return false;
}

}  // namespace

class TestSettings : public Private_stores_test {
    Q_OBJECT

private:
    // Closes before deleting, so the window's close handling runs first. The tests read the
    // settings and stored_passwords only after both steps are done.
    void Close_and_delete(MainWindow* window)
    {
        window->close();
        delete window;
    }

private slots:
    void init()
    {
        // QtTest calls init before each test function and before each data row. Clearing both
        // stores here means no test sees what an earlier one wrote.
        QSettings("QB1127", "QB1127").clear();
        stored_passwords.clear();
    }

    // With empty stores, the board and shape indexes are -1, the limit is 300 seconds and there is
    // no valid login. The qobject_cast returns null unless the window's credential store is an
    // InMemoryCredentialStore, which would fail the check.
    void a_first_start_has_the_defaults()
    {
        MainWindow window;
        RenderArea* area = window.render_area;
        QCOMPARE(area->seek_shape_index, -1);
        QCOMPARE(area->seek_board_index, -1);
        QCOMPARE(area->time_limit_seconds, 300);
        QVERIFY(area->email.isEmpty());
        QVERIFY(area->password.isEmpty());
        QVERIFY(!area->credentials_valid);
        QVERIFY(qobject_cast<InMemoryCredentialStore*>(window.credential_store));
    }

    void values_written_at_close_are_read_at_the_next_start()
    {
        // The first window is built on the heap so it can be closed and deleted before the second
        // is built. The second window then reads what the first one wrote.
        MainWindow* first = new MainWindow;
        RenderArea* area = first->render_area;
        area->seek_shape_index = 0;
        area->seek_board_index = 3;
        area->time_limit_seconds = 600;
        area->email = ann;
        area->password = "s3cret";
        area->credentials_valid = true;  // as after a successful login
        Close_and_delete(first);

        // The password goes into stored_passwords, keyed by the address. The settings keep only
        // the email: no "pass" key, and no key whose value contains the password.
        QCOMPARE(stored_passwords.value(ann), QString("s3cret"));
        QVERIFY(!Settings_hold_text("s3cret"));
        {
            QSettings settings("QB1127", "QB1127");
            QVERIFY(!settings.contains("pass"));
            QCOMPARE(settings.value("email").toString(), ann);
        }

        MainWindow second;
        game_fixture::Stay_offline(*second.render_area);
        area = second.render_area;
        QCOMPARE(area->seek_shape_index, 0);
        QCOMPARE(area->seek_board_index, 3);
        QCOMPARE(area->time_limit_seconds, 600);
        QCOMPARE(area->email, ann);
        QVERIFY(area->credentials_valid);
        // The store answers later: the window was built without waiting for it.
        QVERIFY(area->password.isEmpty());
        // QTRY_COMPARE handles events until the store's answer sets the password, or until its
        // timeout fails the test.
        QTRY_COMPARE(area->password, QString("s3cret"));
    }

    void the_login_is_written_only_while_it_is_valid_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid login replaces the remembered one") << true;
        QTest::newRow("no valid login keeps the remembered one") << false;
    }
    // A remembered login for ann with password "old" is seeded first. With valid false, "email"
    // stays ann and bob gets no entry in stored_passwords. With valid true, "email" becomes bob
    // and bob's "new" is stored. In both rows ann's "old" stays untouched.
    void the_login_is_written_only_while_it_is_valid()
    {
        QFETCH(bool, valid);
        {
            QSettings settings("QB1127", "QB1127");
            settings.setValue("email", ann);
        }
        stored_passwords.insert(ann, "old");

        MainWindow* window = new MainWindow;
        RenderArea* area = window->render_area;
        area->email = "bob@example.org";
        area->password = "new";
        area->credentials_valid = valid;
        Close_and_delete(window);

        QSettings settings("QB1127", "QB1127");
        QCOMPARE(settings.value("email").toString(), valid ? QString("bob@example.org") : ann);
        QCOMPARE(stored_passwords.value(ann), QString("old"));
        QCOMPARE(stored_passwords.contains("bob@example.org"), valid);
        QVERIFY(!Settings_hold_text("new") && !Settings_hold_text("old"));
    }

    // A remembered address with a stored password makes the login valid at construction, while the
    // password is still empty. Closing at once must not write that empty value over "s3cret".
    void closing_before_the_store_answered_keeps_the_stored_password()
    {
        {
            QSettings settings("QB1127", "QB1127");
            settings.setValue("email", ann);
        }
        stored_passwords.insert(ann, "s3cret");
        MainWindow* window = new MainWindow;
        QVERIFY(window->render_area->credentials_valid);
        QVERIFY(window->render_area->password.isEmpty());
        Close_and_delete(window);  // no event handled in between
        QCOMPARE(stored_passwords.value(ann), QString("s3cret"));
    }

    // The plain value is read during construction, so the password is already "plain" without
    // waiting. It is removed from the settings and copied under ann into stored_passwords. The
    // next window has no "pass" key and gets the value only from the store, later.
    void a_plain_pass_value_is_moved_to_the_store()
    {
        {
            QSettings settings("QB1127", "QB1127");
            settings.setValue("email", ann);
            settings.setValue("pass", "plain");
        }
        {
            MainWindow window;
            QCOMPARE(window.render_area->password, QString("plain"));
            QVERIFY(window.render_area->credentials_valid);
            QVERIFY(!QSettings("QB1127", "QB1127").contains("pass"));
            QVERIFY(!Settings_hold_text("plain"));
            QCOMPARE(stored_passwords.value(ann), QString("plain"));
        }
        MainWindow next;
        game_fixture::Stay_offline(*next.render_area);
        QTRY_COMPARE(next.render_area->password, QString("plain"));
        QVERIFY(!Settings_hold_text("plain"));
    }

    // Without an "email" key, nothing can be stored under an address. The plain value is still
    // dropped, and the login stays invalid.
    void a_plain_pass_value_without_address_is_still_removed()
    {
        {
            QSettings settings("QB1127", "QB1127");
            settings.setValue("pass", "plain");
        }
        MainWindow window;
        QVERIFY(!QSettings("QB1127", "QB1127").contains("pass"));
        QVERIFY(stored_passwords.isEmpty());
        QVERIFY(!window.render_area->credentials_valid);
    }

    // Text that is not a number under "tile_shape", "board" and "seconds" leaves the values at -1,
    // -1 and 300, the same as a first start.
    void unreadable_numbers_read_as_their_defaults()
    {
        {
            QSettings settings("QB1127", "QB1127");
            settings.setValue("tile_shape", "hex");
            settings.setValue("board", "");
            settings.setValue("seconds", "five minutes");
        }
        MainWindow window;
        QCOMPARE(window.render_area->seek_shape_index, -1);
        QCOMPARE(window.render_area->seek_board_index, -1);
        QCOMPARE(window.render_area->time_limit_seconds, 300);
    }

    // The store's answer comes after start-up: it fills only what still waits for it.
    void a_late_password_fills_only_what_waits_for_it_data()
    {
        // Each row gives the dialog's state before the answer arrives. It then gives the expected
        // document password and the expected password field after it.
        QTest::addColumn<bool>("dialog_open");
        QTest::addColumn<QString>("typed_email");
        QTest::addColumn<QString>("typed_password");
        QTest::addColumn<QString>("document_password");
        QTest::addColumn<QString>("dialog_password");
        QTest::newRow("no dialog yet: the document gets it")
            << false << QString() << QString() << QString("s3cret") << QString();
        QTest::newRow("open dialog with an empty field: the field gets it")
            << true << ann << QString() << QString() << QString("s3cret");
        QTest::newRow("open dialog with a typed password: left alone")
            << true << ann << QString("typed") << QString() << QString("typed");
        QTest::newRow("open dialog for another address: left alone")
            << true << QString("bob@example.org") << QString() << QString() << QString();
    }
    void a_late_password_fills_only_what_waits_for_it()
    {
        QFETCH(bool, dialog_open);
        QFETCH(QString, typed_email);
        QFETCH(QString, typed_password);
        QFETCH(QString, document_password);
        QFETCH(QString, dialog_password);
        {
            QSettings settings("QB1127", "QB1127");
            settings.setValue("email", ann);
        }
        stored_passwords.insert(ann, "s3cret");

        MainWindow window;
        game_fixture::Stay_offline(*window.render_area);
        RenderArea* area = window.render_area;
        LoginRegisterDialog* dialog = area->login_dialog;
        // The dialog is set up only after construction, so the window's read of ann's password is
        // already pending when the field is filled.
        if (dialog_open) {
            // What opening the login dialog does before the store has answered.
            area->credentials_valid = false;
            dialog->email_edit->setText(typed_email);
            dialog->password_edit->setText(typed_password);
            dialog->show();
        }
        // Let the answer arrive: a later answer for a live context comes after it.
        bool later = false;
        QObject context;
        window.credential_store->Read_password(ann, &context, [&](const QString&) { later = true; });
        QTRY_VERIFY(later);

        // Tracing the rows: with no dialog, the document gets "s3cret" and the field stays empty.
        // With an empty field for ann, the field gets "s3cret" and the document stays empty. A
        // typed "typed" is kept. A field for bob gets nothing.
        QCOMPARE(area->password, document_password);
        QCOMPARE(dialog->password_edit->text(), dialog_password);
        dialog->hide();
    }
};

QUORBEL_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
