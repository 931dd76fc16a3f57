// The connection to the game server, against a scripted server on 127.0.0.1: the
// address file, the frames on the wire and as they arrive in pieces, damaged frames
// from a broken peer, a box that holds later frames back, the inactivity rules of
// both sides, the server closing the connection, the socket errors' boxes, and a
// password that never reaches a log.
#include <QtTest>

#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cstdio>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

#include "engine/player_move.h"
#include "frontend/login_register_dialog.h"
#include "frontend/renderarea.h"
#include "protocol/frame.h"
#include "tests/protocol/frame_bytes.h"
#include "tests/client/lobby_fixture.h"
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

using lobby_fixture::Boxes;

using frame_bytes::Count_field;
using frame_bytes::Length_field;

namespace {

// Everything the process writes to its standard error stream while it lives.
class StderrCapture {
public:
    // Flushes stderr, saves a copy of descriptor 2 and points descriptor 2 at a temporary file.
    // From then on, anything written through that descriptor lands in the file, by this process's
    // own code or by a library's.
    StderrCapture()
    {
        // Flushed first so that text already buffered by stdio goes to the real stream and not
        // into the capture.
        std::fflush(stderr);
        // The duplicate keeps the original stream open, so Stop can put it back on descriptor 2.
        saved = dup(STDERR_FILENO);
        file.open();
        dup2(file.handle(), STDERR_FILENO);
    }
    // The redirection is also undone when a failed check leaves the test function early, so later
    // output is not swallowed.
    ~StderrCapture() { Stop(); }
    // Restores the stream and reads the file only on the first call, while saved is still a
    // descriptor. Later calls, including the destructor's, return the same text.
    QByteArray Stop()
    {
        if (saved >= 0) {
            // A second flush, so that output still buffered by stdio is in the file before it is
            // read.
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            close(saved);
            saved = -1;
            // Reads from the start, since the writes through the descriptor left the position at
            // the file's end.
            file.seek(0);
            text = file.readAll();
        }
        return text;
    }

private:
    QTemporaryFile file;
    // -1 means nothing is being captured: before construction succeeds or after Stop.
    int saved = -1;
    QByteArray text;
};

// The console lines the tests look for. They are matched with contains and count, so they must
// equal the widget's text exactly.
const QString damaged_line =
    QStringLiteral("The game server sent a damaged message; the connection was closed.");
const QString closed_line = QStringLiteral("The game server closed the connection.");
const QString inactivity_line = QStringLiteral("Disconnecting from server due to inactivity");
const QString stopped_reading_line =
    QStringLiteral("The game server stopped reading; the connection was closed.");

}  // namespace

// Each test function and each data row gets a fresh widget from init, destroyed by cleanup.
class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void server_info_names_the_server_data();
    void server_info_names_the_server();
    void players_request_is_thirty_bytes_on_the_wire();
    void frames_in_pieces_are_handled_once_and_in_order_data();
    void frames_in_pieces_are_handled_once_and_in_order();
    void damaged_frames_end_the_connection_data();
    void damaged_frames_end_the_connection();
    void null_string_is_an_empty_message();
    void a_box_holds_the_next_frame_back();
    void a_burst_is_read_in_slices_in_order_data();
    void a_burst_is_read_in_slices_in_order();
    void a_server_that_stops_reading_loses_the_connection();
    void inactivity_counts_whole_seconds_data();
    void inactivity_counts_whole_seconds();
    void inactivity_tick_data();
    void inactivity_tick();
    void keep_alive_probe_is_answered_data();
    void keep_alive_probe_is_answered();
    void server_inactivity_disconnects_without_a_logout();
    void forced_logout_mark_does_not_outlive_the_disconnection();
    void server_close_ends_an_online_game_data();
    void server_close_ends_an_online_game();
    void orderly_disconnection_is_not_reported_as_a_close();
    void socket_errors_show_their_boxes_data();
    void socket_errors_show_their_boxes();
    void password_never_reaches_a_log();
    void low_delay_once_connected();

private:
    // A widget of its own for every test function, not yet connected, without the
    // lobby's tables: the connection's rules do not depend on them.
    std::unique_ptr<lobby_fixture::Online_widget> online;
};

void TestConnection::init()
{
    online = std::make_unique<lobby_fixture::Online_widget>(lobby_fixture::Lobby_tables::none);
}

void TestConnection::cleanup()
{
    // Destroys the widget before the next row is built. Its members are declared so that the
    // widget goes before the console and models it writes into at its end.
    online.reset();
}

