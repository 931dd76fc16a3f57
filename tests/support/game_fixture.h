// Shared by the tests of every area and by the benchmarks: a board widget that is
// built but never shown, with a grown board whose zoom-in has run to its end; a
// seeded player that picks a random legal move for the seat to move; and a loopback
// stand-in for the game server that collects every frame the widget writes.
#pragma once

#include <QtTest>

#include <QByteArray>
#include <QStringList>
#include <QDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

#include "engine/player_move.h"
#include "frontend/renderarea.h"
#include "protocol/frame.h"

namespace game_fixture {

// Warnings are collected instead of shown.
inline void Catch_reports(RenderArea& area, QStringList* texts)
{
    area.report_warning = [texts](QWidget*, const QString&, const QString& text) {
        texts->append(text);
    };
}

// Every board widget starts to connect when it is built, and the outcome arrives
// through the event loop: a refused connection opens a modal box, a server that
// answers brings the login dialog. A test that runs the event loop and is not about
// the connection cancels the attempt and answers those boxes itself, so that
// nothing waits for a user and nothing depends on what listens on the machine.
inline void Stay_offline(RenderArea& area)
{
    area.socket->abort();
    area.connected = false;
    area.report_information = [](QWidget*, const QString&, const QString&) {};
    area.report_modal_warning = [](QWidget*, const QString&, const QString&) {};
    area.run_login_dialog = [](QDialog*) { return int(QDialog::Rejected); };
}

inline void Finish_zoom_in(RenderArea& area)
{
    for (int tick = 0; tick < 100 && area.board_appearance_running; ++tick)
        QMetaObject::invokeMethod(&area, "Timer_animating_board_appearance", Qt::DirectConnection);
}

// Grows the working board with the given limits and starts a game of `players`.
inline bool Start_game(RenderArea& area, int players, int shape = SHAPE_HEX,
                       int tiles_count = 1000, int tiling_size = 8)
{
    area.widget_rect = QRect(0, 0, 1000, 700);
    area.board_rect = QRect(0, 0, 700, 700);
    area.player_count = players;
    area.current_board->shape = shape;
    area.current_board->tiles_count = tiles_count;
    area.current_board->tiling_size = tiling_size;
    if (!area.Generate_tiling_and_player_pieces(false))
        return false;
    Finish_zoom_in(area);
    return area.game_state == GAME_PLAYING;
}

inline void Invoke(RenderArea& area, const char* slot)
{
    QVERIFY2(QMetaObject::invokeMethod(&area, slot, Qt::DirectConnection), slot);
}

// A piece move of the seat to move that the placement rules allow, chosen at
// random, or null when the seat has none.
inline PlayerMove* Random_legal_piece_move(RenderArea& area, QRandomGenerator& random)
{
    const int seat = area.player_to_move;
    QList<TilingSequence*> candidates;
    for (TilingSequence* piece : std::as_const(area.player_pieces[seat]))
        if (!piece->placed_on)
            candidates.append(piece);
    QList<Tile*> free_tiles;
    for (Tile* tile : std::as_const(area.tiles))
        if (tile->state == TILE_FREE)
            free_tiles.append(tile);
    std::shuffle(candidates.begin(), candidates.end(), random);
    std::shuffle(free_tiles.begin(), free_tiles.end(), random);

    PlayerMove* found = nullptr;
    for (TilingSequence* piece : std::as_const(candidates)) {
        const int anchor = int(random.bounded(quint32(piece->sequences[0].size() + 1)));
        const int first_rotation = int(random.bounded(quint32(piece->sides)));
        for (int turn = 0; turn < piece->sides && !found; ++turn) {
            const int rotation = (first_rotation + turn) % piece->sides;
            for (Tile* tile : std::as_const(free_tiles)) {
                area.dragged_piece = piece;
                area.hover_tile = tile;
                piece->anchor_index = anchor;
                piece->rotation = rotation;
                if (area.Dragged_piece_can_be_played()) {
                    found = new PlayerMove{seat,     piece->id, anchor, rotation,
                                           tile->id, false,     false,  false};
                    break;
                }
            }
        }
        // A piece that was only tried goes back as it lay in the tray.
        piece->anchor_index = 0;
        piece->rotation = 0;
        if (found)
            break;
    }
    area.dragged_piece = nullptr;
    area.hover_tile = nullptr;
    return found;
}

// The seeded player's move for the seat to move: a legal piece move when the seat
// has one (one time in `pass_one_in` a pass instead; 0 never), a pass otherwise.
inline PlayerMove* Random_move(RenderArea& area, QRandomGenerator& random, quint32 pass_one_in = 20)
{
    const bool pass = pass_one_in > 0 && random.bounded(pass_one_in) == 0;
    PlayerMove* move = pass ? nullptr : Random_legal_piece_move(area, random);
    return move ? move : New_move_without_piece(area.player_to_move, MOVE_PASS);
}

// Plays up to `count` moves of the seeded player (never a pass) and returns them as
// move texts without their game id ("piece,tile,rotation,board_tile,..."), for
// games sent to a referee or a server.
inline QStringList Random_opening(RenderArea& area, quint32 seed, int count)
{
    QRandomGenerator random(seed);
    QStringList opening;
    for (int i = 0; i < count && area.game_state == GAME_PLAYING; ++i) {
        PlayerMove* move = Random_move(area, random, 0);
        opening << area.Get_player_move_as_string(move).section(QLatin1Char('='), 1);
        area.Game_make_next_move(move, true, false);
    }
    return opening;
}

// Plays the game to its end with Random_move. False when it did not end within the
// bound.
inline bool Play_random_game(RenderArea& area, quint32 seed, quint32 pass_one_in = 20,
                             int max_moves = 5000)
{
    QRandomGenerator random(seed);
    for (int i = 0; i < max_moves && area.game_state == GAME_PLAYING; ++i)
        area.Game_make_next_move(Random_move(area, random, pass_one_in), true, true);
    return area.game_state == GAME_FINISHED;
}

// The position as a list of numbers: every tile's state and covering piece, every
// piece's board tile.
inline QList<int> Position(const RenderArea& area)
{
    QList<int> position;
    for (const Tile* tile : std::as_const(area.tiles))
        position << tile->state << (tile->piece ? tile->piece->id : -1);
    for (const TilingSequence* piece : std::as_const(area.pieces))
        position << (piece->placed_on ? piece->placed_on->id : -1);
    return position;
}

// Everything two clients of one game must agree on after a move: the position, each
// piece's protection, the seat to move, every seat's pass and resignation marks,
// whether the game has ended, and the scores. A capture slide still running is
// finished first, as the next move would finish it, since its timing is local.
inline QList<int> Digest(RenderArea& area)
{
    area.Complete_capture_animation();
    QList<int> digest = Position(area);
    for (const TilingSequence* piece : std::as_const(area.pieces))
        digest << (piece->recapture_protected ? 1 : 0);
    digest << area.player_to_move << (area.game_state == GAME_FINISHED ? 1 : 0);
    for (int seat = 0; seat < 3; ++seat)
        digest << area.passed[seat] << area.passed_all[seat] << area.resigned[seat]
               << area.scores[seat];
    return digest;
}

// A stand-in for the game server on loopback: the widget's socket is connected to
// it, and every frame the widget writes is read back as its message text. Waits are
// bounded (5 s), so a fault shows as a failed check, never as a hang.
class FrameCollector {
public:
    bool Connect(RenderArea& area)
    {
        if (!Listen())
            return false;
        delete area.socket;
        area.socket = new QTcpSocket;
        area.socket->connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!area.socket->waitForConnected(wait_ms) || !server.waitForNewConnection(wait_ms))
            return false;
        peer = server.nextPendingConnection();
        area.connected = true;
        return peer != nullptr;
    }

