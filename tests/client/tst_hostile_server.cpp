// The real main window, shown offscreen, against a hostile scripted game server on
// loopback. The server logs Ann in, begins played and observed games on boards of
// every tile shape for two and three players, then sends seeded random messages
// from the whole catalogue with mutated fields: legal and illegal moves, moves and
// aborts of other games, lobby lists and pushes, broken frames and closed
// connections, after which it takes the client's new connection and logs in
// again. After every step the client's invariants are checked: the seat to move
// is in range and still playing, no move is applied outside a live game of the
// right id, a game to watch never replaces the game played, an observer and a lost connection leave no seat to play, no answer to
// a registration never sent opens the dialog, the three lobby tables equal a
// model of the adds and removes sent, and every text the console and the tables
// show (names with bidi overrides and of millions of characters, words of hundreds
// of thousands) is bounded.
#include <QtTest>

#include <QHash>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <iterator>

#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
#include "frontend/server_text.h"
#include "protocol/message.h"
#include "protocol/number.h"
#include "tests/client/lobby_fixture.h"
#include "tests/engine/boards_directory.h"
#include "tests/support/game_fixture.h"
#include "tests/support/private_stores.h"
#include "tests/test_main.h"

namespace {

// Player texts with fewer than three fields are sent too: the client skips them.
constexpr bool malformed_player_texts = true;

// Steps per seed: enough to begin a few dozen games and to lose the connection
// several times, few enough for a few seconds under the sanitizers as well.
constexpr int steps_per_seed = 140;

// One lobby table as the client must show it: its rows in order, each with the id
// it was added under, and the row recorded for each id (an id added again replaces
// its row).
struct Table_model {
    struct Row {
        int id;
        QString text;
    };
    QList<Row> rows;
    QHash<int, int> recorded;
    QHash<int, QString> texts;

    void Add(int id, const QString& text)
    {
        Remove(id);
        texts[id] = text;
        recorded[id] = int(rows.size());
        rows.append({id, text});
    }
    void Remove(int id)
    {
        if (!recorded.contains(id))
            return;
        const int row = recorded.take(id);
        texts.remove(id);
        rows.removeAt(row);
        for (int& recorded_row : recorded)
            if (recorded_row > row)
                --recorded_row;
    }
    void Clear()
    {
        rows.clear();
        recorded.clear();
        texts.clear();
    }
};

struct Lobby_model {
    Table_model sought;
    Table_model active;
    Table_model players;

    void Clear()
    {
        sought.Clear();
        active.Clear();
        players.Clear();
    }

    // A list body: entries "number=text" separated by ":".
    static void For_each_entry(const QString& body,
                               const std::function<void(int, const QString&)>& apply)
    {
        if (body.isEmpty())
            return;
        for (const QString& entry : body.split(QLatin1Char(':'))) {
            const QStringList parts = entry.split(QLatin1Char('='));
            if (parts.size() >= 2)
                apply(protocol::Number(parts[0]), parts[1]);
        }
    }
    void Add_player(int key, const QString& text)
    {
        const qsizetype fields = protocol::Fields(text).size();
        if (fields >= (malformed_player_texts ? 3 : 2))
            players.Add(key, text);
    }
    static void Add_game(Table_model& table, const QString& arguments)
    {
        const QStringList parts = arguments.split(QLatin1Char('='));
        if (parts.size() >= 2)
            table.Add(protocol::Number(parts[0]), parts[1]);
    }