void TestConnection::server_info_names_the_server_data()
{
    QTest::addColumn<QString>("content");  // "-": no file; %1: the port of our server
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");  // -1: our server's port
    QTest::addColumn<bool>("printed");
    // %1 becomes the port of this test's server, so this row ends with the widget connected to it
    // and one login dialog run.
    QTest::newRow("host and port: the widget connects there")
        << "127.0.0.1 %1 anything after is ignored\n" << "127.0.0.1" << -1 << true;
    // The word after the host is not a number, so the port is expected to be 0, while the line is
    // still printed.
    QTest::newRow("a host without a number: port 0") << "localhost x" << "localhost" << 0 << true;
    QTest::newRow("an empty file: empty host, port 0") << "" << "" << 0 << true;
    // Without a file, the widget keeps the host and port given in this row and prints no host line
    // at all.
    QTest::newRow("no file: the local machine on 1127, nothing printed")
        << "-" << "127.0.0.1" << 1127 << false;
}

void TestConnection::server_info_names_the_server()
{
    QFETCH(QString, content);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, printed);

    // Listens before anything else, so that the port is known both for the file's %1 and for
    // resolving port -1.
    QVERIFY(online->server.collector.Listen());
    if (port == -1)
        port = online->server.collector.Port();
    // A directory of this test's own: ctest runs programs in parallel in one.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    if (content != QLatin1String("-")) {
        QFile file(directory.filePath(QStringLiteral("server_info.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (content.contains(QLatin1String("%1")))
            content = content.arg(online->server.collector.Port());
        file.write(content.toUtf8());
    }
    // The file is read as the program names it, in the working directory, by a
    // widget built without the connection steps: without a file they would connect
    // to the machine's game server port. It connects below as construction would.
    auto* widget = new RenderArea(nullptr, RenderArea::Connection_steps::skip);
    // A recorder of the widget's own, since this widget is not the fixture's. With no answers
    // queued, its login dialog is rejected but still counted.
    Boxes own;
    own.Catch(*widget);
    // The working directory is put back right after the read, so the rest of the process does not
    // run inside the temporary directory.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(directory.path()));
    // std::exchange sets the shared static name and returns the old one. It is restored below, so
    // that other test functions in this process read the usual name.
    const QString test_program_file =
        std::exchange(RenderArea::server_info_file_name, QStringLiteral("server_info.txt"));
    // Captures only around Read_server_info, so the printed text holds that call's output alone.
    StderrCapture capture;
    widget->Read_server_info();
    const QByteArray printed_text = capture.Stop();
    // Both restorations come before any check, because a failing QCOMPARE would return and leave
    // them changed.
    RenderArea::server_info_file_name = test_program_file;
    QDir::setCurrent(previous);

    QCOMPARE(widget->server_host, host);
    QCOMPARE(widget->server_port, port);
    const QByteArray line = QStringLiteral("Server host = %1, port = %2\n")
                                .arg(host)
                                .arg(port)
                                .toLocal8Bit();
    // For the empty file the expected line is "Server host = , port = 0".
    QCOMPARE(printed_text.contains(line), printed);
    if (!printed)
        QVERIFY(!printed_text.contains("Server host"));
    // Only a row that names this server's port connects. The others end without any connection
    // attempt.
    if (port == online->server.collector.Port()) {
        // The socket is created here because the widget was built with its connection steps
        // skipped.
        widget->Create_server_socket();
        widget->Connect_to_server();
        QVERIFY(online->server.Accept(*widget));
        // One dialog run shows that connecting opens the login dialog once. The recorder closes it
        // unanswered.
        QCOMPARE(own.dialog_runs, 1);
    }
    delete widget;
}

void TestConnection::players_request_is_thirty_bytes_on_the_wire()
{
    RenderArea& area = *online->area;
    // Keeps what connecting did, so the greeting and the dialog run can be checked.
    QVERIFY(online->Connect_and_keep());
    // Connecting greets, opens the login dialog and restarts the inactivity clock.
    QVERIFY(online->console.toPlainText().contains(
        QStringLiteral("Welcome. Seek a game to begin playing.")));
    QCOMPARE(online->boxes.dialog_runs, 1);

    area.Write_to_server(QStringLiteral("players::"));
    // The server's own socket, read raw here instead of through the frame decoder, to see the
    // exact bytes.
    QTcpSocket* peer = online->server.collector.Peer();
    // Waits for all 30 bytes, since one write may arrive in several pieces.
    QVERIFY(QTest::qWaitFor([peer] { return peer->bytesAvailable() >= 30; }, 5000));
    // readAll also takes anything else the widget sent since connecting, so any extra frame would
    // fail this comparison.
    QCOMPARE(peer->readAll().toHex(),
             QByteArray("0000000000000016"
                        "00000012"
                        "0070006c0061007900650072007300"
                        "3a003a"));

    // Without a connection nothing is written, and the inactivity clock is kept.
    area.Disconnect_from_server();
    // A copy of the timer. The comparison below fails if writing without a connection restarted
    // the clock.
    const QElapsedTimer before = area.last_sent_time;
    area.Write_to_server(QStringLiteral("players::"));
    QVERIFY(area.last_sent_time == before);
}

void TestConnection::frames_in_pieces_are_handled_once_and_in_order_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("piece");  // 0: the whole stream in one write
    QTest::addColumn<QStringList>("messages");

    const QByteArray one = protocol::Encode_frame(QStringLiteral("message::one"));
    const QByteArray two = protocol::Encode_frame(QStringLiteral("message::two"));
    QTest::newRow("two frames in one write") << one + two << 0 << QStringList{"one", "two"};
    // Five bytes are less than the 8-byte length field, so the widget cannot take the length yet
    // and pending stays 0.
    QTest::newRow("split after 5 bytes") << one << 5 << QStringList{"one"};
    // After exactly the length field, the widget can take it, and pending becomes the frame's size
    // minus 8.
    QTest::newRow("split after the length field") << one << 8 << QStringList{"one"};
    const QString large(512 * 1024, QLatin1Char('q'));  // 1 MiB of UTF-16
    // The loop sends 64 KiB pieces while more than one piece is left, so the frame is whole only
    // with the last write.
    QTest::newRow("1 MiB in pieces of 64 KiB")
        << protocol::Encode_frame(QStringLiteral("message::") + large) << 64 * 1024
        << QStringList{large};
}

