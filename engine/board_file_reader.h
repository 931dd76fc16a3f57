// Reading board blocks into board definitions: the blocks of the boards file and the
// one that opens a saved game. It is a library of its own (quorbel_board_file, Qt
// Core only), linked by the client's library and by the game server's, because the
// server checks every seek against the boards file: reading it through the very code
// every client reads it with, a board index names the same block on both sides, and
// the server still links no widget.
//
// Assumption to keep in mind: the reader trusts the layout of a block. It looks at
// neither the marker nor the separators, a number that cannot be read is 0, and the
// file being outside input, reading always ends: every loop consumes at least one
// character per round or stops at the end of the text.
#pragma once

#include <QList>

#include "engine/board_definition.h"

class QTextStream;

// How a block ended: whole, or cut short by the end of the text before the "END"
// of its name or after it (in its parameters or its four id lists).
enum class Board_block_read { whole, cut_short_in_name, cut_short_after_name };

// Reads one block from the stream's position into the definition; the name is set
// anew, the four id lists are appended to. Every word of the name is appended after
// one blank, so a name read back starts with a blank and runs of whitespace inside
// it become one blank. A number the stream cannot read leaves its status set.
Board_block_read Read_board_block(QTextStream* stream, BoardPiecesSpec* definition);

struct Board_block {
    BoardPiecesSpec definition;
    Board_block_read read = Board_block_read::whole;
};

// Every block up to the end of the stream, in file order, each from a fresh
// definition. Whitespace after the last block is no block; a block cut short can
// only be the last, and it is listed as far as it was read: the caller decides
// whether to keep it.
QList<Board_block> Read_board_blocks(QTextStream* stream);
