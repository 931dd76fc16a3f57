// The replay goes through RenderArea::Handle_server_message, the path every
// observing client takes, so the scores are by construction the ones each honest
// client reached. Only the checks around it are the referee's own.
#include "observed_replay.h"

#include <QCoreApplication>

#include "frontend/renderarea.h"
#include "protocol/message.h"
#include "protocol/message_words.h"
#include "protocol/number.h"

namespace {

Replay_verdict Failure(const QString& why)
{
    return Replay_verdict{{}, why};
}

// `problem` receives what the widget would have shown in a box: no window shows one.
void Load_boards_file(RenderArea& area, const QString& boards_file, QString* problem)
{
    area.report_warning = [problem](QWidget*, const QString&, const QString& text) { *problem = text; };
    area.boards_file_name = boards_file;
    area.Load_boards();
}

}  // namespace

Replay_verdict Replay_observed_game(RenderArea& area, const QStringList& lines, Replay_goal goal)
{
    if (lines.isEmpty() || !lines[0].startsWith(protocol::Message_text(protocol::Word::game_begin_observe)))
        return Failure(QStringLiteral("the first line is no game description"));
    // Asked to watch first, as any observer is: a client shows no game it did not
    // ask for. The description's first field is the game id.
    const QString description = protocol::Split_message(lines[0]).arguments;
    area.Active_game_selected(protocol::Number(protocol::First_field(description)));
    area.Handle_server_message(lines[0]);
    if (area.game_state != GAME_OBSERVING)
        return Failure(QStringLiteral("the description names no game of this boards file: ") + lines[0]);

    Replay_verdict verdict;
    for (int i = 1; i < lines.size(); ++i) {
        if (!lines[i].startsWith(protocol::Message_text(protocol::Word::player_move)))
            return Failure(QStringLiteral("line %1 is no move: %2").arg(i + 1).arg(lines[i]));
        // Whatever the client makes of it, a move it ignores included: the verdict
        // follows the moves as every observer saw them.
        area.Handle_server_message(lines[i]);
        if (verdict.ended_after == 0 && area.game_state == GAME_FINISHED)
            verdict.ended_after = i;
    }
    if (area.game_state != GAME_FINISHED)
        return goal == Replay_goal::moves_so_far ? verdict : Failure(QStringLiteral("the moves do not end the game"));

    for (int seat = 0; seat < area.player_count; ++seat)
        verdict.scores << area.scores[seat];
    return verdict;
}

Replay_verdict Judge_observed_game(const QString& boards_file, const QStringList& lines, Replay_goal goal)
{
    Replay_verdict verdict;
    {
        RenderArea area(nullptr, RenderArea::Connection_steps::skip);
        QString boards_problem;
        Load_boards_file(area, boards_file, &boards_problem);
        // A name the server never gives a player: the observer holds no seat.
        area.player_name.clear();
        verdict = boards_problem.isEmpty() ? Replay_observed_game(area, lines, goal)
                                           : Failure(boards_problem.simplified());
    }
    // No event loop runs here: what the replay left for later goes now, so that a
    // worker's memory stays that of one game.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return verdict;
}

QString Boards_file_problem(const QString& boards_file)
{
    RenderArea area(nullptr, RenderArea::Connection_steps::skip);
    QString problem;
    Load_boards_file(area, boards_file, &problem);
    return problem.simplified();
}
