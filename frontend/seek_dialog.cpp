// The seek form: its board list follows the chosen board type.
#include "frontend/seek_dialog.h"

#include "frontend/renderarea.h"

namespace {

// The board type rows in order; a row outside them lists no board.
int Shape_of_row(int row)
{
    switch (row) {
    case 0: return SHAPE_HEX;
    case 1: return SHAPE_QUAD;
    case 2: return SHAPE_TRI;
    default: return 0;
    }
}

}  // namespace

SeekDialog::SeekDialog(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    // Connected after setupUi, so each later change of the board type row refills the board list
    // through Populate_boards.
    connect(tile_shape_combobox, &QComboBox::currentIndexChanged, this,
            &SeekDialog::Populate_boards);
}

void SeekDialog::Populate_boards()
{
    const int shape = Shape_of_row(tile_shape_combobox->currentIndex());
    // Cleared before the checks, so a missing render_area or a row outside the three types leaves
    // the list empty.
    board_combobox->clear();
    if (!render_area || shape == 0)
        return;
    // Starts at 1, so boards[0] is never offered; each item's data is its index i in boards.
    for (int i = 1; i < render_area->boards.size(); ++i) {
        const BoardPiecesSpec* definition = render_area->boards[i];
        if (definition->shape == shape)
            board_combobox->addItem(definition->name.trimmed(), i);
    }
}

void SeekDialog::Set_last_used_values()
{
    if (render_area->seek_shape_index == -1)
        render_area->seek_shape_index = 1;
    if (render_area->seek_board_index == -1 && render_area->seek_shape_index >= 0 &&
        render_area->seek_shape_index <= 2)
        render_area->seek_board_index = 5;
    // The shape goes first: its index change refills board_combobox, and only then is the board
    // row chosen in the new list.
    tile_shape_combobox->setCurrentIndex(render_area->seek_shape_index);
    board_combobox->setCurrentIndex(render_area->seek_board_index);
    // Stored in seconds, shown in whole minutes: 90 seconds shows as 1.
    game_time_limit_spinbox->setValue(render_area->time_limit_seconds / 60);
    players_spinbox->setValue(render_area->player_count);
}