void TestConnection::frames_in_pieces_are_handled_once_and_in_order()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, piece);
    QFETCH(QStringList, messages);
    RenderArea& area = *online->area;
    QVERIFY(online->Connect_and_keep());

    // Each piece is in the widget before the next leaves: a frame is read only once
    // it is whole, and its length waits in pending_block_size meanwhile.
    qsizetype offset = 0;
    // The last piece, of at most piece bytes, goes after the loop. A piece of 0 skips the loop and
    // sends the stream in one write.
    while (piece > 0 && stream.size() - offset > piece) {
        online->server.collector.Send_bytes(stream.mid(offset, piece));
        offset += piece;
        RenderArea* widget = &area;
        // The piece has reached the widget once the socket's unread bytes, plus the 8 it took if
        // pending is set, equal what was sent. After the 5-byte piece: 5 + 0 = 5. After the 8-byte
        // piece: 0 + 8 = 8.
        QVERIFY(QTest::qWaitFor(
            [widget, offset] {
                const qint64 taken = widget->pending_block_size != 0 ? 8 : 0;
                return widget->socket->bytesAvailable() + taken == offset;
            },
            5000));
        QVERIFY(online->boxes.information.isEmpty());
        // pending holds the frame's length field, which counts everything after its own 8 bytes.
        // Only single-frame streams are split, so this is the stream size minus 8.
        QCOMPARE(area.pending_block_size, offset >= 8 ? qint64(stream.size() - 8) : qint64(0));
    }
    online->server.collector.Send_bytes(stream.mid(offset));
    QTRY_COMPARE_WITH_TIMEOUT(online->boxes.information.size(), messages.size(), 5000);
    // The round trip makes sure no late frame adds a box after the count was reached.
    QVERIFY(online->server.Round_trip(online->console, QStringLiteral("marker")));
    QCOMPARE(online->boxes.information, messages);
    QCOMPARE(area.pending_block_size, qint64(0));
    QVERIFY(area.connected);
}

void TestConnection::damaged_frames_end_the_connection_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("handled_before");

    // Each row's damage comes first in the stream, except in the last row, so only that row has a
    // message handled before it.
    QTest::newRow("length 2^62") << Length_field(qint64(1) << 62) << QStringList();
    QTest::newRow("length -1") << Length_field(-1) << QStringList();
    // The byte count field alone takes 4 bytes, so a length of 3 cannot hold one.
    QTest::newRow("length 3, below the byte count's own size") << Length_field(3) << QStringList();
    QTest::newRow("length one past 16 MiB")
        << Length_field(protocol::max_frame_length + 1) << QStringList();
    // A length of 7 covers the 4-byte count and 3 bytes of text. An odd byte count cannot be whole
    // UTF-16 units.
    QTest::newRow("odd byte count") << Length_field(7) + Count_field(3) + QByteArray("abc")
                                    << QStringList();
    // The frame holds 2 bytes of text after its count, but the count claims 4.
    QTest::newRow("byte count beyond the frame")
        << Length_field(6) + Count_field(4) + QByteArray(2, 'a') << QStringList();
    QTest::newRow("a good frame before the damaged one is handled")
        << protocol::Encode_frame(QStringLiteral("message::before")) + Length_field(-1)
        << QStringList{"before"};
}

