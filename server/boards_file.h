// The little the server needs from the boards file: how many boards it holds and
// each board's name and number of tile sides, to check a "seek_game" request.
// Assumption: the server and its clients read the same file, so a board index is
// the position of a block in it, from 0.
#pragma once

#include <QList>
#include <QString>

struct Board_summary {
    QString name;
    int sides = 0;  // 3, 4 or 6 on a good board
};

// Reads every block of the file; false (and `error` set) when it cannot be opened.
// A damaged block is read as far as it goes; reading always ends.
bool Read_boards_file(const QString& file_name, QList<Board_summary>* boards, QString* error);
QList<Board_summary> Read_boards_text(const QString& text);
