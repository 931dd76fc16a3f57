// The login and seek dialogs: the login form's fields and buttons, the seek
// form's board list per board type, and the remembered values it shows; and the
// modal boxes, which show their text as plain text.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include "frontend/login_register_dialog.h"
#include "frontend/renderarea.h"
#include "frontend/seek_dialog.h"
#include "frontend/server_text.h"
#include "tests/test_main.h"

namespace {

// Only the built-in board, whatever the boards file holds.
void Keep_only_the_default_board(RenderArea& area)
{
    // After this the built-in board is the only one, at position 0, so boards appended later start
    // at position 1.
    area.Delete_all_boards();
    area.Create_default_board();
}

void Append_board(RenderArea& area, const QString& name, int shape)
{
    // Names are given with a leading space that the board list does not show; " Hex A" is listed
    // as "Hex A".
    auto* definition = new BoardPiecesSpec;
    definition->name = name;
    definition->shape = shape;
    area.boards.append(definition);  // freed by the widget with its board list
}

QStringList Listed_boards(const QComboBox* list)
{
    QStringList rows;
    // Each row is written as text=data, where the data is the board's position in the widget's
    // board list, for example "Hex A=1".
    for (int row = 0; row < list->count(); ++row)
        rows << QStringLiteral("%1=%2").arg(list->itemText(row)).arg(list->itemData(row).toInt());
    return rows;
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void login_fields_limit_and_hide_what_is_typed();
    void login_return_accepts_and_play_offline_rejects();
    void login_labels_fit_their_boxes();
    void seek_form_ranges_and_texts();
    void board_list_follows_the_board_type_data();
    void board_list_follows_the_board_type();
    void first_opening_remembers_quad_and_its_sixth_board();
    void first_opening_with_six_quad_boards_selects_the_sixth();
    void time_limit_shows_whole_minutes_data();
    void time_limit_shows_whole_minutes();
    void remembered_rows_out_of_range_select_nothing();
    void boxes_show_their_text_as_plain_text_data();
    void boxes_show_their_text_as_plain_text();

private:
    QString source_dir;
};

void TestDialogs::initTestCase()
{
    // QVERIFY in initTestCase stops the whole run if the source tree can't be made the working
    // directory; every later slot runs from there.
    source_dir = QStringLiteral(QUORBEL_SOURCE_DIR);
    QVERIFY(QDir::setCurrent(source_dir));
}

void TestDialogs::login_fields_limit_and_hide_what_is_typed()
{
    LoginRegisterDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Login / Register"));
    QCOMPARE(dialog.password_edit->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.email_edit->maxLength(), 64);
    QCOMPARE(dialog.password_edit->maxLength(), 32);
    QCOMPARE(dialog.player_name_edit->maxLength(), 32);
    // Forty characters are typed, but the 32-character limit keeps only 32 of them.
    QTest::keyClicks(dialog.player_name_edit, QString(40, QLatin1Char('x')));
    QCOMPARE(dialog.player_name_edit->text().size(), 32);
    QCOMPARE(dialog.cancel_button->text(), QStringLiteral("Play offline"));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(qobject_cast<LoginRegisterDialog*>(&dialog));
    // qt_metacast also matches extra base classes named to moc, so this shows that the dialog
    // derives from the generated Ui class too.
    QVERIFY(dialog.qt_metacast("Ui_login_register_dialog"));
}

void TestDialogs::login_return_accepts_and_play_offline_rejects()
{
    LoginRegisterDialog dialog;
    // open() shows the dialog without blocking, so key presses can be sent and the result read
    // straight away.
    dialog.open();
    QTest::keyClicks(dialog.email_edit, QStringLiteral("ann@example.org"));
    // Return in the email field accepts the dialog through its default button.
    QTest::keyClick(dialog.email_edit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.email_edit->text(), QStringLiteral("ann@example.org"));

    dialog.open();
    QTest::mouseClick(dialog.cancel_button, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Nothing is reset when the dialog is cancelled.
    QCOMPARE(dialog.email_edit->text(), QStringLiteral("ann@example.org"));
}

void TestDialogs::login_labels_fit_their_boxes()
{
    LoginRegisterDialog dialog;
    // These are the four labels of the login form, checked against their own fonts.
    for (QLabel* label : {dialog.label_2, dialog.label_4, dialog.label_3, dialog.label}) {
        const QFontMetrics metrics(label->font());
        // The height may be up to 2 pixels larger than the label, but the text width must fit the
        // label exactly.
        QVERIFY2(metrics.height() <= label->height() + 2, qPrintable(label->text()));
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->text()));
    }
}

