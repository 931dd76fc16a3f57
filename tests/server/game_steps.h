// Test steps shared by the server tests: seeking, joining and starting games with
// Protocol_client players, each step checked on the way.
// Assumption: the server reads the project's boards.txt, whose first board is a
// hexagon board (index 0, shape word "Hex").
#pragma once

#include <QList>
#include <QString>

#include "protocol_client.h"

// The id of the game `creator` seeks with these arguments, 0 when none was listed.
inline int Seek(Protocol_client& creator, const QString& arguments = QStringLiteral("60,Hex,0,,2"))
{
    creator.Send(QStringLiteral("seek_game::") + arguments);
    const QString added = creator.Take(QStringLiteral("sought_game_add"));
    return added.isEmpty() ? 0 : added.section(QLatin1Char('='), 0, 0).toInt();
}

// Seeks a game of players.size() seats with players[0] and seats the others in
// order; every player has received its "game_begin" (taken from its queue, and
// returned in `descriptions` when given). Returns the game id, 0 on failure.
inline int Start_game(const QList<Protocol_client*>& players, QStringList* descriptions = nullptr,
                      int time_limit = 600)
{
    const int id = Seek(*players[0], QStringLiteral("%1,Hex,0,,%2").arg(time_limit).arg(players.size()));
    if (id == 0)
        return 0;
    for (int seat = 1; seat < players.size(); ++seat) {
        players[seat]->Send(QStringLiteral("accept_game::%1,%2").arg(id).arg(seat));
        if (!players[seat]->Next(QStringLiteral("accept_game_response")))
            return 0;
    }
    for (Protocol_client* player : players) {
        QString description;
        if (!player->Next(QStringLiteral("game_begin"), &description))
            return 0;
        if (descriptions)
            *descriptions << description;
    }
    return id;
}

// The summary line of the statistics of an account that Register_and_login made
// (protocol_client.h), asked on a fresh connection.
inline QString Stats_summary(quint16 port, const QString& name)
{
    Protocol_client asking;
    if (!asking.Connect(port))
        return QString();
    const QStringList login = asking.Login(name + QStringLiteral("@example.org"), QStringLiteral("pw-") + name);
    asking.Send(QStringLiteral("player_stats::%1,0").arg(login.value(1)));
    return asking.Take(QStringLiteral("player_stats")).section(QStringLiteral("<>"), -1);
}