    // What the message does to the three tables, by the catalogue's rules.
    void Apply(const QString& text)
    {
        const protocol::Message message = protocol::Split_message(text);
        if (!message.valid)
            return;
        const QString& command = message.command;
        const QString& arguments = message.arguments;
        const QStringList fields = protocol::Fields(arguments);
        if (command == QLatin1String("players_begin")) {
            players.Clear();
        } else if (command == QLatin1String("players")) {
            For_each_entry(arguments, [this](int key, const QString& entry) { Add_player(key, entry); });
        } else if (command == QLatin1String("player_add")) {
            if (fields.size() >= 2)
                Add_player(protocol::Number(fields[0]), arguments);
        } else if (command == QLatin1String("player_remove")) {
            players.Remove(protocol::Number(fields[0]));
        } else if (command == QLatin1String("sought_games_begin")) {
            sought.Clear();
        } else if (command == QLatin1String("active_games_begin")) {
            active.Clear();
        } else if (command == QLatin1String("sought_games")) {
            For_each_entry(arguments, [this](int id, const QString& game) { sought.Add(id, game); });
        } else if (command == QLatin1String("active_games")) {
            For_each_entry(arguments, [this](int id, const QString& game) { active.Add(id, game); });
        } else if (command == QLatin1String("sought_game_add")) {
            Add_game(sought, arguments);
        } else if (command == QLatin1String("active_game_add")) {
            Add_game(active, arguments);
        } else if (command == QLatin1String("sought_game_remove")) {
            sought.Remove(protocol::Number(fields[0]));
        } else if (command == QLatin1String("active_game_remove")) {
            active.Remove(protocol::Number(fields[0]));
        }
    }
};

// Field values a hostile server puts where numbers and names belong.
const QStringList hostile_values = {
    "0", "-1", "1", "2", "3", "7", "-2147483648", "2147483647", "4294967296",
    "4611686018427387904", "99999999999999999999", "x", "", " 5", "+3", "Ann", "1600"};

// Everything the fuzz reads of the client's game before a step.
struct Game_snapshot {
    bool live = false;
    int state = GAME_NONE;
    int id = 0;
    qsizetype moves = 0;
    QList<int> position;
};

bool Live(const RenderArea& area)
{
    return area.game_state == GAME_PLAYING || area.game_state == GAME_OBSERVING;
}

class Hostile_server {
public:
    Hostile_server(lobby_fixture::Online_window& online, quint32 seed)
        : online(online), area(*online.window.render_area), random(seed)
    {
        // The server numbers of small boards of each shape, two and three players alike.
        for (const char* name : {"Hex Tiny", "Quad Tiny", "Tri Small", "Hex Small", "Quad Small"})
            for (int position = 1; position < area.boards.size(); ++position)
                if (area.boards[position]->name.trimmed() == QLatin1String(name))
                    small_boards << position - 1;
        // Every frame a reading slice of its own, so that whatever the event loop
        // runs comes between any two frames.
        area.read_slice_ms = 0;
    }

    bool Has_boards() const { return small_boards.size() == 5; }

    // Accepts the login the dialog sent: Ann, player 42.
    bool Log_in()
    {
        online.server.Send(QStringLiteral("login_response::1,42,Ann,1500"));
        return Wait_until([this] { return area.logged_in; })
               && area.player_name == QLatin1String("Ann");
    }

    // The client dropped the connection or the server closed it: the user logs in
    // again, and the new connection's dialog is answered.
    bool Reconnect()
    {
        online.boxes.answers << lobby_fixture::Type_and_accept("ann@example.org", "pw", "");
        area.Login_or_register();
        if (!online.server.Accept(area))
            return false;
        return Log_in();
    }

    // One step: a message, a few, or a broken stream; true once the client has
    // handled all of it.
    bool Step()
    {
        began_game = false;
        sent_game_to_watch = false;
        move_id_field = QString();
        const quint32 kind = random.bounded(100u);
        if (kind < 45)
            return Send_all({Move_message()});
        if (kind < 53 || (!Live(area) && kind < 75))
            return Send_all({Game_begin_message()});
        if (kind < 75)
            return Send_all(Lobby_messages());
        if (kind < 78)
            return Send_burst();
        if (kind < 97)
            return Send_all({Other_message()});
        return Lose_connection(kind);
    }

    // Tiles, pieces, the recorded moves and the game id, with every capture slide
    // finished first, since its timing is local.
    Game_snapshot Snapshot()
    {
        area.Complete_capture_animation();
        return {Live(area), area.game_state, area.game_id, area.moves.size(),
                game_fixture::Position(area)};
    }