    // Points the widget's own socket at this server, as a reconnection would: the
    // socket keeps its parent and its signal connections, so whatever the widget
    // does when a connection is made runs as it would for the real server.
    bool Attach(RenderArea& area)
    {
        if (!Aim(area))
            return false;
        area.socket->connectToHost(area.server_host, quint16(area.server_port));
        if (!area.socket->waitForConnected(wait_ms) || !Accept())
            return false;
        area.connected = true;
        return true;
    }

    // Listens on a port of its own, once; later calls keep that port.
    bool Listen() { return server.isListening() || server.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return server.serverPort(); }
    // A port that no longer listens: a connection to it is refused.
    void Stop_listening() { server.close(); }

    // Listens (once) and names this server as the widget's server; the widget's
    // socket is left unconnected.
    bool Aim(RenderArea& area)
    {
        if (!Listen())
            return false;
        if (!area.socket)
            area.socket = new QTcpSocket(&area);
        area.socket->abort();
        area.connected = false;
        area.server_host = QStringLiteral("127.0.0.1");
        area.server_port = server.serverPort();
        return true;
    }

    // Takes the connection a client made to this server. The frames start afresh
    // with it: a new stream begins at a frame boundary of its own.
    bool Accept()
    {
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, wait_ms))
            return false;
        peer = server.nextPendingConnection();
        pending_length = 0;
        frames.clear();
        return peer != nullptr;
    }

    // Sends one message to the connected client as the game server frames it.
    void Send(const QString& message) { Send_bytes(protocol::Encode_frame(message)); }
    // Sends bytes as they stand, whole frames or not.
    void Send_bytes(const QByteArray& bytes)
    {
        if (!peer)
            return;
        peer->write(bytes);
        peer->flush();
    }

    // Every complete frame received on the current connection so far.
    QStringList Frames()
    {
        if (!peer)
            return frames;
        QString message;
        while (protocol::Read_frame(peer, &pending_length, &message)
               == protocol::Frame_result::Complete)
            frames.append(message);
        return frames;
    }
    bool Wait_for_frames(int count)
    {
        return QTest::qWaitFor([this, count] { return Frames().size() >= count; }, wait_ms);
    }

    // The client's side closed the connection.
    bool Wait_for_close()
    {
        return QTest::qWaitFor(
            [this] { return !peer || peer->state() == QAbstractSocket::UnconnectedState; },
            wait_ms);
    }

    // This server's end of the current connection (a child of the server), or null.
    QTcpSocket* Peer() const { return peer; }

private:
    static constexpr int wait_ms = 5000;
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    qint64 pending_length = 0;
    QStringList frames;
};

}  // namespace game_fixture