void TestConnection::damaged_frames_end_the_connection()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, handled_before);
    RenderArea& area = *online->area;
    QVERIFY(online->Connect_and_keep());

    // Whatever follows the damage is never looked at, and never kept.
    online->server.collector.Send_bytes(stream + QByteArray(256 * 1024, '\x7f'));
    QTRY_VERIFY_WITH_TIMEOUT(online->console.toPlainText().contains(damaged_line), 5000);
    QVERIFY(!area.connected);
    QCOMPARE(area.pending_block_size, qint64(0));
    QCOMPARE(area.socket->bytesAvailable(), qint64(0));
    QCOMPARE(online->boxes.information, handled_before);
    // The server side sees the close, so the widget really closed its socket and did not just mark
    // itself disconnected.
    QVERIFY(online->server.collector.Wait_for_close());
    // The damaged line stands alone: the widget's own close is not also reported as the server's.
    QVERIFY(!online->console.toPlainText().contains(closed_line));
    QVERIFY(online->boxes.warnings.isEmpty());

    // The client stays up, and the login command connects again.
    area.Login_or_register();
    // A new connection is taken. The message below must be handled on it like any first message.
    QVERIFY(online->server.Accept(area));
    online->server.Send(QStringLiteral("message::again"));
    QTRY_COMPARE_WITH_TIMEOUT(online->boxes.information.size(), handled_before.size() + 1, 5000);
    QCOMPARE(online->boxes.information.last(), QStringLiteral("again"));
}

void TestConnection::null_string_is_an_empty_message()
{
    QVERIFY(online->Connect_and_keep());
    // A frame whose length covers only its count field, with the count set to all ones. It must
    // pass as an empty message, not as damage.
    online->server.collector.Send_bytes(Length_field(4) + Count_field(0xFFFFFFFFu));
    online->server.Send(QStringLiteral("message::after"));
    // Only the later message shows a box, and the connection is still up.
    QTRY_COMPARE_WITH_TIMEOUT(online->boxes.information, QStringList{"after"}, 5000);
    QVERIFY(online->area->connected);
    QVERIFY(!online->console.toPlainText().contains(damaged_line));
}

void TestConnection::a_box_holds_the_next_frame_back()
{
    QVERIFY(online->Connect_and_keep());
    // Both start at the opposite of what is expected, so a callback that never ran fails the
    // checks.
    bool arrived_while_shown = false;
    bool handled_while_shown = true;
    // Runs inside the box for the first message, while the widget is still handling that frame.
    online->boxes.while_information_shows = [this, &arrived_while_shown, &handled_while_shown] {
        // The box's own event loop runs while the next frame comes in.
        online->server.Send(QStringLiteral("chat_message::second"));
        RenderArea* widget = online->area.get();
        // The second frame is in the widget's socket, so only the held-back handling can keep it
        // off the console.
        arrived_while_shown =
            QTest::qWaitFor([widget] { return widget->socket->bytesAvailable() > 0; }, 5000);
        // Lets any queued read run: if the box did not hold the reading back, the second line
        // would show now.
        QCoreApplication::processEvents();
        handled_while_shown = online->console.toPlainText().contains(QStringLiteral("second"));
    };
    online->server.Send(QStringLiteral("message::first"));
    QTRY_VERIFY_WITH_TIMEOUT(online->console.toPlainText().contains(QStringLiteral("second")),
                             5000);
    QVERIFY(arrived_while_shown);
    QVERIFY(!handled_while_shown);
    QCOMPARE(online->boxes.information, QStringList{"first"});
    // Counted once: the held-back frame is handled after the box, and not a second time.
    QCOMPARE(online->console.toPlainText().count(QStringLiteral("second")), 1);
}

void TestConnection::a_burst_is_read_in_slices_in_order_data()
{
    // What happens once the first frame of a burst is handled: inside its handling
    // (the server closes meanwhile) or when the event loop next runs.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("handled");
    QTest::addColumn<bool>("still_connected");
    const QStringList all{"1", "2", "3", "4"};
    // Every row expects the first frame alone to be handled when the event loop next runs. The
    // rows differ only in what happens then.
    QTest::newRow("the event loop runs after the first frame") << "nothing" << all << true;
    QTest::newRow("the server closes: its frames are handled first")
        << "server closes" << all << false;
    QTest::newRow("a nested event loop reads on, in order") << "nested loop" << all << true;
    // The inactivity check fires between slices and closes the connection, so frames 2 to 4 are
    // never handled.
    QTest::newRow("the inactivity rule between slices ends the reading")
        << "inactivity rule" << QStringList{"1"} << false;
    // The widget is destroyed between slices. No slice may run on it afterwards.
    QTest::newRow("the widget is gone before the next slice")
        << "destruction" << QStringList{"1"} << false;
}

