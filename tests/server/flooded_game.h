// Test steps for floods: a game between a player on a slow line and its opponent,
// watched by accounts that then flood the server with requests, each one's flood
// written at once as a flooding client sends it.
// Assumption: "%1" in a request stands for the game's id; a flood is handled once
// the answer to the "players::" request sent after it has come.
#pragma once

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <vector>

#include "game_steps.h"
#include "protocol_client.h"

namespace flood_requests {

// A chat line of 1,000 characters to the game's players and observers.
inline QString Long_chat_line()
{
    return QStringLiteral("chat_to_all::%1,") + QString(1000, QLatin1Char('z'));
}

inline QString Seek() { return QStringLiteral("seek_game::60,Hex,0,,2"); }

// One of every request that makes the server send to others. Chat comes first: a
// seek seats its sender, which ends its watching.
inline QStringList Every_kind()
{
    return {Long_chat_line(), QStringLiteral("active_game_observe::%1"), QStringLiteral("player_stats::1,0"),
            Seek()};
}

}  // namespace flood_requests

class Flooded_game {
public:
    Protocol_client slow, opponent;
    std::vector<std::unique_ptr<Protocol_client>> flooders;
    int id = 0;

    // Logs everyone in, starts the game (the slow player in seat 0), lets the
    // flooders watch it (so their chat reaches its players), and from then on has
    // the slow player read no faster than `bytes_per_second`.
    bool Open(quint16 port, int flooder_count, qint64 bytes_per_second)
    {
        if (!slow.Register_and_login(QStringLiteral("slow"), port)
            || !opponent.Register_and_login(QStringLiteral("opponent"), port))
            return false;
        for (int i = 0; i < flooder_count; ++i) {
            flooders.push_back(std::make_unique<Protocol_client>());
            if (!flooders.back()->Register_and_login(QStringLiteral("flooder%1").arg(i), port))
                return false;
        }
        id = Start_game({&slow, &opponent});
        if (id == 0)
            return false;
        for (auto& flooder : flooders) {
            flooder->Send(QStringLiteral("active_game_observe::%1").arg(id));
            if (!flooder->Next(QStringLiteral("game_begin_observe")))
                return false;
        }
        if (!slow.Sync())
            return false;
        slow.Throttle_reading(bytes_per_second);
        return true;
    }

    // Every flooder sends `count` of each request in turn; true once every flooder
    // that is still connected has had its flood handled (within `timeout_ms` each).
    bool Flood(const QStringList& requests, int count, int timeout_ms)
    {
        for (const QString& request : requests) {
            const QByteArray frame =
                protocol::Encode_frame(request.contains(QLatin1String("%1")) ? request.arg(id) : request);
            for (auto& flooder : flooders)
                flooder->Send_bytes(frame.repeated(count));
        }
        for (auto& flooder : flooders) {
            flooder->Send(QStringLiteral("players::"));
            QElapsedTimer waited;
            waited.start();
            while (!flooder->Has_begun(QLatin1String("players::"))
                   && flooder->Socket().state() == QAbstractSocket::ConnectedState) {
                const qint64 left = timeout_ms - waited.elapsed();
                if (left <= 0)
                    return false;
                QSignalSpy arrived(&flooder->Socket(), &QTcpSocket::readyRead);
                arrived.wait(int(qMin<qint64>(left, 1000)));
            }
            flooder->Clear();
        }
        return true;
    }

    // The game goes on: the slow player's move reaches the opponent, and the
    // opponent's reaches the slow player through everything queued before it
    // (within `timeout_ms`).
    bool Plays_on(int timeout_ms)
    {
        slow.Send(QStringLiteral("player_move::%1=pass,0,").arg(id));
        if (!opponent.Next(QStringLiteral("player_move"), nullptr, timeout_ms))
            return false;
        opponent.Send(QStringLiteral("player_move::%1=pass,1,").arg(id));
        QString move;
        return slow.Next(QStringLiteral("player_move"), &move, timeout_ms)
            && move == QStringLiteral("%1=pass,1,").arg(id);
    }
};
