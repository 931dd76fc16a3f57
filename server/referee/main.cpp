// quorbel-referee BOARDS_FILE: a long-lived worker of the server. It reads finished
// games from standard input, one after another, each as an observer receives it
// (the "game_begin_observe" message, then one "player_move" message per line) and
// closed by a line of its own, "end_of_game". For each it prints one line per seat,
// "seat score", or one line "failed: <why>" for a game it cannot use at all, then
// the line "end_of_verdict", and reads the next. The moves so far of a game the
// server still holds in play are closed by "end_of_moves_so_far" instead; for them
// it prints "ended_after N" when the N-th move ended the game on every client,
// "in_play" when the game goes on (or "failed: <why>"), then "end_of_verdict". It ends at the end of its input
// (status 0), or at once with a line on standard error when the boards file cannot
// be read (status 1; 2 for a wrong command line).
// Assumption: the server feeds it one game at a time and waits for the answer, so a
// replay that crashes or hangs costs the server nothing but that game's verdict.
#include <QApplication>

#include <cstdio>
#include <iostream>
#include <string>

#include "observed_replay.h"
#include "referee_pipe.h"

namespace {

// Far above the text of the longest game the server lets a game record.
constexpr qint64 max_game_bytes = 16 * 1024 * 1024;

const std::string end_of_game = referee_pipe::end_of_game;
const std::string end_of_moves_so_far = referee_pipe::end_of_moves_so_far;

}  // namespace

int main(int argc, char* argv[])
{
    // Headless whatever the environment says: the referee shows nothing, and the
    // offscreen platform must not reach for a display to offer GL on.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        fprintf(stderr, "usage: quorbel-referee BOARDS_FILE < games\n");
        return 2;
    }
    const QString boards_problem = Boards_file_problem(arguments[1]);
    if (!boards_problem.isEmpty()) {
        fprintf(stderr, "quorbel-referee: %s\n", qUtf8Printable(boards_problem));
        return 1;
    }

    std::ios::sync_with_stdio(false);
    QStringList game;
    qint64 game_bytes = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        const bool so_far = line == end_of_moves_so_far;
        if (line != end_of_game && !so_far) {
            game_bytes += qint64(line.size()) + 1;
            if (game_bytes <= max_game_bytes)
                game << QString::fromStdString(line);
            continue;
        }
        const Replay_verdict verdict =
            game_bytes > max_game_bytes
                ? Replay_verdict{{}, QStringLiteral("the game is longer than %1 bytes").arg(max_game_bytes)}
                : Judge_observed_game(arguments[1], game,
                                      so_far ? Replay_goal::moves_so_far : Replay_goal::finished_game);
        game.clear();
        game_bytes = 0;
        if (!verdict.failure.isEmpty()) {
            fprintf(stderr, "quorbel-referee: %s\n", qUtf8Printable(verdict.failure));
            // One line: the reason must not read as further answers.
            printf("%s%s\n", referee_pipe::failed_prefix, qUtf8Printable(verdict.failure.simplified()));
        } else if (so_far) {
            if (verdict.ended_after > 0)
                printf("%s%d\n", referee_pipe::ended_after_prefix, verdict.ended_after);
            else
                printf("%s\n", referee_pipe::in_play);
        } else {
            for (int seat = 0; seat < verdict.scores.size(); ++seat)
                printf("%d %d\n", seat, verdict.scores[seat]);
        }
        printf("%s\n", referee_pipe::end_of_verdict);
        fflush(stdout);
    }
    return 0;
}
