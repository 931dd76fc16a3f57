// Shared by the online client's tests: a board widget whose boxes and login dialog
// are answered by the test, connected to a scripted game server on loopback that
// reads back every message the widget sends.
//
// Assumption to keep in mind: "nothing was sent" is only shown after the widget
// sent a marker of its own and the server read it, since frames arrive later than
// the call that wrote them.
#pragma once

#include <QtTest>

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

#include "frontend/login_register_dialog.h"
#include "frontend/mainwindow.h"
#include "frontend/renderarea.h"
#include "tests/support/game_fixture.h"

namespace lobby_fixture {

// What the user does with the login dialog when it opens.
using Dialog_answer = std::function<int(LoginRegisterDialog* dialog)>;

// Types into the three fields as a user would, then clicks "Login / Register".
inline Dialog_answer Type_and_accept(const QString& email, const QString& password,
                                     const QString& name)
{
    return [email, password, name](LoginRegisterDialog* dialog) {
        dialog->email_edit->setText(email);
        dialog->password_edit->setText(password);
        dialog->player_name_edit->setText(name);
        return int(QDialog::Accepted);
    };
}

// Every box and dialog the widget would have shown, in place of the toolkit's.
struct Boxes {
    QStringList information;
    QStringList warnings;
    int dialog_runs = 0;
    // The e-mail and password fields as the dialog showed them when it opened.
    QStringList dialog_fields;
    // Answers for the next openings of the login dialog; once none is left, the
    // dialog is closed with "Play offline".
    QList<Dialog_answer> answers;
    // Runs once, inside the next information box, as the box's own event loop would.
    std::function<void()> while_information_shows;

    void Catch(RenderArea& area)
    {
        area.report_warning = [this](QWidget*, const QString&, const QString& text) {
            warnings.append(text);
        };
        area.report_modal_warning = area.report_warning;
        area.report_information = [this](QWidget*, const QString&, const QString& text) {
            information.append(text);
            const std::function<void()> once = std::move(while_information_shows);
            while_information_shows = nullptr;
            if (once)
                once();
        };
        area.run_login_dialog = [this](QDialog* dialog) {
            ++dialog_runs;
            auto* login = qobject_cast<LoginRegisterDialog*>(dialog);
            if (!login)
                return int(QDialog::Rejected);
            dialog_fields = {login->email_edit->text(), login->password_edit->text()};
            if (answers.isEmpty())
                return int(QDialog::Rejected);
            return answers.takeFirst()(login);
        };
    }

    void Clear()
    {
        information.clear();
        warnings.clear();
        dialog_runs = 0;
        dialog_fields.clear();
    }
};

// A scripted game server on loopback, attached to a board widget's own socket.
class Scripted_server {
public:
    // Connects the widget; whatever the widget does on a new connection (it may
    // open the login dialog, which the boxes then close unanswered) is forgotten.
    bool Connect(RenderArea& widget)
    {
        area = &widget;
        if (!collector.Attach(widget))
            return false;
        Sent();
        return true;
    }

    // Everything the widget sent since the last call. The widget must be connected.
    QStringList Sent()
    {
        const QString marker = QStringLiteral("test_marker::") + QString::number(++markers);
        area->Write_to_server(marker);
        if (!QTest::qWaitFor([&] { return collector.Frames().contains(marker); }, 5000))
            return {QStringLiteral("(the marker never arrived)")};
        const QStringList all = collector.Frames();
        const int end = int(all.indexOf(marker));
        const QStringList sent = all.mid(taken, end - taken);
        taken = end + 1;
        return sent;
    }

    // Connects the widget through its own connection call and waits until it has
    // handled the connection; what it did then (the greeting, the login dialog, the
    // frames it sent) is kept for the test to look at.
    bool Connect_and_keep(RenderArea& widget)
    {
        if (!Aim(widget))
            return false;
        widget.Connect_to_server();
        return Accept(widget);
    }

    // Names this server as the widget's server without connecting: the widget
    // connects itself, and Accept takes that connection.
    bool Aim(RenderArea& widget)
    {
        area = &widget;
        return collector.Aim(widget);
    }
    bool Accept()
    {
        taken = 0;
        return collector.Accept();
    }
    // Takes the connection the widget made, and waits until the widget has handled it.
    bool Accept(RenderArea& widget)
    {
        area = &widget;
        return Accept() && QTest::qWaitFor([&widget] { return widget.connected; }, 5000);
    }

    void Send(const QString& message) { collector.Send(message); }