    RenderArea& Area() { return area; }
    const lobby_fixture::Boxes& Boxes() const { return online.boxes; }
    const Lobby_model& Lobby() const { return lobby; }
    bool Last_step_began_a_game() const { return began_game; }
    bool Last_step_sent_a_game_to_watch() const { return sent_game_to_watch; }
    bool Last_step_sent_a_move() const { return !move_id_field.isNull(); }
    const QString& Move_id_field() const { return move_id_field; }

private:
    // The bound is generous: a step is a few milliseconds alone, but a machine busy
    // with a parallel build and test run has been seen to take seconds over one.
    template <typename Predicate>
    static bool Wait_until(Predicate predicate, int ms = 30000)
    {
        QElapsedTimer waited;
        waited.start();
        // Wakes the loop now and then, so that the bound is kept while nothing arrives.
        QTimer wake;
        wake.start(20);
        while (!predicate()) {
            if (waited.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // Hundreds of lobby pushes and other messages in one write, as a burst comes.
    bool Send_burst()
    {
        QStringList messages;
        const int count = 100 + int(random.bounded(300u));
        while (messages.size() < count) {
            if (random.bounded(3u) == 0)
                messages << Other_message();
            else
                messages << Lobby_messages();
        }
        return Send_all(messages, true);
    }

    // Sends the messages (in one write when `burst`), then a chat line that shows
    // when all were handled.
    bool Send_all(const QStringList& messages, bool burst = false)
    {
        QByteArray frames;
        for (const QString& message : messages) {
            // To follow a failing seed: QUORBEL_FUZZ_TRACE=1 prints every message sent.
            if (qEnvironmentVariableIsSet("QUORBEL_FUZZ_TRACE"))
                fprintf(stderr, "> %s\n", qPrintable(message));
            lobby.Apply(message);
            began_game = began_game || message.startsWith(QLatin1String("game_begin"));
            sent_game_to_watch =
                sent_game_to_watch || message.startsWith(QLatin1String("game_begin_observe::"));
            if (message.startsWith(QLatin1String("player_move::")))
                move_id_field = message.mid(13).section(QLatin1Char('='), 0, 0);
            // Now and then a frame arrives in two parts.
            const QByteArray frame = protocol::Encode_frame(message);
            if (burst) {
                frames += frame;
            } else if (random.bounded(8u) == 0) {
                const qsizetype cut = 1 + random.bounded(quint32(frame.size() - 1));
                online.server.collector.Send_bytes(frame.left(cut));
                QCoreApplication::processEvents();
                online.server.collector.Send_bytes(frame.mid(cut));
            } else {
                online.server.collector.Send_bytes(frame);
            }
        }
        online.server.collector.Send_bytes(frames);
        const QString marker = QStringLiteral("handled %1").arg(++markers);
        online.server.Send(QStringLiteral("chat_message::") + marker);
        return Wait_until([this, marker] {
            return area.console && area.console->toPlainText().contains(marker);
        });
    }

    bool Lose_connection(quint32 kind)
    {
        static const char* const broken_frames[] = {
            "0000000000000002",                  // shorter than a byte count
            "0000000002000000",                  // beyond the frame bound
            "ffffffffffffffff",                  // negative
            "00000000000000050000000100",        // an odd byte count
            "00000000000000040000000a",          // a string longer than its frame
        };
        if (kind < 98) {
            const int which = int(random.bounded(quint32(std::size(broken_frames))));
            online.server.collector.Send_bytes(QByteArray::fromHex(broken_frames[which]));
        } else if (const quint32 how = random.bounded(3u); how == 0) {
            online.server.Send(QStringLiteral("killed_inactivity::"));
        } else if (how == 1) {
            online.server.collector.Peer()->disconnectFromHost();
        } else {
            // The server stops reading, and the user's long chat lines pile up.
            online.server.collector.Peer()->setReadBufferSize(1);
            const QString line = QStringLiteral("chat_to_all::") + QString::number(area.game_id)
                                 + QLatin1Char(',') + QString(32 * 1024, QLatin1Char('x'));
            for (int i = 0; i < 1000 && area.connected; ++i) {
                area.Write_to_server(line);
                QCoreApplication::processEvents();
            }
        }
        // Without a connection the tables are emptied.
        lobby.Clear();
        return Wait_until([this] { return !area.connected; });
    }

    QString Pick(const QStringList& values) { return values[int(random.bounded(quint32(values.size())))]; }

    // Some fields of a comma-separated text replaced by hostile values; now and then
    // a field more or less.
    QString Mutate(const QString& text)
    {
        QStringList fields = text.split(QLatin1Char(','));
        const int changes = 1 + int(random.bounded(3u));
        for (int i = 0; i < changes; ++i)
            fields[int(random.bounded(quint32(fields.size())))] = Pick(hostile_values);
        const quint32 shape = random.bounded(6u);
        if (shape == 0 && fields.size() > 1)
            fields.removeLast();
        else if (shape == 1)
            fields.append(Pick(hostile_values));
        return fields.join(QLatin1Char(','));
    }

    // Now and then a name no sound server sends: bidi controls that would reverse
    // the client's words, or two million characters.
    QString Name()
    {
        if (random.bounded(60u) == 0)
            return QString(2000000, QLatin1Char('W'));
        return Pick({"Bob", "Cyd", "Dan", "Eve", "Fay", "Bob", "Cyd", "Dan", "Eve", "Fay",
                     QStringLiteral("\u202Eevil"), QStringLiteral("\u2069\u202Eevil")});
    }

    QString Game_begin_message()
    {
        const int players = 2 + int(random.bounded(2u));
        const int id = next_game_id++;
        const quint32 kind = random.bounded(10u);
        const bool observed = kind >= 6;
        // Ann sits in a played game, and at times in the description of an observed
        // one; in a played game that forgets her the client must refuse it.
        const int ann_seat = (observed && kind < 8) || kind == 5 ? -1 : int(random.bounded(quint32(players)));
        // Now and then a limit of an hour or more, up to beyond what a clock holds.
        const quint32 limit = random.bounded(4u) == 0 ? 3600 + 600 * random.bounded(140u)
                                                       : 600 + 60 * random.bounded(20u);
        QStringList fields{QString::number(id), "0", QString::number(limit),
                           "Hex", QString::number(Pick_board()), "1600", QString::number(players)};
        for (int seat = 0; seat < players; ++seat)
            fields << (seat == ann_seat ? QStringLiteral("Ann") : Name())
                   << QString::number(1400 + random.bounded(400u));
        QString description = fields.join(QLatin1Char(','));
        if (random.bounded(5u) == 0)
            description = Mutate(description);
        if (observed) {
            observed_ids << id;
            // Mostly a game the player asked to watch, as a click asks; while a game
            // is played no click asks.
            if (area.game_state != GAME_PLAYING && random.bounded(4u) != 0)
                area.Active_game_selected(id);
        }
        return (observed ? QStringLiteral("game_begin_observe::") : QStringLiteral("game_begin::"))
               + description;
    }

    int Pick_board() { return small_boards[int(random.bounded(quint32(small_boards.size())))]; }

    // A move for the game shown or another: legal, of the wrong seat, naming nothing,
    // mutated, or of a game observed before.
    QString Move_message()
    {
        QString id = QString::number(area.game_id);
        const quint32 kind = random.bounded(100u);
        if (kind >= 85 && !observed_ids.isEmpty())
            id = QString::number(observed_ids[int(random.bounded(quint32(observed_ids.size())))]);
        else if (kind >= 80)
            id = Pick(hostile_values);

        const int count = qBound(2, area.player_count, 3);
        const int to_move = qBound(0, area.player_to_move, count - 1);
        QString text;
        const quint32 what = random.bounded(100u);
        if (what < 55 && Live(area)) {
            if (PlayerMove* move = game_fixture::Random_legal_piece_move(area, random)) {
                text = QStringLiteral("piece,%1,%2,%3,%4,%5")
                           .arg(move->seat).arg(move->piece).arg(move->tile)
                           .arg(move->rotation).arg(move->board_tile);
                delete move;
            }
        }
        if (text.isEmpty() && what < 75) {
            const char* word = what % 10 == 0 ? "resign" : what % 5 == 0 ? "pass_all" : "pass";
            text = QStringLiteral("%1,%2,").arg(QLatin1String(word)).arg(to_move);
        }
        if (text.isEmpty() && what < 85) {
            // Another seat's piece move, or numbers that name nothing of this game.
            const int seat = (to_move + 1) % count;
            text = QStringLiteral("piece,%1,%2,%3,%4,%5")
                       .arg(seat)
                       .arg(random.bounded(quint32(area.pieces.size() + 3)))
                       .arg(random.bounded(8u))
                       .arg(random.bounded(7u))
                       .arg(random.bounded(quint32(area.tiles.size() + 3)));
        }
        if (text.isEmpty())
            text = Mutate(QStringLiteral("piece,%1,0,0,0,0").arg(to_move));
        else if (random.bounded(6u) == 0)
            text = Mutate(text);
        return QStringLiteral("player_move::") + id + QLatin1Char('=') + text;
    }

    QString Player_text(int key)
    {
        QStringList fields{QString::number(key), QString::number(40 + key), Name(),
                           QString::number(1400 + random.bounded(400u)), Pick({"yes", "no"})};
        // A text of one or two fields: no player's row, and no removal may take one.
        if (malformed_player_texts && random.bounded(6u) == 0)
            return fields.mid(0, 1 + int(random.bounded(2u))).join(QLatin1Char(','));
        if (random.bounded(4u) == 0) {
            QString text = Mutate(fields.join(QLatin1Char(',')));
            // A short text is sent only where the client is known to skip it.
            if (malformed_player_texts || protocol::Fields(text).size() >= 3)
                return text;
        }
        return fields.join(QLatin1Char(','));
    }

    QString Game_text()
    {
        const int players = 2 + int(random.bounded(2u));
        const int seated = 1 + int(random.bounded(quint32(players)));
        QStringList fields{QString::number(60 * (1 + random.bounded(30u))), "Hex",
                           QString::number(Pick_board()), "1400", QString::number(players),
                           QString::number(42 + random.bounded(3u))};
        for (int seat = 0; seat < seated; ++seat)
            fields << QString::number(42 + seat) << Name() << "1500";
        QString text = fields.join(QLatin1Char(','));
        return random.bounded(4u) == 0 ? Mutate(text) : text;
    }

    QString Key() { return QString::number(1 + random.bounded(12u)); }

    QStringList Lobby_messages()
    {
        const quint32 kind = random.bounded(14u);
        const auto list = [this](const std::function<QString(int)>& text) {
            QStringList entries;
            const int count = int(random.bounded(4u));
            for (int i = 0; i < count; ++i) {
                const int key = 1 + int(random.bounded(12u));
                entries << QString::number(key) + QLatin1Char('=') + text(key);
            }
            return entries.join(QLatin1Char(':'));
        };
        switch (kind) {
        case 0: return {"players_begin::", "players::" + list([this](int key) { return Player_text(key); })};
        case 1: return {"players::" + list([this](int key) { return Player_text(key); })};
        case 2:
        case 3: {
            const QString key = Key();
            return {"player_add::" + Player_text(key.toInt())};
        }
        case 4:
        case 5: return {"player_remove::" + Key()};
        case 6: return {"sought_games_begin::", "sought_games::" + list([this](int) { return Game_text(); })};
        case 7: return {"active_games_begin::", "active_games::" + list([this](int) { return Game_text(); })};
        case 8: return {"sought_game_add::" + Key() + "=" + Game_text()};
        case 9: return {"active_game_add::" + Key() + "=" + Game_text()};
        case 10: return {"sought_game_remove::" + Key()};
        case 11: return {"active_game_remove::" + Pick({Key(), QString::number(area.game_id)})};
        case 12: return {"active_games::" + list([this](int) { return Game_text(); })};
        default: return {"sought_games::" + list([this](int) { return Game_text(); })};
        }
    }

    // The rest of the catalogue, and what no catalogue holds.
    QString Other_message()
    {
        const QString id = QString::number(area.game_id);
        const QString other = observed_ids.isEmpty() ? QStringLiteral("9999")
                                                     : QString::number(observed_ids.last());
        switch (random.bounded(19u)) {
        case 0: return "message::" + Pick(hostile_values);
        case 1: return "verify_alive::";
        case 2: return "login_response::" + Pick({"0", "-1", "2", "x"}) + ",42,Ann,1500";
        case 3: return "register_response::" + Pick({"0", "-1", "2", "1"}) + ",42";
        case 4: return "accept_game_response::0," + Pick({"NO_MESSAGE", "The game is full.", ""});
        case 5: return "game_over::" + Pick({id, other, QString::number(area.played_game_id)})
                       + ",10,20,1500," + Pick(hostile_values);
        case 6: return "game_over::" + Mutate(id + ",10,20,1500,1516");
        case 7: return "clock_expired::" + Pick(hostile_values);
        case 8: return "game_aborted::" + Pick({other, other, id, Pick(hostile_values)});
        case 9: return "chat_message::" + Pick(hostile_values);
        case 10: return "player_stats::" + Mutate("won><12><Bob><300,Hex,1><2026-12-01<>Games 1");
        case 11: return "bogus_command::" + Pick(hostile_values);
        case 12: return "no separator at all";
        case 13: return "login_response::" + Mutate("1,42,Ann,1500");
        case 14: return "game_begin::" + Mutate(id + ",0,600,Hex,0,1600,2,Ann,1500,Bob,1500");
        case 15: return "chat_message::Bob: " + QString(320000, QLatin1Char('x'));
        case 16: return "message::<img src=\"/etc/hostname\" width=\"20000\" height=\"20000\">";
        case 17: return "chat_message::\u202Eevil: " + Pick(hostile_values);
        default: return "::";
        }
    }

    lobby_fixture::Online_window& online;
    RenderArea& area;
    QRandomGenerator random;
    Lobby_model lobby;
    QList<int> small_boards;
    QList<int> observed_ids;
    int next_game_id = 100;
    int markers = 0;
    bool began_game = false;
    bool sent_game_to_watch = false;
    QString move_id_field;
};

// The table shows the model's rows in order; the row of every recorded id is the
// row the model recorded. A game row is told by its time cell, a players row by
// its name cell and the player id it carries.
void Compare_table(const QStandardItemModel& shown, const QHash<int, QString>& texts,
                   const Lobby_rows& rows, const Table_model& model, int table)
{
    QCOMPARE(texts, model.texts);
    QHash<int, int> recorded;
    for (const auto& [id, row] : rows.Entries()) {
        QCOMPARE(rows.value(id), row);
        recorded.insert(id, row);
    }
    QCOMPARE(recorded, model.recorded);
    QCOMPARE(shown.rowCount(), int(model.rows.size()));
    for (int row = 0; row < model.rows.size(); ++row) {
        const QStringList fields = protocol::Fields(model.rows[row].text);
        const QStandardItem* first = shown.item(row, 0);
        QVERIFY2(first, qPrintable(QStringLiteral("table %1, row %2 has no first cell").arg(table).arg(row)));
        if (table == 2) {
            QCOMPARE(first->text(), Shown_server_text(fields[2]));
            QCOMPARE(first->data(Qt::UserRole).toInt(), protocol::Number(fields[1]));
        } else {
            QCOMPARE(first->text(), QString::number(fields[0].toInt() / 60) + QStringLiteral(" minutes"));
            if (table == 1)
                QCOMPARE(first->data(Qt::UserRole).toInt(), model.rows[row].id);
        }
    }
}

// Diagnostics of ignored messages are the point of this test; they are counted,
// not printed.
int swallowed_warnings = 0;
QtMessageHandler test_handler = nullptr;
void Swallow_warnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg || type == QtDebugMsg || type == QtInfoMsg) {
        ++swallowed_warnings;
        return;
    }
    test_handler(type, context, text);
}

// No console line or lobby cell holds more than a few bounded texts of the server
// and the client's words around them.
constexpr int longest_shown_text = 4 * (max_shown_server_text + 2) + 200;

void Check_texts_are_bounded(const RenderArea& area)
{
    for (QTextBlock block = area.console->document()->begin(); block.isValid(); block = block.next())
        QVERIFY2(block.length() <= longest_shown_text, qPrintable(block.text().left(80)));
    for (const QStandardItemModel* model :
         {area.sought_games_model, area.active_games_model, area.players_model})
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                if (const QStandardItem* cell = model->item(row, column))
                    QVERIFY(cell->text().size() <= longest_shown_text);
}

}  // namespace

class TestHostileServer : public Private_stores_test {
    Q_OBJECT

private:
    void Check_invariants(Hostile_server& server, const Game_snapshot& before);

private slots:
    void the_client_keeps_its_game_and_its_tables_data();
    void the_client_keeps_its_game_and_its_tables();
};

void TestHostileServer::Check_invariants(Hostile_server& server, const Game_snapshot& before)
{
    RenderArea& area = server.Area();
    const Game_snapshot after = server.Snapshot();

    // The seat to move is a seat of the game that still plays.
    if (after.live) {
        QVERIFY(area.player_count == 2 || area.player_count == 3);
        QVERIFY(area.player_to_move >= 0 && area.player_to_move < area.player_count);
        QVERIFY(!area.passed_all[area.player_to_move] && !area.resigned[area.player_to_move]);
        QVERIFY(area.online_game);
        QVERIFY(area.connected);
    }
    // An observer holds no seat; a player holds one of the game's.
    if (area.game_state == GAME_OBSERVING)
        QCOMPARE(area.local_seat, -1);
    if (area.game_state == GAME_PLAYING)
        QVERIFY(area.local_seat >= 0 && area.local_seat < area.player_count);
    for (const TilingSequence* piece : std::as_const(area.pieces))
        if (area.Piece_may_be_picked_up(piece))
            QCOMPARE(piece->owner - 2, area.local_seat);

    // A game to watch never takes the place of the game being played.
    if (server.Last_step_sent_a_game_to_watch() && before.state == GAME_PLAYING) {
        QCOMPARE(after.state, int(GAME_PLAYING));
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.moves, before.moves);
        QCOMPARE(after.position, before.position);
    }