void TestDialogs::seek_form_ranges_and_texts()
{
    SeekDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" Seek a game"));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QCOMPARE(dialog.size(), QSize(358, 235));
    // The time limit is counted in minutes from 1 to 30, and players from 2 to 3; no board type is
    // selected until remembered values are set.
    QCOMPARE(dialog.game_time_limit_spinbox->minimum(), 1);
    QCOMPARE(dialog.game_time_limit_spinbox->maximum(), 30);
    QCOMPARE(dialog.game_time_limit_spinbox->value(), 5);
    QCOMPARE(dialog.players_spinbox->minimum(), 2);
    QCOMPARE(dialog.players_spinbox->maximum(), 3);
    QCOMPARE(dialog.players_spinbox->value(), 2);
    QCOMPARE(dialog.tile_shape_combobox->currentIndex(), -1);
    QCOMPARE(dialog.ob_button->text(), QStringLiteral("Seek"));
    QCOMPARE(dialog.cancel_button->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog.qt_metacast("Ui_seek_game_dialog"));
}

void TestDialogs::board_list_follows_the_board_type_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("listed");
    // Positions are 0 for the built-in board, then 1 Hex A, 2 Quad B, 3 Hex C and 4 Tri D, so the
    // hex row lists positions 1 and 3.
    QTest::newRow("row 0 lists the hex boards with their positions")
        << 0 << QStringList{"Hex A=1", "Hex C=3"};
    QTest::newRow("row 1 lists the quad board") << 1 << QStringList{"Quad B=2"};
    QTest::newRow("row 2 lists the triangle board") << 2 << QStringList{"Tri D=4"};
    QTest::newRow("no current row lists nothing") << -1 << QStringList{};
}

void TestDialogs::board_list_follows_the_board_type()
{
    QFETCH(int, row);
    QFETCH(QStringList, listed);
    RenderArea area;
    Keep_only_the_default_board(area);
    Append_board(area, QStringLiteral(" Hex A"), SHAPE_HEX);
    Append_board(area, QStringLiteral(" Quad B"), SHAPE_QUAD);
    Append_board(area, QStringLiteral(" Hex C"), SHAPE_HEX);
    Append_board(area, QStringLiteral(" Tri D"), SHAPE_TRI);
    // The board type list offers no "Tri" row; a third row reaches the rule.
    QComboBox* shapes = area.seek_dialog->tile_shape_combobox;
    // This adds a third row, index 2, so the triangle case can be reached.
    shapes->addItem(QStringLiteral("Tri"));
    // Row -1 leaves no board type selected, which lists no boards.
    shapes->setCurrentIndex(row);
    area.seek_dialog->Populate_boards();
    QCOMPARE(Listed_boards(area.seek_dialog->board_combobox), listed);
    // When any boards are listed, the first one is selected; otherwise nothing is.
    QCOMPARE(area.seek_dialog->board_combobox->currentIndex(), listed.isEmpty() ? -1 : 0);
}

void TestDialogs::first_opening_remembers_quad_and_its_sixth_board()
{
    RenderArea area;
    Keep_only_the_default_board(area);
    Append_board(area, QStringLiteral(" Quad B"), SHAPE_QUAD);
    area.seek_dialog->Populate_boards();
    // On a fresh RenderArea this picks board type row 1 and board row 5 and stores them back in
    // the widget; with only one quad board, row 5 does not exist, so no board is selected.
    area.seek_dialog->Set_last_used_values();
    QCOMPARE(area.seek_shape_index, 1);
    QCOMPARE(area.seek_board_index, 5);
    QCOMPARE(area.seek_dialog->tile_shape_combobox->currentIndex(), 1);
    QCOMPARE(Listed_boards(area.seek_dialog->board_combobox), QStringList{"Quad B=1"});
    QCOMPARE(area.seek_dialog->board_combobox->currentIndex(), -1);
    QCOMPARE(area.seek_dialog->players_spinbox->value(), 2);
}

void TestDialogs::first_opening_with_six_quad_boards_selects_the_sixth()
{
    RenderArea area;
    Keep_only_the_default_board(area);
    // This appends seven quad boards named "Quad 0" to "Quad 6" at positions 1 to 7; list row 5 is
    // the sixth of them, named "Quad 5".
    for (int i = 0; i < 7; ++i)
        Append_board(area, QStringLiteral(" Quad %1").arg(i), SHAPE_QUAD);
    // The remembered player count of 3 is shown in the players box.
    area.player_count = 3;
    area.seek_dialog->Set_last_used_values();
    QCOMPARE(area.seek_dialog->board_combobox->currentIndex(), 5);
    QCOMPARE(area.seek_dialog->board_combobox->currentText(), QStringLiteral("Quad 5"));
    QCOMPARE(area.seek_dialog->players_spinbox->value(), 3);
}

