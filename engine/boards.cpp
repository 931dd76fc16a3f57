// The board list: boards[0] is the working copy that every growth reads; the
// boards file's definitions follow it in file order and are never played in place.
#include "frontend/renderarea.h"

void RenderArea::Create_default_board()
{
    auto* definition = new BoardPiecesSpec;
    definition->name = QStringLiteral("default");
    definition->shape = SHAPE_HEX;
    definition->tiles_count = 1000;
    definition->tiling_size = 8;
    definition->tiles_omit_max_distance = 0.0f;
    definition->tiles_omit_max_steps = 0;
    definition->large_piece_copies = 1;
    boards.prepend(definition);
    current_board = definition;
}

void RenderArea::Delete_all_boards()
{
    for (BoardPiecesSpec* definition : std::as_const(boards)) {
        Delete_board(definition);
        delete definition;
    }
    boards.clear();
    current_board = nullptr;
}

void RenderArea::Set_board(int index)
{
    if (boards.isEmpty() || index < 0 || index >= boards.size())
        return;
    BoardPiecesSpec* working = boards[0];
    Delete_board(working);
    if (index != 0)
        *working = *boards[index];
    current_board = working;
}

void RenderArea::Delete_board(BoardPiecesSpec* definition)
{
    definition->omitted_tile_ids.clear();
    definition->removed_tile_ids.clear();
    definition->restored_tile_ids.clear();
    definition->neutral_tile_ids.clear();
}