void TestConnection::a_burst_is_read_in_slices_in_order()
{
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, handled);
    QFETCH(bool, still_connected);
    QVERIFY(online->Connect_and_keep());
    online->area->read_slice_ms = 0;  // every frame a slice of its own

    // -1 means the zero timer never fired.
    int handled_when_the_loop_ran = -1;
    // What the waits inside the box's handling saw: a check there would only leave the
    // handling, so the test checks them once the box is gone.
    bool nested_loop_read_all = true;
    bool closed_while_shown = true;
    QTcpSocket* peer = online->server.collector.Peer();
    online->boxes.while_information_shows = [&] {
        // The zero timer fires on the next pass of an event loop. That pass is after the first
        // frame's handling, unless the handling runs a loop of its own.
        QTimer::singleShot(0, [&] {
            handled_when_the_loop_ran = int(online->boxes.information.size());
            if (meanwhile == "nested loop") {
                // As a dialog the user opened would: the frames are read inside it.
                if (!QTest::qWaitFor([&] { return online->boxes.information.size() == 4; },
                                     5000))
                    nested_loop_read_all = false;
            } else if (meanwhile == "inactivity rule") {
                // A limit of -1 is passed by any elapsed time, so calling the slot directly ends
                // the connection between two slices.
                online->area->inactivity_limit_seconds = -1;
                QMetaObject::invokeMethod(online->area.get(), "Timer_disconnect",
                                          Qt::DirectConnection);
            } else if (meanwhile == "destruction") {
                // Destroys the widget from inside the event loop, with slices still queued for it.
                online->area.reset();
            }
        });
        if (meanwhile == "server closes") {
            // Closes from the server side while the first frame is still being handled. The wait
            // spins the event loop, so the widget sees the close inside the box.
            peer->disconnectFromHost();
            const QTcpSocket* socket = online->area->socket;
            if (!QTest::qWaitFor(
                    [socket] { return socket->state() == QAbstractSocket::UnconnectedState; }, 5000))
                closed_while_shown = false;
        }
    };
    QByteArray burst;
    for (const char* text : {"1", "2", "3", "4"})
        burst += protocol::Encode_frame(QStringLiteral("message::") + QLatin1String(text));
    // The four frames go out in one write, so they reach the widget together and must be read in
    // slices.
    online->server.collector.Send_bytes(burst);

    QTRY_VERIFY_WITH_TIMEOUT(handled_when_the_loop_ran >= 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(online->boxes.information.size(), handled.size(), 5000);
    QVERIFY(nested_loop_read_all);
    QVERIFY(closed_while_shown);
    // Whatever is still queued has run: a resumption left would show now.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QCOMPARE(online->boxes.information, handled);
    QCOMPARE(handled_when_the_loop_ran, 1);
    // In the destruction row nothing is left to look at.
    if (!online->area)
        return;
    QCOMPARE(online->area->connected, still_connected);
    // Only the row where the server closes reports the close, and only once.
    QCOMPARE(online->console.toPlainText().count(closed_line),
             meanwhile == "server closes" ? 1 : 0);
}

void TestConnection::a_server_that_stops_reading_loses_the_connection()
{
    RenderArea& area = *online->area;
    QVERIFY(online->Connect_and_keep());
    lobby_fixture::Log_in_as_ann(area);
    // A player entry, so the test can see the lists cleared when the connection is lost.
    area.player_texts.insert(7, QStringLiteral("7,42,Ann,1500,yes"));
    area.player_rows.Append(7);
    // The server takes nothing more off the wire: everything sent piles up.
    online->server.collector.Peer()->setReadBufferSize(1);

    // A chat line of 32 Ki characters, about 64 KiB on the wire. Each write adds this much to the
    // send queue.
    const QString line = QStringLiteral("chat_to_all::1,") + QString(32 * 1024, QLatin1Char('x'));
    const qint64 frame_size = protocol::Encode_frame(line).size();
    qint64 most_queued = 0;
    // Up to a thousand writes, stopping as soon as the widget gives up the connection.
    for (int i = 0; i < 1000 && area.connected; ++i) {
        area.Write_to_server(line);
        most_queued = qMax(most_queued, area.socket->bytesToWrite());
        // Lets the socket write out what it can, and the widget react to the full queue.
        QCoreApplication::processEvents();
    }
    QVERIFY(!area.connected);
    QVERIFY(!area.logged_in);
    // The queue never grows more than one frame past the widget's cap.
    QVERIFY(most_queued <= RenderArea::max_send_queue_bytes + frame_size);
    // Whatever was queued is dropped with the connection.
    QCOMPARE(area.socket->bytesToWrite(), qint64(0));
    QVERIFY(area.player_texts.isEmpty() && area.player_rows.isEmpty());
    QCOMPARE(online->console.toPlainText().count(stopped_reading_line), 1);
    QVERIFY(!online->console.toPlainText().contains(closed_line));
    QVERIFY(online->boxes.warnings.isEmpty());

    // The login command connects again.
    area.Login_or_register();
    QVERIFY(online->server.Accept(area));
}

void TestConnection::inactivity_counts_whole_seconds_data()
{
    QTest::addColumn<qint64>("elapsed_ms");
    QTest::addColumn<bool>("passed");
    QTest::newRow("exactly 300 s: stays") << qint64(300000) << false;
    // Milliseconds are cut to whole seconds: 300999 ms count as 300 s, which does not pass a limit
    // of 300.
    QTest::newRow("300.999 s counts as 300: stays") << qint64(300999) << false;
    QTest::newRow("301 s: disconnects") << qint64(301000) << true;
    QTest::newRow("just sent: stays") << qint64(0) << false;
}

