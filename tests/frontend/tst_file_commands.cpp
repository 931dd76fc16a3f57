// The main window's file commands and closing: saving only finished games, asking
// for a name once, the window title, opening with its guard, and the warning when
// a rated game is abandoned. The server may begin a game while a file dialog is
// open: the hooks that answer the dialogs begin it there.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/game_types.h"
#include "engine/player_move.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"
#include "frontend/credential_store.h"
#include "frontend/mainwindow.h"
#include "frontend/memory_credential_store.h"
#include "frontend/renderarea.h"

namespace {

// One recorded message box: the title and text the window passed to the replaced report hook.
struct Box {
    QString title;
    QString text;
};

// One recorded file dialog request: the caption and the start path the window passed to it.
struct Dialog_call {
    QString caption;
    QString start;
};

// A main window whose boxes and file dialogs answer from the test.
struct Window_fixture {
    // Owned by the fixture and deleted in its destructor, so the lambdas below, which hold the
    // fixture's `this`, never outlive it.
    MainWindow* window = nullptr;
    RenderArea* area = nullptr;
    // The `information` and `warnings` lists grow by one entry per box shown, so tests count boxes
    // by their size.
    QList<Box> information;
    QList<Box> warnings;
    QList<Dialog_call> open_calls;
    QList<Dialog_call> save_calls;
    // What the next open or save dialog "returns". An empty string stands for a cancelled dialog.
    QString open_answer;
    QString save_answer;
    // Declared last, so it is destroyed after the destructor body has already deleted the window.
    lobby_fixture::Scripted_server server;

    Window_fixture()
    {
        // Every hook is replaced before any test code runs, so no real modal box or dialog can
        // block the test. Information boxes go through the window, while warnings go through the
        // board widget.
        window = new MainWindow;
        area = window->render_area;
        window->report_information = [this](QWidget*, const QString& title, const QString& text) {
            information.append({title, text});
        };
        area->report_warning = [this](QWidget*, const QString& title, const QString& text) {
            warnings.append({title, text});
        };
        window->ask_open_file_name = [this](QWidget*, const QString& caption, const QString& start) {
            open_calls.append({caption, start});
            return open_answer;
        };
        window->ask_save_file_name = [this](QWidget*, const QString& caption, const QString& start) {
            save_calls.append({caption, start});
            return save_answer;
        };
    }
    ~Window_fixture()
    {
        // The body runs before any member is destroyed, so the window is gone while `server` still
        // exists.
        area->logged_in = false;  // nothing to log out of
        delete window;
    }

    // Calls a slot by name, synchronously, and reads its bool result. An unknown name or a wrong
    // signature makes `invokeMethod` fail and aborts the run, rather than quietly returning false.
    bool Call(const char* slot)
    {
        bool result = false;
        const bool invoked = QMetaObject::invokeMethod(window, slot, Qt::DirectConnection,
                                                       Q_RETURN_ARG(bool, result));
        if (!invoked)
            qFatal("no slot %s", slot);
        return result;
    }
    // `open` is invoked without a return value, because tests judge it only by its effects on the
    // recorded lists and the widget.
    void Open() { QMetaObject::invokeMethod(window, "open", Qt::DirectConnection); }

    // A real game on the built-in board, ended by two passes.
    void Play_finished_game()
    {
        // With two players, one pass from each of seat 0 and seat 1 ends the game. This leaves two
        // moves in the record, which the review test later counts.
        area->player_count = 2;
        QVERIFY(area->Generate_tiling_and_player_pieces(false));
        area->Game_make_next_move(New_move_without_piece(0, MOVE_PASS), true, false);
        area->Game_make_next_move(New_move_without_piece(1, MOVE_PASS), true, false);
        QCOMPARE(area->game_state, int(GAME_FINISHED));
    }