    // Lets a chat line through the widget: every message sent before it has been
    // handled once the line is on the console.
    bool Round_trip(QTextEdit& console, const QString& marker)
    {
        Send(QStringLiteral("chat_message::") + marker);
        return QTest::qWaitFor(
            [&console, marker] { return console.toPlainText().contains(marker); }, 5000);
    }

    game_fixture::FrameCollector collector;

private:
    RenderArea* area = nullptr;
    int markers = 0;
    int taken = 0;
};

// The messages of one command among those sent, in order.
inline QStringList Messages_of(const QStringList& sent, const QString& command)
{
    QStringList found;
    for (const QString& message : sent)
        if (message.startsWith(command))
            found << message;
    return found;
}

// Logged in as player 42, Ann, as an accepted login leaves the widget.
inline void Log_in_as_ann(RenderArea& area)
{
    area.logged_in = true;
    area.player_id = 42;
    area.player_name = QStringLiteral("Ann");
    area.player_rating = 1500;
    area.previous_rating = 1500;
}

// Appends "Hex small", a board of 200 hexagons that grows at once. Behind the working
// board alone (no boards file read) it is board 0 in the server's numbering, the
// board of the game descriptions these tests send.
inline void Add_small_board(RenderArea& area)
{
    auto* board = new BoardPiecesSpec(*area.boards[0]);
    board->name = QStringLiteral("Hex small");
    board->tiles_count = 200;
    board->tiling_size = 3;
    area.boards << board;
}

// Whether a widget is given the lobby's three tables. Without them it keeps only the
// lobby's texts, as a widget that shows no lobby does.
enum class Lobby_tables { given, none };

// A board widget of its own with its boxes caught, a console and (unless told
// otherwise) the three lobby models as the main window would give them, and its
// scripted server.
struct Online_widget {
    explicit Online_widget(Lobby_tables tables = Lobby_tables::given)
        : sought_games(0, 8), active_games(0, 8), players(0, 3), area(std::make_unique<RenderArea>())
    {
        const QStringList game_headers{"Time Limit", "Tiling", "Board", "Minimum Rank",
                                       "Players", "Player 1", "Player 2", "Player 3"};
        sought_games.setHorizontalHeaderLabels(game_headers);
        active_games.setHorizontalHeaderLabels(game_headers);
        players.setHorizontalHeaderLabels({"Name", "Rank", "Available"});
        area->console = &console;
        if (tables == Lobby_tables::given) {
            area->sought_games_model = &sought_games;
            area->active_games_model = &active_games;
            area->players_model = &players;
        }
        boxes.Catch(*area);
    }
    Online_widget(const Online_widget&) = delete;
    Online_widget& operator=(const Online_widget&) = delete;

    bool Connect()
    {
        const bool made = server.Connect(*area);
        boxes.Clear();
        console.clear();
        return made;
    }
    // Connects through the widget's own connection call and keeps what it did then:
    // the greeting on the console, the login dialog in the boxes, the frames sent.
    bool Connect_and_keep() { return server.Connect_and_keep(*area); }
    QStringList Sent() { return server.Sent(); }

    // The console lines written so far, one per line (an empty console, with the
    // empty parts kept, is one empty line).
    QStringList Console_lines(Qt::SplitBehavior parts = Qt::KeepEmptyParts) const
    {
        return console.toPlainText().split('\n', parts);
    }

    // In this order, so that the widget, which logs out into the console and the
    // models at its end, goes first.
    Scripted_server server;
    Boxes boxes;
    QTextEdit console;
    QStandardItemModel sought_games;
    QStandardItemModel active_games;
    QStandardItemModel players;
    std::unique_ptr<RenderArea> area;
};

// The main window, shown, with its board widget's boxes caught and its scripted
// server. The settings and password stores must be the test's own.
struct Online_window {
    Online_window()
    {
        boxes.Catch(*window.render_area);
        window.resize(1400, 900);
        window.show();
    }
    bool Connect()
    {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        const bool made = server.Connect(*window.render_area);
        boxes.Clear();
        return made;
    }

    // A user's click on a cell of one of the lobby's tabs (0 sought games, 1 active
    // games, 2 players).
    void Click_cell(int tab, int row, int column)
    {
        QTableView* views[] = {window.sought_games_view, window.active_games_view,
                               window.players_view};
        QTableView* view = views[tab];
        window.lists_tab_widget->setCurrentIndex(tab);
        const QModelIndex cell = view->model()->index(row, column);
        view->scrollTo(cell);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    }

    // In this order, so that the window goes first.
    Scripted_server server;
    Boxes boxes;
    MainWindow window;
};

}  // namespace lobby_fixture