void TestConnection::inactivity_counts_whole_seconds()
{
    QFETCH(qint64, elapsed_ms);
    QFETCH(bool, passed);
    QCOMPARE(online->area->inactivity_limit_seconds, 300);
    // Takes the elapsed milliseconds directly, so no clock is involved.
    QCOMPARE(online->area->Inactivity_limit_passed(elapsed_ms), passed);
}

void TestConnection::inactivity_tick_data()
{
    // The last message went out a moment ago (0 whole seconds): a limit of 0 is
    // reached but not passed, as 300 s with the limit of 300; -1 is passed, as 301 s.
    QTest::addColumn<bool>("connect");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("played_and_cleared");
    QTest::addColumn<bool>("disconnects");
    QTest::newRow("limit reached: stays connected") << true << 0 << false << false;
    QTest::newRow("limit passed: disconnects") << true << -1 << false << true;
    QTest::newRow("after a game and a cleared document: still disconnects")
        << true << -1 << true << true;
    QTest::newRow("not connected: the tick does nothing") << false << -1 << false << false;
}

void TestConnection::inactivity_tick()
{
    QFETCH(bool, connect);
    QFETCH(int, limit);
    QFETCH(bool, played_and_cleared);
    QFETCH(bool, disconnects);
    RenderArea& area = *online->area;
    // Without a connection, the tick must do nothing.
    if (connect)
        QVERIFY(online->Connect_and_keep());
    else
        area.socket->abort();
    if (played_and_cleared) {
        // A two-player hex game, played and then cleared. Clearing the document must not stop the
        // disconnect timer.
        QVERIFY(game_fixture::Start_game(area, 2, SHAPE_HEX, 200, 3));
        area.Player_pass();
        area.Player_pass();
        area.Delete_document();
        QVERIFY(area.disconnect_timer && area.disconnect_timer->isActive());
    }
    // The tick comes every 20 s, which is why the slot is called directly below instead of waited
    // for.
    QCOMPARE(area.disconnect_timer->interval(), 20000);

    area.inactivity_limit_seconds = limit;
    // Restarted so that about 0 whole seconds have passed: a limit of 0 is reached but not passed,
    // and -1 is passed.
    area.last_sent_time.restart();
    game_fixture::Invoke(area, "Timer_disconnect");

    QCOMPARE(online->console.toPlainText().contains(inactivity_line), disconnects);
    QCOMPARE(area.connected, connect && !disconnects);
    if (disconnects)
        QVERIFY(online->server.collector.Wait_for_close());
}

void TestConnection::keep_alive_probe_is_answered_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<bool>("answered");
    QTest::newRow("verify_alive:: is answered") << "verify_alive::" << true;
    // The text after :: is not read: the answer is the same.
    QTest::newRow("the probe's text is not read") << "verify_alive::0,x" << true;
    // Without ::, the frame is not taken as a message, and nothing is answered.
    QTest::newRow("a bare verify_alive is no message") << "verify_alive" << false;
}

void TestConnection::keep_alive_probe_is_answered()
{
    QFETCH(QString, probe);
    QFETCH(bool, answered);
    RenderArea& area = *online->area;
    QVERIFY(online->Connect_and_keep());
    area.inactivity_limit_seconds = -1;  // any tick would end an idle connection

    online->server.Send(probe);
    // The round trip proves the probe was handled before the frames are looked at.
    QVERIFY(online->server.Round_trip(online->console, QStringLiteral("marker")));
    // The answer may still be on the wire after the round trip, so the test waits for it.
    if (answered)
        QVERIFY(online->server.collector.Wait_for_frames(1));
    // The answer is the only frame the widget sent since connecting, since its login dialog was
    // rejected.
    QCOMPARE(online->server.collector.Frames(),
             answered ? QStringList{"verify_alive::1"} : QStringList());
    // The answer is a sent message: the inactivity clock starts again with it.
    if (answered) {
        // The answer just went out, so 0 whole seconds have passed: a limit of 0 is reached, not
        // passed.
        area.inactivity_limit_seconds = 0;
        game_fixture::Invoke(area, "Timer_disconnect");
        QVERIFY(area.connected);
    }
}

void TestConnection::server_inactivity_disconnects_without_a_logout()
{
    RenderArea& area = *online->area;
    QVERIFY(online->Connect_and_keep());
    area.logged_in = true;
    area.player_name = QStringLiteral("Ann");
    area.player_texts.insert(7, QStringLiteral("7,42,Ann,1500,yes"));
    area.player_rows.Append(7);
    // A sought game entry, to see that list cleared as well.
    area.sought_game_texts.insert(3, QStringLiteral("300,Hex,0"));

    // What follows the disconnection in the same write is never handled.
    online->server.collector.Send_bytes(
        protocol::Encode_frame(QStringLiteral("killed_inactivity::"))
        + protocol::Encode_frame(QStringLiteral("message::stale")));
    QTRY_VERIFY_WITH_TIMEOUT(!area.connected, 5000);
    QVERIFY(!area.logged_in);
    QVERIFY(online->console.toPlainText().contains(inactivity_line));
    // The server ended the session: no logout line is written and no logout frame is sent.
    QVERIFY(!online->console.toPlainText().contains(QStringLiteral("logged out")));
    QVERIFY(area.player_texts.isEmpty() && area.player_rows.isEmpty());
    QVERIFY(area.sought_game_texts.isEmpty());
    QVERIFY(online->server.collector.Wait_for_close());
    QVERIFY(!online->server.collector.Frames().contains(QStringLiteral("logout::")));

    area.Login_or_register();
    QVERIFY(online->server.Accept(area));
    QVERIFY(online->server.Round_trip(online->console, QStringLiteral("marker")));
    // No box after reconnecting: the stale frame from the old connection was not handled later.
    QVERIFY(online->boxes.information.isEmpty());
}

