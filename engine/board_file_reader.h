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
// character per round or stops at the end of the text. The id lists are the one
// thing it does check, since every seat's share of pieces is counted from them: an
// id that no board has, or one listed before, is left out, and a list longer than
// the largest board has tiles stops the reading there, so that neither the memory
// nor the time a list takes grows with the file.
#pragma once

#include <QList>
#include <QString>

#include "engine/board_definition.h"

class QTextStream;

// Tile ids at or above this name no tile of any board the growth can make: its tile
// limit plus the most tiles one round of growth adds after the limit was tested.
constexpr int max_board_tile_ids = 5000 + 5;

// How a block ended: whole, cut short by the end of the text before the "END" of its
// name or after it (in its parameters or its four id lists), or stopped at an id
// list longer than any board has tiles.
enum class Board_block_read { whole, cut_short_in_name, cut_short_after_name, faulty_list };

// What is wrong with an id list, as a fault of the file it came from.
enum class Board_list_fault_kind {
    none,
    off_every_board,  // an id at or above max_board_tile_ids: left out, reading goes on
    repeated,         // an id listed before: left out, reading goes on
    too_long,         // more than max_board_tile_ids values: stops the block
};

// The fault of a block's lists for the reader's caller to report: the one that
// stopped the block, or else the first id left out.
struct Board_list_fault {
    Board_list_fault_kind kind = Board_list_fault_kind::none;
    QString list;  // the list's name: "omitted", "removed", "restored" or "neutral"
    int id = 0;    // the id at fault; for too_long, the last id read
    int line = 0;  // from 1 at the start of the text; 0 when the stream reads no string
};

// Reads one block from the stream's position into the definition; the name is set
// anew, the four id lists are appended to. Every word of the name is appended after
// one blank, so a name read back starts with a blank and runs of whitespace inside
// it become one blank. A number the stream cannot read leaves its status set. A
// faulty list stops the reading right after the value at fault.
Board_block_read Read_board_block(QTextStream* stream, BoardPiecesSpec* definition,
                                  Board_list_fault* fault = nullptr);

struct Board_block {
    BoardPiecesSpec definition;
    Board_block_read read = Board_block_read::whole;
    Board_list_fault fault;
};

// Every block up to the end of the stream, in file order, each from a fresh
// definition. Whitespace after the last block is no block; a block cut short or
// stopped at a faulty list can only be the last, and it is listed as far as it was
// read: the caller decides whether to keep it.
QList<Board_block> Read_board_blocks(QTextStream* stream);
