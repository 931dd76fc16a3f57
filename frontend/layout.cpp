// The board widget's rectangles: the board area on the left and a strip of player
// columns on the right, each column holding the player's box, two rows of seat
// buttons and the tray. Rectangles are inclusive QRects in widget pixels.
//
// The tray radius is fitted from the same start at every new board, so that every
// game on one board lays its trays out alike, whatever earlier boards did.
#include "frontend/renderarea.h"

#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

void RenderArea::resizeEvent(QResizeEvent* event)
{
    widget_rect = QRect(QPoint(0, 0), QPoint(event->size().width(), event->size().height()));
    Set_board_and_player_areas();

    Move_player_pieces();
    Resize_board();
    Calculate_radii_and_steps_to_center_tile();

    Move_player_buttons();
    Move_game_review_buttons();
    update();
    QWidget::resizeEvent(event);
}

void RenderArea::Set_board_and_player_areas()
{
    center_icon_rect = QRect(QPoint(0, 0), QPoint(margin, margin));
    trays_top = icon_size + player_info_height + 2 * (margin + button_height);

    // widget_rect's right and bottom are the widget's width and height.
    const int right = widget_rect.right();
    const int bottom = widget_rect.bottom();
    if (!player_pieces[0].isEmpty()) {
        // The board area and the strip share their border column.
        const int strip_left = right - widget_rect.left() + 1 - piece_area_width;
        piece_area_rect = QRect(QPoint(strip_left, 0), QPoint(right, bottom));
        board_rect = QRect(QPoint(0, 0), QPoint(strip_left, bottom));
    } else {
        board_rect = QRect(QPoint(0, 0), QPoint(right, bottom));
    }
}

int RenderArea::Determine_player_piece_area_width()
{
    // Every seat holds the same set, so seat 0's widest piece stands for all.
    int widest = 0;
    for (const TilingSequence* piece : std::as_const(player_pieces[0]))
        widest = std::max(widest, piece->bounding_box.width());
    player_column_width = std::max(widest, min_player_column_width) + 2 * margin;
    piece_area_width = player_column_width * player_count;
    return piece_area_width;
}

void RenderArea::Fit_player_piece_area()
{
    if (piece_tile_radius != unfitted_piece_tile_radius) {
        piece_tile_radius = unfitted_piece_tile_radius;
        Define_piece_tile_polygons();
        Assign_coordinates_to_player_pieces();
    }
    Determine_player_piece_area_width();

    // One shrink only: a strip still too wide afterwards is kept as it is.
    if (piece_area_width > max_piece_area_width) {
        piece_tile_radius =
            unfitted_piece_tile_radius * float(max_piece_area_width) / float(piece_area_width);
        Define_piece_tile_polygons();
        Assign_coordinates_to_player_pieces();
        Determine_player_piece_area_width();
    }
}

void RenderArea::Move_player_pieces()
{
    const int x0 = piece_area_rect.left();
    const int w = player_column_width;
    const int m = margin;
    for (int seat = 0; seat < player_count && seat < 3; ++seat) {
        tray_scroll_drag[seat] = 0;

        // w + 1 pixels wide: neighbouring columns share an edge column.
        const QRect column(QPoint(x0 + w * seat, trays_top),
                           QPoint(x0 + w * (seat + 1), piece_area_rect.bottom()));
        player_column_rects[seat] = column;
        tray_rects[seat] = column.adjusted(m, m, -m, -m);
        tray_reset_rects[seat] = QRect(QPoint(column.left(), trays_top),
                                       QPoint(column.left() + m + 1, trays_top + m + 1));

        // Pieces of one kind are stacked on each other; the tray shows one per kind.
        const QRect& tray = tray_rects[seat];
        int y = tray.top() + m;
        const TilingSequence* previous = nullptr;
        for (TilingSequence* piece : std::as_const(player_pieces[seat])) {
            if (piece->placed_on)
                continue;
            if (previous) {
                const bool new_kind =
                    piece->sort_key != previous->sort_key
                    || (piece->sides == SHAPE_TRI
                        && piece->first_tile_orientation != previous->first_tile_orientation);
                if (new_kind)
                    y += previous->bounding_box.height() + m;
            }
            const QRect& box = piece->bounding_box;
            const int left =
                tray.left() + ((tray.right() - tray.left()) - (box.right() - box.left()) - m - 10) / 2;
            Move_piece_bounding_box_to(piece, QPoint(left, y));
            previous = piece;
        }
    }
}

void RenderArea::Move_player_buttons()
{
    const int m = margin;
    const int first_row = icon_size + player_info_height;
    const int second_row = first_row + button_height + m;
    for (int seat = 0; seat < player_count && seat < 3; ++seat) {
        const int x = piece_area_rect.left() + player_column_width * seat;
        const int second_column = x + m + button_width + m;
        status_icon_positions[seat] = QPoint(x + 1, player_info_height + 1);

        const struct {
            QPushButton* button;
            QPoint position;
        } placements[4] = {{pass_buttons[seat], QPoint(x + m, first_row)},
                           {pass_all_buttons[seat], QPoint(second_column, first_row)},
                           {resign_buttons[seat], QPoint(x + m, second_row)},
                           {abort_buttons[seat], QPoint(second_column, second_row)}};
        for (const auto& placement : placements) {
            if (!placement.button)
                continue;
            placement.button->setMinimumSize(button_width, button_height);
            placement.button->setMaximumSize(button_width, button_height);
            placement.button->move(placement.position);
        }
    }
}

void RenderArea::Move_game_review_buttons()
{
    // 10 pixels left of the strip for buttons at least 100 wide.
    const int x = piece_area_rect.left() - 110;
    if (restart_button)
        restart_button->move(x, 10);
    if (next_move_button)
        next_move_button->move(x, 40);
}

void RenderArea::Set_visible_game_play_buttons(bool visible)
{
    for (int seat = 0; seat < 3; ++seat) {
        const bool shown = visible && !designer_mode && seat < player_count;
        for (QPushButton* button : {pass_buttons[seat], pass_all_buttons[seat],
                                    resign_buttons[seat], abort_buttons[seat]})
            if (button)
                button->setVisible(shown);
    }
}

void RenderArea::Set_visible_game_review_buttons(bool visible)
{
    if (next_move_button)
        next_move_button->setVisible(visible);
    if (restart_button)
        restart_button->setVisible(visible);
}