void TestConnection::forced_logout_mark_does_not_outlive_the_disconnection()
{
    RenderArea& area = *online->area;
    QVERIFY(online->Connect_and_keep());
    area.logged_in = true;
    area.player_name = QStringLiteral("Ann");
    area.game_state = GAME_PLAYING;  // a rated game, as far as logging out is concerned
    // Disconnecting logs out even during a rated game. The logout frame is sent and the forced
    // mark is cleared afterwards.
    area.Disconnect_from_server();
    QVERIFY(!area.disconnecting);
    QVERIFY(!area.logged_in);
    QVERIFY(online->server.collector.Wait_for_close());
    QCOMPARE(online->server.collector.Frames(), QStringList{"logout::"});
    QVERIFY(online->console.toPlainText().contains(QStringLiteral("Player Ann logged out.")));

    // Connected and logged in again, the rated game is protected once more.
    area.game_state = GAME_NONE;
    area.Login_or_register();
    QVERIFY(online->server.Accept(area));
    area.logged_in = true;
    area.game_state = GAME_PLAYING;
    // With the mark cleared, logging out during a rated game is refused again: a box is shown and
    // the login stays.
    area.Logout();
    QVERIFY(area.logged_in);
    QCOMPARE(online->boxes.information,
             QStringList{"Please finish or resign the rated game you are playing."});
    QVERIFY(online->server.Round_trip(online->console, QStringLiteral("marker")));
    // The refusal sent nothing, the logout included.
    QVERIFY(online->server.collector.Frames().isEmpty());
    // Set back, so that the widget's own logout at its end meets no game in play.
    area.game_state = GAME_NONE;
}

void TestConnection::server_close_ends_an_online_game_data()
{
    QTest::addColumn<bool>("logged_in");
    QTest::addColumn<int>("state_after");
    // A logged-in game, begun from the server, ends as finished when the server closes.
    QTest::newRow("an online game ends unscored") << true << int(GAME_FINISHED);
    // Not logged in, the game is local and keeps playing when the connection drops.
    QTest::newRow("an offline game at a connected client goes on") << false << int(GAME_PLAYING);
}

void TestConnection::server_close_ends_an_online_game()
{
    QFETCH(bool, logged_in);
    QFETCH(int, state_after);
    RenderArea& area = *online->area;
    QVERIFY(online->Connect_and_keep());
    QVERIFY(game_fixture::Start_game(area, 2, SHAPE_HEX, 200, 3));
    area.logged_in = logged_in;
    area.online_game = logged_in;  // begun from the server's description
    // An active game entry, to see that list cleared on the close.
    area.active_game_texts.insert(5, QStringLiteral("300,Hex,0,1400,2"));
    area.active_game_rows.Append(5);

    // The server side closes, which the widget must report with the closed line and no box.
    online->server.collector.Peer()->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!area.connected, 5000);
    QVERIFY(!area.logged_in);
    QVERIFY(area.active_game_texts.isEmpty() && area.active_game_rows.isEmpty());
    QCOMPARE(online->console.toPlainText().count(closed_line), 1);
    QCOMPARE(area.game_state, state_after);
    // Unscored: nothing was counted, and no box was shown for the remote close.
    QCOMPARE(area.scores[0] + area.scores[1], 0);
    QVERIFY(online->boxes.warnings.isEmpty());
    // The widget sent nothing on this connection, a logout included.
    QVERIFY(online->server.collector.Frames().isEmpty());

    // Messages now go nowhere, and the login command connects again.
    area.Write_to_server(QStringLiteral("players::"));
    area.game_state = GAME_FINISHED;
    area.Login_or_register();
    QVERIFY(online->server.Accept(area));
}

void TestConnection::orderly_disconnection_is_not_reported_as_a_close()
{
    QVERIFY(online->Connect_and_keep());
    // The widget closes its own connection, which must not be reported as the server closing it.
    online->area->Disconnect_from_server();
    QVERIFY(online->server.collector.Wait_for_close());
    // Lets a late disconnection signal be handled before the console is checked.
    QCoreApplication::processEvents();
    QVERIFY(!online->area->connected);
    QVERIFY(!online->console.toPlainText().contains(closed_line));
    QVERIFY(online->boxes.warnings.isEmpty());
}

