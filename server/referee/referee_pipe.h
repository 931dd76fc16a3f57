// The lines the server and its referee workers exchange through the worker's
// standard input and output (server/referee_runner.cpp writes and reads them,
// server/referee/main.cpp reads and writes them), written once for both ends.
// Assumption: each is a whole line; the newline is the writer's to add.
#pragma once

namespace referee_pipe {

// What closes a game the server sends: a finished game, or the moves so far of a
// game still in play.
constexpr char end_of_game[] = "end_of_game";
constexpr char end_of_moves_so_far[] = "end_of_moves_so_far";
// The answers: for the moves so far, the game goes on or ended after move N;
// a failure line "failed: <why>" for a game the referee cannot use; then the
// line that closes every answer.
constexpr char in_play[] = "in_play";
constexpr char ended_after_prefix[] = "ended_after ";
constexpr char failed_prefix[] = "failed: ";
constexpr char end_of_verdict[] = "end_of_verdict";

}  // namespace referee_pipe
