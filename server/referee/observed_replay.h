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
// The game must begin, every move must be one the client takes, and the last move
// must end the game, or the replay fails.
Replay_verdict Replay_observed_game(RenderArea& area, const QStringList& lines);