void TestConnection::socket_errors_show_their_boxes_data()
{
    QTest::addColumn<QString>("host");  // "closed": a port of ours that no longer listens
    QTest::addColumn<QString>("box");
    QTest::newRow("connection refused")
        << "closed" << "Failed to contact the game server. Please try again later, or play off-line.";
    // An empty host needs no name lookup to fail.
    QTest::newRow("host not found") << "" << "The game server host was not found.";
}

void TestConnection::socket_errors_show_their_boxes()
{
    QFETCH(QString, host);
    QFETCH(QString, box);
    RenderArea& area = *online->area;
    area.socket->abort();
    if (host == QLatin1String("closed")) {
        // Listens only to get a free port, then stops, so a connection to that port is refused.
        QVERIFY(online->server.collector.Listen());
        area.server_port = online->server.collector.Port();
        online->server.collector.Stop_listening();
        host = QStringLiteral("127.0.0.1");
    }
    area.server_host = host;
    area.Connect_to_server();
    // Waits for the box, since the error arrives from the event loop after the attempt.
    QTRY_COMPARE_WITH_TIMEOUT(online->boxes.warnings, QStringList{box}, 5000);
    QVERIFY(!area.connected);

    // Any other error names the socket's own text.
    online->boxes.warnings.clear();
    // Calls the error slot directly with an error no real attempt here would give.
    QVERIFY(QMetaObject::invokeMethod(&area, "Display_client_server_error", Qt::DirectConnection,
                                      Q_ARG(QAbstractSocket::SocketError,
                                            QAbstractSocket::SocketAccessError)));
    // The box quotes the socket's error text as it stands when the slot runs.
    QCOMPARE(online->boxes.warnings,
             QStringList{QStringLiteral("The following error occurred: %1.")
                             .arg(area.socket->errorString())});
    online->boxes.warnings.clear();
    QVERIFY(QMetaObject::invokeMethod(&area, "Display_client_server_error", Qt::DirectConnection,
                                      Q_ARG(QAbstractSocket::SocketError,
                                            QAbstractSocket::RemoteHostClosedError)));
    // A remote close shows no box. The tests above expect only the console line for it.
    QVERIFY(online->boxes.warnings.isEmpty());
}

namespace {

// At file scope because a message handler is a plain function pointer and cannot capture a list.
QStringList logged_messages;

void Collect_message(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged_messages.append(text);
}

}  // namespace

void TestConnection::password_never_reaches_a_log()
{
    const QString secret = QStringLiteral("pw-Secret-42");
    // Debug mode is on, so any tracing of the traffic the widget does takes place during the test.
    online->area->debug_mode = true;
    // The only dialog answer fills the e-mail and the password, then accepts. The player name
    // stays empty.
    online->boxes.answers << [secret](LoginRegisterDialog* login) {
        login->email_edit->setText(QStringLiteral("ann@example.org"));
        login->password_edit->setText(secret);
        return int(QDialog::Accepted);
    };
    logged_messages.clear();
    // Capture and handler are in place before connecting, so the login frame's whole path is
    // covered.
    StderrCapture capture;
    const QtMessageHandler previous = qInstallMessageHandler(Collect_message);

    // Results are kept in variables and not checked at once, so that the handler and the capture
    // are always undone before a failing check returns.
    const bool connected = online->Connect_and_keep();
    bool logged_in = connected && online->server.collector.Wait_for_frames(1);
    if (logged_in) {
        // The server accepts the login. The widget then sends further frames, so four in all are
        // awaited.
        online->server.Send(QStringLiteral("login_response::1,42,Ann,1500"));
        logged_in = online->server.collector.Wait_for_frames(4);
    }
    online->area->Disconnect_from_server();
    qInstallMessageHandler(previous);
    const QByteArray printed = capture.Stop();

    QVERIFY(connected);
    QVERIFY(logged_in);
    // The first frame carries the password, so the secret did pass through the widget: its absence
    // from the logs below is meaningful.
    QCOMPARE(online->server.collector.Frames().first(), "login::1,ann@example.org," + secret);
    QVERIFY(online->console.toPlainText().contains(QStringLiteral("Player Ann is logged in.")));
    QVERIFY(!online->console.toPlainText().contains(secret));
    QVERIFY(!logged_messages.join(QLatin1Char('\n')).contains(secret));
    // Standard error is checked as bytes, in UTF-8, as the capture read it.
    QVERIFY(!printed.contains(secret.toUtf8()));
}

// Moves are small frames: each leaves at once, not after the acknowledgement of the
// one before.
void TestConnection::low_delay_once_connected()
{
    QVERIFY(online->Connect_and_keep());
    // The option is read back from the connected socket. A value of 1 means small writes are not
    // held back for coalescing.
    QCOMPARE(online->area->socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

QUORBEL_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