void TestDialogs::time_limit_shows_whole_minutes_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("minutes");
    // Seconds become whole minutes, so 150 seconds (2.5 minutes) show 2; 45 seconds give 0, raised
    // to 1, and 3600 seconds give 60, held at 30.
    QTest::newRow("300 seconds show 5") << 300 << 5;
    QTest::newRow("150 seconds show 2") << 150 << 2;
    QTest::newRow("45 seconds are raised to the minimum 1") << 45 << 1;
    QTest::newRow("an hour is held at the maximum 30") << 3600 << 30;
}

void TestDialogs::time_limit_shows_whole_minutes()
{
    QFETCH(int, seconds);
    QFETCH(int, minutes);
    RenderArea area;
    area.time_limit_seconds = seconds;
    area.seek_dialog->Set_last_used_values();
    QCOMPARE(area.seek_dialog->game_time_limit_spinbox->value(), minutes);
}

void TestDialogs::remembered_rows_out_of_range_select_nothing()
{
    // The remembered rows come from the settings store, outside input.
    RenderArea area;
    Keep_only_the_default_board(area);
    Append_board(area, QStringLiteral(" Hex A"), SHAPE_HEX);
    // Board type row 7 does not exist, so no type is selected and no boards are listed; the
    // remembered board row stays 99 and is not overwritten.
    area.seek_shape_index = 7;
    area.seek_board_index = 99;
    area.seek_dialog->Set_last_used_values();
    QCOMPARE(area.seek_dialog->tile_shape_combobox->currentIndex(), -1);
    QCOMPARE(area.seek_dialog->board_combobox->count(), 0);
    QCOMPARE(area.seek_board_index, 99);

    // Row 0 lists Hex A alone, and board row -5 selects nothing in that one-row list.
    area.seek_shape_index = 0;
    area.seek_board_index = -5;
    area.seek_dialog->Set_last_used_values();
    QCOMPARE(area.seek_dialog->board_combobox->count(), 1);
    QCOMPARE(area.seek_dialog->board_combobox->currentIndex(), -1);
}


void TestDialogs::boxes_show_their_text_as_plain_text_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // As rich text this would be an image 20000 by 20000 pixels; as plain text the markup shows
    // literally, character for character.
    const QString image = QStringLiteral("<img src=\"/etc/hostname\" width=\"20000\" height=\"20000\">");
    QTest::newRow("an image wider than the screen, in an information box")
        << false << image << image;
    const QString markup = QStringLiteral("<b>bold</b> <a href=\"x\">link</a> &amp;");
    QTest::newRow("markup in a warning box") << true << markup << markup;
    const QString word(320000, QLatin1Char('x'));
    // The cut text keeps max_shown_server_text - 1 characters plus U+2026, so it is
    // max_shown_server_text characters long in all.
    QTest::newRow("a word of 320,000 characters is cut with an ellipsis")
        << false << word << word.left(max_shown_server_text - 1) + QChar(0x2026);
}

void TestDialogs::boxes_show_their_text_as_plain_text()
{
    QFETCH(bool, warning);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The box blocks until closed: a timer looks at it and closes it, as a user would.
    bool seen = false;
    Qt::TextFormat format = Qt::AutoText;
    QString box_text;
    QSize size;
    int looks = 0;
    QTimer look;
    // The timer looks every 10 ms and stops after 500 looks with no box, about 5 seconds, so it
    // does not run forever if no box shows up.
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
        QMessageBox* box = nullptr;
        // If more than one visible message box is found, the last one in the top-level list is
        // used.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate && candidate->isVisible())
                box = candidate;
        if (!box) {
            if (++looks > 500)
                look.stop();
            return;
        }
        look.stop();
        seen = true;
        format = box->textFormat();
        box_text = box->text();
        size = box->size();
        // Clicking Ok closes the box, which lets the blocking Show call below return.
        box->button(QMessageBox::Ok)->click();
    });
    // The timer has to be started before the call, because the call blocks in the box's own event
    // loop, and that loop is where the timer fires.
    look.start();
    if (warning)
        RenderArea::Show_modal_warning_box(nullptr, QStringLiteral("Quorbel"), text);
    else
        RenderArea::Show_modal_information_box(nullptr, QStringLiteral("Quorbel"), text);
    // If the box never appeared, the flag stays false and the test fails here, before the captured
    // values are compared.
    QVERIFY(seen);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(box_text, shown);
    // The box size is checked against the usable area of the primary screen, and the size is
    // printed if the check fails.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(size.width() <= screen.width() && size.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
}

QUORBEL_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
