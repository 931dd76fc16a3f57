// The replay goes through RenderArea::Handle_server_message, the path every
// observing client takes, so the scores are by construction the ones each honest
// client reached. Only the checks around it are the referee's own.
#include "observed_replay.h"

#include "frontend/renderarea.h"

namespace {

// What a move the client takes changes: a recorded move, the end of the game, or,
// for an unplayable piece move, the seat to move or that seat's pass mark. The one
// such move that changes none of them (the only seat still in play, not passed,
// sends a piece that cannot go down) comes from no honest client, and counts as a
// move the client ignores.
QList<int> Turn_state(const RenderArea& area)
{
    QList<int> state{int(area.moves.size()), area.player_to_move, area.game_state};
    for (int seat = 0; seat < 3; ++seat)
        state << area.passed[seat] << area.passed_all[seat] << area.resigned[seat];
    return state;
}

Replay_verdict Failure(const QString& why)
{
    return Replay_verdict{{}, why};
}

}  // namespace

Replay_verdict Replay_observed_game(RenderArea& area, const QStringList& lines)
{
    if (lines.isEmpty() || !lines[0].startsWith(QLatin1String("game_begin_observe::")))
        return Failure(QStringLiteral("the first line is no game description"));
    area.Handle_server_message(lines[0]);
    if (area.game_state != GAME_OBSERVING)
        return Failure(QStringLiteral("the description names no game of this boards file: ") + lines[0]);

    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!line.startsWith(QLatin1String("player_move::")))
            return Failure(QStringLiteral("line %1 is no move: %2").arg(i + 1).arg(line));
        if (area.game_state != GAME_OBSERVING)
            return Failure(QStringLiteral("line %1 comes after the end of the game: %2").arg(i + 1).arg(line));
        const QList<int> before = Turn_state(area);
        area.Handle_server_message(line);
        if (Turn_state(area) == before)
            return Failure(QStringLiteral("line %1 is a move the client ignores: %2").arg(i + 1).arg(line));
    }
    if (area.game_state != GAME_FINISHED)
        return Failure(QStringLiteral("the moves do not end the game"));

    Replay_verdict verdict;
    for (int seat = 0; seat < area.player_count; ++seat)
        verdict.scores << area.scores[seat];
    return verdict;
}