    // A move changes the position only in a live game of its own id; nothing else
    // changes it at all, except the start of a new game.
    if (!server.Last_step_began_a_game()) {
        const bool move_of_the_game = server.Last_step_sent_a_move() && before.live
                                      && area.Names_current_game(server.Move_id_field())
                                      && after.id == before.id;
        if (!move_of_the_game) {
            QCOMPARE(after.moves, before.moves);
            QCOMPARE(after.position, before.position);
            QVERIFY(!after.live || before.live);
        } else {
            QVERIFY(after.moves <= before.moves + 1);
        }
    }

    // This client sends no registration: no registration answer may reopen the
    // dialog or report a failed registration.
    QCOMPARE(server.Boxes().dialog_runs, 0);
    QVERIFY(!server.Boxes().warnings.join(QLatin1Char('\n')).contains(QLatin1String("Registration")));

    const Lobby_model& lobby = server.Lobby();
    Compare_table(*area.sought_games_model, area.sought_game_texts, area.sought_game_rows,
                  lobby.sought, 0);
    Compare_table(*area.active_games_model, area.active_game_texts, area.active_game_rows,
                  lobby.active, 1);
    Compare_table(*area.players_model, area.player_texts, area.player_rows, lobby.players, 2);
}

void TestHostileServer::the_client_keeps_its_game_and_its_tables_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestHostileServer::the_client_keeps_its_game_and_its_tables()
{
    QFETCH(quint32, seed);
    const QByteArray boards = BoardsDirectory::Shipped_boards();
    QVERIFY(!boards.isEmpty());
    BoardsDirectory directory(&boards);
    lobby_fixture::Online_window online;
    RenderArea& area = *online.window.render_area;
    Hostile_server server(online, seed);
    QVERIFY(server.Has_boards());

    QVERIFY(online.Connect());
    online.boxes.answers << lobby_fixture::Type_and_accept("ann@example.org", "pw", "");
    area.Login_or_register();
    QVERIFY(server.Log_in());

    swallowed_warnings = 0;
    test_handler = qInstallMessageHandler(Swallow_warnings);
    int games = 0;
    int moves_applied = 0;
    int reconnections = 0;
    for (int step = 0; step < steps_per_seed; ++step) {
        // Time-outs are not this test's: the clocks of a game are taken away once it
        // has zoomed in, so that only the server's messages move a game.
        game_fixture::Finish_zoom_in(area);
        area.Delete_game_timer();
        area.console->clear();
        online.boxes.Clear();
        const Game_snapshot before = server.Snapshot();

        const bool handled = server.Step();
        game_fixture::Finish_zoom_in(area);
        area.Delete_game_timer();
        if (!handled) {
            qInstallMessageHandler(test_handler);
            QFAIL(qPrintable(QStringLiteral("step %1: the client did not handle it").arg(step)));
        }
        if (server.Last_step_began_a_game() && Live(area) && area.game_id != before.id)
            ++games;
        if (!server.Last_step_began_a_game() && area.moves.size() > before.moves)
            ++moves_applied;
        Check_invariants(server, before);
        Check_texts_are_bounded(area);
        if (QTest::currentTestFailed()) {
            qInstallMessageHandler(test_handler);
            QFAIL(qPrintable(QStringLiteral("step %1 broke an invariant").arg(step)));
        }
        if (!area.connected) {
            ++reconnections;
            if (!server.Reconnect()) {
                qInstallMessageHandler(test_handler);
                QFAIL(qPrintable(QStringLiteral("step %1: no new login").arg(step)));
            }
        }
    }
    qInstallMessageHandler(test_handler);
    qInfo("seed %u: %d games begun, %d moves applied, %d connections lost, %d diagnostics",
          seed, games, moves_applied, reconnections, swallowed_warnings);
    QVERIFY(games > 3);
    QVERIFY(moves_applied > 3);
    QVERIFY(reconnections > 0);
}

QUORBEL_TEST_MAIN(TestHostileServer)
#include "tst_hostile_server.moc"