    // Connected to a scripted server and logged in as Ann, with a small board for
    // the server's games.
    bool Log_in()
    {
        // Modal warnings are sent to the same recorder as plain ones, and the login dialog is
        // answered "Rejected" at once, so connecting never waits on a user.
        area->report_modal_warning = area->report_warning;
        area->run_login_dialog = [](QDialog*) { return int(QDialog::Rejected); };
        // Returns false when the scripted server cannot be reached, before any login is sent.
        if (!server.Connect(*area))
            return false;
        lobby_fixture::Log_in_as_ann(*area);
        lobby_fixture::Add_small_board(*area);
        return true;
    }
    // The server begins game 58, in which Ann holds seat 1, to play or (asked for
    // by a click on it) to watch; true once the widget shows it.
    bool Begin_online_game(const QString& command)
    {
        // Watching needs the game to be selected first, as a click in the lobby would do. Playing
        // needs no selection.
        if (command == QLatin1String("game_begin_observe"))
            area->Active_game_selected(58);
        server.Send(command + QStringLiteral("::58,0,300,Hex,0,1600,2,Bob,1500,Ann,1500"));
        // Polls while processing events, for up to 5000 ms. It returns false on a timeout, so a
        // game that never appears fails the caller's QVERIFY instead of hanging.
        return QTest::qWaitFor([this] { return area->game_id == 58; }, 5000);
    }
    // An offline game from the seek dialog, with the dialog's own values.
    void Begin_offline_game()
    {
        // The seek dialog is accepted without being shown, so the offline game starts from the
        // dialog's default values.
        area->run_seek_dialog = [](QDialog*) { return int(QDialog::Accepted); };
        area->Seek_game();
    }
};

// How a new game begins: offline from the seek dialog, or from the server.
enum Begin { offline_seek, online_play, online_watch };

// Returns an empty string when the file cannot be opened, so a missing file compares unequal to
// any written game.
QString Read_all(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A finished game, saved to `path` by a window of its own.
void Save_finished_game(const QString& path)
{
    // The writer's window is deleted when this function returns. Only the file is left behind, and
    // it was written by `Save_game` with no dialog and no title change.
    Window_fixture writer;
    writer.Play_finished_game();
    QVERIFY(writer.area->Save_game(path));
}

// Compared word for word with the box text, so any change to the message must be made here as
// well.
const QString unfinished_text = "You cannot save an unfinished game.";

}  // namespace

class TestFileCommands : public Private_stores_test {
    Q_OBJECT

private slots:

