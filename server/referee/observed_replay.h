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
    QList<int> scores;  // one per seat, in seat order; empty when the replay failed
    QString failure;    // why the replay failed; empty when it succeeded
};

// `lines`: the "game_begin_observe" message, then one "player_move" message each.
// Every move is handled as an observing client handles it (applied, ignored, or
// ending the seat's turn); the replay fails only on input no client could use: no
// description of a game of this boards file first, a line that is no move, or
// moves that leave the game unfinished.
Replay_verdict Replay_observed_game(RenderArea& area, const QStringList& lines);

// The replay of one game on a board widget of its own, built for it without a
// connection or sound and loaded with `boards_file`, so that no game's verdict
// depends on the games judged before it.
Replay_verdict Judge_observed_game(const QString& boards_file, const QStringList& lines);

// Why `boards_file` cannot be read; empty when it can.
QString Boards_file_problem(const QString& boards_file);
