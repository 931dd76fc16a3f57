// The replay of a finished online game as a silent observer sees it: the game's
// description, then every move in order, handled by the client's own dispatcher,
// and the score of every seat at the end.
// Assumption: the board widget was built without its connection steps and holds
// the boards file the server used, so board numbers name the same boards.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class RenderArea;

struct Replay_verdict {
    QList<int> scores;  // one per seat, in seat order; empty when the replay failed or the game goes on
    QString failure;    // why the replay failed; empty when it succeeded
    int ended_after = 0;  // the moves up to the one that ended the game; 0 when none did
};

// What the moves are: those of a game the server has ended, or those so far of a
// game it still holds in play (whose players' clients may have ended it).
enum class Replay_goal { finished_game, moves_so_far };

// `lines`: the "game_begin_observe" message, then one "player_move" message each.
// Every move is handled as an observing client handles it (applied, ignored, or
// ending the seat's turn); the replay fails only on input no client could use: no
// description of a game of this boards file first, a line that is no move, or, for
// a finished game, moves that leave the game unfinished.
Replay_verdict Replay_observed_game(RenderArea& area, const QStringList& lines,
                                    Replay_goal goal = Replay_goal::finished_game);

// The replay of one game on a board widget of its own, built for it without a
// connection or sound and loaded with `boards_file`, so that no game's verdict
// depends on the games judged before it.
Replay_verdict Judge_observed_game(const QString& boards_file, const QStringList& lines,
                                   Replay_goal goal = Replay_goal::finished_game);

// Why `boards_file` cannot be read; empty when it can.
QString Boards_file_problem(const QString& boards_file);