    // Builds 2 slots × 4 states = 8 rows, with names such as "save while playing". `GAME_FINISHED`
    // is left out because it is the one state that may be saved.
    void saving_is_refused_unless_the_game_is_finished_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("state");
        const QList<QPair<const char*, int>> states = {{"before any game", GAME_NONE},
                                                       {"while playing", GAME_PLAYING},
                                                       {"while reviewing", GAME_REVIEWING},
                                                       {"while observing", GAME_OBSERVING}};
        for (const QByteArray& slot : {QByteArray("save"), QByteArray("saveAs")})
            for (const auto& state : states)
                QTest::addRow("%s %s", slot.constData(), state.first) << slot << state.second;
    }
    void saving_is_refused_unless_the_game_is_finished()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, state);
        Window_fixture fixture;
        // The state is set directly, with no game behind it, because the refusal depends only on
        // the state.
        fixture.area->game_state = state;
        // A real path is prepared so that, if the slot asked for a name and wrote the file, the
        // final `QFile::exists` check would catch it.
        fixture.save_answer = QDir::temp().filePath("never-written.txt");

        // A refusal still returns true from the slot. Only a cancelled dialog or a failed write
        // returns false in these tests.
        QVERIFY(fixture.Call(slot.constData()));
        QCOMPARE(fixture.information.size(), 1);
        QCOMPARE(fixture.information[0].text, unfinished_text);
        QCOMPARE(fixture.information[0].title, fixture.area->app_title);
        QVERIFY(fixture.save_calls.isEmpty());
        QVERIFY(fixture.window->untitled);
        QVERIFY(!QFile::exists(fixture.save_answer));
    }

    void first_save_asks_for_a_name_then_writes_to_the_same_file()
    {
        QTemporaryDir dir;
        Window_fixture fixture;
        fixture.Play_finished_game();
        // The space in the name checks that the file name reaches the title unchanged.
        const QString path = dir.filePath("first game.txt");
        fixture.save_answer = path;

        QVERIFY(fixture.Call("save"));
        QCOMPARE(fixture.save_calls.size(), 1);
        QCOMPARE(fixture.save_calls[0].caption, QString("Save As"));
        QCOMPARE(fixture.save_calls[0].start, QString());  // untitled: no start
        QVERIFY(fixture.information.isEmpty());
        QVERIFY(!fixture.window->untitled);
        // `canonicalFilePath` is empty for a file that does not exist, so this comparison also
        // confirms that the file was written.
        QCOMPARE(fixture.window->current_file, QFileInfo(path).canonicalFilePath());
        // `[*]` is Qt's placeholder for the unsaved-changes mark. The title is the bare file name,
        // not the full path.
        QCOMPARE(fixture.window->windowTitle(), QString("first game.txt[*]"));
        QCOMPARE(fixture.window->statusBar()->currentMessage(), QString("Game saved"));
        QVERIFY(!fixture.window->isWindowModified());
        const QString written = Read_all(path);
        QVERIFY(written.startsWith("BOARD_BEGIN"));

        // The second save asks nothing and writes the same file again.
        QVERIFY(QFile::remove(path));
        QVERIFY(fixture.Call("save"));
        QCOMPARE(fixture.save_calls.size(), 1);
        QCOMPARE(Read_all(path), written);

        // Save As asks again, starting at the current file.
        const QString other = dir.filePath("second.txt");
        fixture.save_answer = other;
        QVERIFY(fixture.Call("saveAs"));
        QCOMPARE(fixture.save_calls.size(), 2);
        // The second dialog starts at the current file, whereas the first started empty because
        // the game was untitled.
        QCOMPARE(fixture.save_calls[1].start, QFileInfo(path).canonicalFilePath());
        QCOMPARE(fixture.window->windowTitle(), QString("second.txt[*]"));
        QCOMPARE(Read_all(other), written);
    }

    void cancelling_the_save_dialog_changes_nothing_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::newRow("save") << QByteArray("save");
        QTest::newRow("save as") << QByteArray("saveAs");
    }
    void cancelling_the_save_dialog_changes_nothing()
    {
        QFETCH(QByteArray, slot);
        Window_fixture fixture;
        fixture.area->game_state = GAME_FINISHED;
        const QString title = fixture.window->windowTitle();
        // An empty answer plays the part of Cancel.
        fixture.save_answer = QString();

        // Both slots return false on cancel and show exactly one dialog, and the window stays
        // untitled with its old title.
        QVERIFY(!fixture.Call(slot.constData()));
        QCOMPARE(fixture.save_calls.size(), 1);
        QVERIFY(fixture.window->untitled);
        QVERIFY(fixture.window->current_file.isEmpty());
        QCOMPARE(fixture.window->windowTitle(), title);
        QVERIFY(fixture.information.isEmpty());
    }

    void a_file_that_cannot_be_written_keeps_the_title()
    {
        QTemporaryDir dir;
        Window_fixture fixture;
        fixture.area->game_state = GAME_FINISHED;
        const QString title = fixture.window->windowTitle();
        // The parent directory does not exist, so opening the file for writing fails.
        fixture.save_answer = dir.filePath("no such directory/game.txt");

        QVERIFY(!fixture.Call("save"));
        QCOMPARE(fixture.warnings.size(), 1);
        // The failure arrives as a warning from the board widget, not as a window information box.
        // The text begins with the chosen path.
        QVERIFY(fixture.warnings[0].text.startsWith("Cannot write file " + fixture.save_answer));
        QVERIFY(fixture.window->untitled);
        QCOMPARE(fixture.window->windowTitle(), title);
        // "Ready" rather than "Game saved" shows that no success message followed the failed
        // write.
        QCOMPARE(fixture.window->statusBar()->currentMessage(), QString("Ready"));
    }

    void opening_is_refused_during_a_rated_game_in_play()
    {
        Window_fixture fixture;
        // Refusal needs both conditions: logged in and playing. The next test shows that changing
        // either one lets the dialog open.
        fixture.area->logged_in = true;
        fixture.area->game_state = GAME_PLAYING;
        fixture.Open();
        QCOMPARE(fixture.information.size(), 1);
        QCOMPARE(fixture.information[0].text,
                 QString("You cannot open a saved game while playing a rated game."));
        QCOMPARE(fixture.information[0].title, fixture.area->app_title);
        QVERIFY(fixture.open_calls.isEmpty());
        QCOMPARE(fixture.area->game_state, int(GAME_PLAYING));
    }

    void opening_asks_for_a_file_otherwise_data()
    {
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<int>("state");
        // Rows covering every combination other than "logged in and playing". Each must reach the
        // dialog.
        QTest::newRow("logged in, not playing") << true << int(GAME_FINISHED);
        QTest::newRow("logged in, observing") << true << int(GAME_OBSERVING);
        QTest::newRow("offline, playing") << false << int(GAME_PLAYING);
        QTest::newRow("offline, no game") << false << int(GAME_NONE);
    }
    void opening_asks_for_a_file_otherwise()
    {
        QFETCH(bool, logged_in);
        QFETCH(int, state);
        Window_fixture fixture;
        fixture.area->logged_in = logged_in;
        fixture.area->game_state = state;
        // Cancelling the open dialog leaves both the state and the title as they were.
        fixture.open_answer = QString();  // cancelled: nothing happens
        fixture.Open();
        QVERIFY(fixture.information.isEmpty());
        QCOMPARE(fixture.open_calls.size(), 1);
        QCOMPARE(fixture.open_calls[0].caption, QString("Open File"));
        // The open dialog starts at the process's current directory, not at the last file.
        QCOMPARE(fixture.open_calls[0].start, QDir::currentPath());
        QCOMPARE(fixture.area->game_state, state);
        QVERIFY(fixture.window->untitled);
    }

    void opening_a_saved_game_reviews_it_and_titles_the_window()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("review me.txt");
        {
            Window_fixture writer;
            writer.Play_finished_game();
            writer.save_answer = path;
            QVERIFY(writer.Call("save"));
        }
        Window_fixture fixture;
        fixture.open_answer = path;
        fixture.Open();
        QVERIFY(fixture.warnings.isEmpty());
        QCOMPARE(fixture.area->game_state, int(GAME_REVIEWING));
        // The two passes saved by the writer come back as two moves.
        QCOMPARE(fixture.area->moves.size(), 2);
        QVERIFY(!fixture.window->untitled);
        QCOMPARE(fixture.window->current_file, QFileInfo(path).canonicalFilePath());
        QCOMPARE(fixture.window->windowTitle(), QString("review me.txt[*]"));
        QCOMPARE(fixture.window->statusBar()->currentMessage(), QString("Game opened"));
    }

    void opening_checks_again_after_the_dialog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("refused");
        // A game begun for play blocks the open, while a game begun for watching is replaced by
        // the review.
        QTest::newRow("a game to play began: kept") << "game_begin" << true;
        QTest::newRow("a game to watch began: replaced") << "game_begin_observe" << false;
    }
    void opening_checks_again_after_the_dialog()
    {
        QFETCH(QString, command);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.txt");
        Save_finished_game(path);
        Window_fixture fixture;
        QVERIFY(fixture.Log_in());
        // The game begins while the dialog is open, before the user picks the file.
        bool begun = false;
        // This hook stands in for the user picking a file. The server's game begins inside it,
        // after the first check in `open` has passed and before the file is read.
        fixture.window->ask_open_file_name = [&](QWidget*, const QString&, const QString&) {
            begun = fixture.Begin_online_game(command);
            return path;
        };
        fixture.Open();
        QVERIFY(begun);

        // The refusal comes after the dialog, with the same text as the refusal given before it.
        // Game 58 stays in play with Ann in seat 1.
        if (refused) {
            QCOMPARE(fixture.information.size(), 1);
            QCOMPARE(fixture.information[0].text,
                     QString("You cannot open a saved game while playing a rated game."));
            QCOMPARE(fixture.area->game_state, int(GAME_PLAYING));
            QCOMPARE(fixture.area->game_id, 58);
            QCOMPARE(fixture.area->local_seat, 1);
            QVERIFY(fixture.window->untitled);
            // The window keeps the logged-in title, because nothing was opened.
            QCOMPARE(fixture.window->windowTitle(), QString("Quorbel - Ann"));
        } else {
            QVERIFY(fixture.information.isEmpty());
            QCOMPARE(fixture.area->game_state, int(GAME_REVIEWING));
            QCOMPARE(fixture.window->windowTitle(), QString("saved.txt[*]"));
        }
    }

    void saving_writes_the_game_chosen_while_a_new_one_begins()
    {
        QTemporaryDir dir;
        Window_fixture fixture;
        fixture.Play_finished_game();
        // The same game saved without a dialog, to compare.
        const QString reference = dir.filePath("reference.txt");
        // The same game is written without any dialog, to give an exact reference text.
        QVERIFY(fixture.area->Save_game(reference));
        const QString written = Read_all(reference);
        // Fixes the move lines of the finished game, so that the later comparison proves which
        // game was written.
        QVERIFY(written.contains("\n0,-1,-1,-1,-1,1,0,0,\n1,-1,-1,-1,-1,1,0,0,\n-1"));

        QVERIFY(fixture.Log_in());
        const QString path = dir.filePath("chosen.txt");
        bool begun = false;
        // The server begins a new game while the save dialog is open, so the shown game changes
        // before the file is written.
        fixture.window->ask_save_file_name = [&](QWidget*, const QString&, const QString&) {
            begun = fixture.Begin_online_game("game_begin");
            return path;
        };
        QVERIFY(fixture.Call("saveAs"));
        QVERIFY(begun);
        QCOMPARE(fixture.area->game_state, int(GAME_PLAYING));
        // The file holds the game that was finished when Save As was chosen, not the game now
        // being played.
        QCOMPARE(Read_all(path), written);
        QCOMPARE(fixture.window->statusBar()->currentMessage(), QString("Game saved"));
        // The file holds the earlier game, not the one shown: it names nothing.
        QVERIFY(fixture.window->untitled);
        // The file is not adopted as the current one, because the window now shows a different
        // game.
        QVERIFY(fixture.window->current_file.isEmpty());
        QCOMPARE(fixture.window->windowTitle(), QString("Quorbel - Ann"));
    }

    void a_new_game_is_untitled_data()
    {
        QTest::addColumn<int>("begin");
        QTest::addColumn<QString>("title");
        // The offline title has no player name because no one is logged in. Both online rows show
        // Ann.
        QTest::newRow("an offline game") << int(offline_seek) << "Quorbel";
        QTest::newRow("an online game to play") << int(online_play) << "Quorbel - Ann";
        QTest::newRow("an online game to watch") << int(online_watch) << "Quorbel - Ann";
    }
    void a_new_game_is_untitled()
    {
        QFETCH(int, begin);
        QFETCH(QString, title);
        QTemporaryDir dir;
        Window_fixture fixture;
        fixture.Play_finished_game();
        const QString path = dir.filePath("game 1.txt");
        fixture.save_answer = path;
        // Game 1 is saved under a name first, so the test can check that a new game drops that
        // name.
        QVERIFY(fixture.Call("save"));
        QCOMPARE(fixture.window->windowTitle(), QString("game 1.txt[*]"));
        const QString game_1 = Read_all(path);

        if (begin == offline_seek) {
            fixture.Begin_offline_game();
        } else {
            QVERIFY(fixture.Log_in());
            QVERIFY(fixture.Begin_online_game(begin == online_play ? "game_begin"
                                                                   : "game_begin_observe"));
        }
        // The seek path and game_begin lead to play, while game_begin_observe leads to watching.
        // Either state counts as a new game.
        QVERIFY(fixture.area->game_state == GAME_PLAYING
                || fixture.area->game_state == GAME_OBSERVING);
        QVERIFY(fixture.window->untitled);
        QVERIFY(fixture.window->current_file.isEmpty());
        QCOMPARE(fixture.window->windowTitle(), title);

        // Once the new game is over, its first Save asks for a name; the user cancels,
        // and game 1's file is as it was.
        fixture.area->game_state = GAME_FINISHED;
        fixture.save_answer = QString();
        QVERIFY(!fixture.Call("save"));
        // A second dialog call shows that Save asked again instead of writing to game 1's file.
        // Its empty start confirms the window is untitled.
        QCOMPARE(fixture.save_calls.size(), 2);
        QCOMPARE(fixture.save_calls[1].start, QString());
        QCOMPARE(Read_all(path), game_1);
    }

    void restarting_a_review_keeps_the_files_name()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("review me.txt");
        Save_finished_game(path);
        Window_fixture fixture;
        fixture.open_answer = path;
        fixture.Open();
        QCOMPARE(fixture.area->game_state, int(GAME_REVIEWING));
        // Invoked by name, so `Game_review_start_over` must remain a slot or invokable method.
        // Restarting the review must not drop the opened file's name.
        QMetaObject::invokeMethod(fixture.area, "Game_review_start_over", Qt::DirectConnection);
        QCOMPARE(fixture.area->game_state, int(GAME_REVIEWING));
        QVERIFY(!fixture.window->untitled);
        QCOMPARE(fixture.window->windowTitle(), QString("review me.txt[*]"));
    }

    // The box appears only when logged in and playing. Finishing, watching or being offline all
    // close silently.
    void closing_warns_only_when_a_rated_game_is_abandoned_data()
    {
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("warned");
        QTest::newRow("logged in and playing") << true << int(GAME_PLAYING) << true;
        QTest::newRow("logged in, game finished") << true << int(GAME_FINISHED) << false;
        QTest::newRow("logged in, observing") << true << int(GAME_OBSERVING) << false;
        QTest::newRow("offline and playing") << false << int(GAME_PLAYING) << false;
        QTest::newRow("offline, no game") << false << int(GAME_NONE) << false;
    }
    void closing_warns_only_when_a_rated_game_is_abandoned()
    {
        QFETCH(bool, logged_in);
        QFETCH(int, state);
        QFETCH(bool, warned);
        Window_fixture fixture;
        fixture.area->logged_in = logged_in;
        fixture.area->game_state = state;
        // An unusual value, so the read-back below can only match what closing wrote.
        fixture.area->time_limit_seconds = 420;
        // The window must be visible for the `isVisible` check after closing to mean anything.
        fixture.window->show();

        // `close` returns true in every row, so the warning informs the user but never cancels the
        // close.
        QVERIFY(fixture.window->close());  // the window always closes
        QVERIFY(!fixture.window->isVisible());
        QCOMPARE(fixture.information.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(fixture.information[0].text,
                     QString("You just abandoned a rated game with your opponent(s)."));
            QCOMPARE(fixture.information[0].title, fixture.area->app_title);
        }
        // Closing wrote the settings, whatever the state.
        QCOMPARE(QSettings("QB1127", "QB1127").value("seconds").toInt(), 420);
    }
};

QUORBEL_TEST_MAIN(TestFileCommands)
#include "tst_file_commands.moc"
