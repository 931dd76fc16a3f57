// SeekDialog: the modal form in which a game is sought: board type, board, time
// limit, number of players and minimum rank. It lists the board widget's boards
// and shows its remembered choices, so render_area must be set before the first
// board type row is inserted; the caller reads the widgets after an accept.
#pragma once

#include <QDialog>

#include "ui_seek_game_dialog.h"

class RenderArea;

class SeekDialog : public QDialog, public Ui_seek_game_dialog {
    Q_OBJECT

public:
    explicit SeekDialog(QWidget* parent = nullptr);

    // Shows the remembered shape, board, time limit and player count; a remembered
    // row that was never chosen becomes "Quad" and its sixth board.
    void Set_last_used_values();

    RenderArea* render_area = nullptr;

public slots:
    // Lists the boards of the current board type row, each with its position in
    // the board widget's boards as item data (the working copy is never listed).
    void Populate_boards();
};
