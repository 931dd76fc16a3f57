// Mouse and keyboard input on the board widget: picking a piece out of a tray,
// dragging it over the board with the drop tested at every move, turning it and
// dropping it; panning the board; scrolling a tray by dragging it or holding an
// arrow. A legal drop becomes a move for the engine; anything else changes no game.
//
// Assumption to keep in mind: widget points become board points by subtracting
// exactly what the painter adds (half the board area, the committed and the live
// pan), so the tile a drag targets is the tile drawn under the mouse.
#include "frontend/renderarea.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QTimer>

#include "engine/player_move.h"
#include "frontend/mainwindow.h"

namespace {

// The arrows step the tray by half a tray tile radius per tick.
constexpr int scroll_interval_ms = 10;

// One open-hand override at a time, whatever order presses and releases come in,
// so that a lost release cannot leave the stack of override cursors growing.
void Show_open_hand_cursor()
{
    const QCursor* current = QApplication::overrideCursor();
    if (current && current->shape() == Qt::OpenHandCursor)
        return;
    QApplication::setOverrideCursor(Qt::OpenHandCursor);
}

void Restore_cursor()
{
    // Only our own override: a wait cursor set elsewhere is not ours to remove.
    const QCursor* current = QApplication::overrideCursor();
    if (current && current->shape() == Qt::OpenHandCursor)
        QApplication::restoreOverrideCursor();
}

}  // namespace

Tile* RenderArea::Board_tile_under(QPoint widget_point) const
{
    if (!partition_tree)
        return nullptr;
    const QPoint board_point =
        widget_point
        - QPoint(board_rect.width() / 2 + pan_offset.width() + pan_drag.width(),
                 board_rect.height() / 2 + pan_offset.height() + pan_drag.height());
    float best_distance = 9999.0f;
    int best_id = -1;
    Get_tile_nearest_mouse_using_partition_tree(board_point, partition_tree, &best_distance,
                                                &best_id);
    if (best_id < 0 || best_id >= tiles.size())
        return nullptr;
    return tiles[best_id];
}

bool RenderArea::Seat_may_act(int seat) const
{
    // In a game of the server only the seat the local player holds is played here,
    // also once the login has gone; an observer holds none.
    return logged_in || online_game ? seat == local_seat : seat == player_to_move;
}

bool RenderArea::Piece_may_be_picked_up(const TilingSequence* piece) const
{
    // Only while the game is played: a move after the score, or into a review or an
    // observed game, would change a position that is no longer this client's to play.
    if (!piece || piece->placed_on || game_state != GAME_PLAYING)
        return false;
    if (piece->owner - 2 != player_to_move)
        return false;
    return Seat_may_act(player_to_move);
}

void RenderArea::Test_drop_of_dragged_piece()
{
    drop_allowed = dragging && hover_tile && hover_tile->state == TILE_FREE
                   && Dragged_piece_can_be_played();
}

void RenderArea::Get_player_piece_clicked(QPoint point, bool* in_piece_box, int* seat,
                                          int* piece_index)
{
    *in_piece_box = false;
    *seat = -1;
    *piece_index = -1;
    dragged_piece = nullptr;
    dragging = false;

    for (int i = 0; i < player_count && i < 3; ++i) {
        if (!player_column_rects[i].contains(point))
            continue;
        // On the pixel column two neighbours share, the right-hand one wins.
        *seat = i;
        if (!tray_rects[i].contains(point))
            continue;

        const QPoint in_tray(point.x(), point.y() - (tray_scroll_drag[i] + tray_scroll_offset[i]));
        for (int index = 0; index < player_pieces[i].size(); ++index) {
            TilingSequence* piece = player_pieces[i][index];
            if (!Piece_may_be_picked_up(piece) || !piece->bounding_box.contains(in_tray))
                continue;
            *in_piece_box = true;

            // A nearer tile replaces the best only when strictly nearer, so of equal
            // pieces stacked in one place the first in tray order is taken.
            float best_distance = 9999.0f;
            int best_tile = -1;
            for (int t = 0; t < piece->tiles.size(); ++t) {
                const float d = float(QLineF(piece->tiles[t]->center, QPointF(in_tray)).length());
                if (d <= piece_tile_radius && d < best_distance) {
                    best_distance = d;
                    best_tile = t;
                }
            }
            if (best_tile < 0)
                continue;

            dragged_piece = piece;
            dragging = true;
            piece->anchor_index = best_tile;
            drag_origin = piece->tiles[best_tile]->center;
            *piece_index = index;
            Move_piece_tile_center_to(piece, QPointF(in_tray));
            update();
            return;
        }
    }
}

void RenderArea::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();

    if (event->button() == Qt::RightButton) {
        if (dragging && dragged_piece) {
            Rotate_piece(dragged_piece, true);
            Test_drop_of_dragged_piece();
            update();
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;

    // A press ends whatever an earlier press began; an arrow's timer goes with it.
    tray_scrolling = false;
    tray_arrow_scrolling = false;
    Delete_scrolling_timer();
    panning = false;
    if (game_state == GAME_NONE && !designer_mode)
        return;

    if (center_icon_rect.contains(point)) {
        pan_offset = QSize(0, 0);
        pan_drag = QSize(0, 0);
        update();
        return;
    }

    if (board_rect.contains(point) && partition_tree) {
        Tile* tile = Board_tile_under(point);
        if (!tile)
            return;
        if (designer_mode) {
            Toggle_tile_state(tile);
            update();
            if (main_window)
                main_window->Set_mouse_hover_info(QString::number(tile->id));
        } else {
            panning = true;
            pan_start = point;
            Show_open_hand_cursor();
        }
        return;
    }

    if (!piece_area_rect.contains(point))
        return;

    bool in_piece_box = false;
    int seat = -1;
    int piece_index = -1;
    Get_player_piece_clicked(point, &in_piece_box, &seat, &piece_index);
    if (dragging && dragged_piece) {
        // The grabbed tile sits under the mouse, the piece at board size.
        Assign_player_piece_tile_centers_and_box(dragged_piece, QPointF(0, 0), board_tile_radius);
        Move_piece_tile_center_to(dragged_piece, QPointF(point));
        update();
        return;
    }
    if (seat < 0)
        return;  // the strip, but in no column: the information boxes and buttons

    if (tray_reset_rects[seat].contains(point)) {
        tray_scroll_drag[seat] = 0;
        tray_scroll_offset[seat] = 0;
        update();
        return;
    }

    // The arrows and the tray tested are the mover's; columns do not overlap, so only
    // the mover's tray scrolls, and only when this client may act for that seat. An
    // arrow's rectangle counts only while the arrow is drawn.
    const int mover = player_to_move;
    if (mover < 0 || mover > 2 || !Seat_may_act(seat))
        return;
    const bool down_arrow = tray_can_scroll_down[mover] && scroll_down_rects[mover].contains(point);
    const bool up_arrow =
        !down_arrow && tray_can_scroll_up[mover] && scroll_up_rects[mover].contains(point);
    if (down_arrow || up_arrow) {
        tray_scrolling = true;
        tray_arrow_scrolling = true;
        tray_scrolling_up = up_arrow;
        scroll_seat = seat;
        scroll_timer = new QTimer(this);
        connect(scroll_timer, &QTimer::timeout, this, &RenderArea::Timer_scrolling);
        scroll_timer->start(scroll_interval_ms);
    } else if (tray_rects[mover].contains(point)) {
        tray_scrolling = true;
        tray_arrow_scrolling = false;
        scroll_seat = seat;
        tray_drag_start = point;
        Show_open_hand_cursor();
    }
}

void RenderArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();

    hover_tile = nullptr;
    hover_tile_index = -1;
    drop_allowed = false;
    if (!(event->buttons() & Qt::LeftButton) || game_state == GAME_NONE)
        return;

    bool panned = false;
    if (board_rect.contains(point)) {
        if (panning) {
            pan_drag = QSize(point.x() - pan_start.x(), point.y() - pan_start.y());
            panned = true;
        } else if (Tile* tile = Board_tile_under(point)) {
            if (main_window)
                main_window->Set_mouse_hover_info(QString::number(tile->id));
            hover_tile = tile;
            hover_tile_index = tile->id;
        }
    }

    if (dragging && dragged_piece) {
        // The dragged piece follows the mouse in widget pixels.
        Move_piece_tile_center_to(dragged_piece, QPointF(point));
        Test_drop_of_dragged_piece();
        update();
        return;
    }

    if (tray_scrolling && !tray_arrow_scrolling && scroll_seat >= 0 && scroll_seat < 3
        && tray_rects[scroll_seat].contains(point) && point.y() > trays_top + margin) {
        tray_scroll_drag[scroll_seat] = point.y() - tray_drag_start.y();
        update();
    } else if (panned) {
        update();
    }
}

void RenderArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || game_state == GAME_NONE)
        return;

    if (dragging && dragged_piece) {
        TilingSequence* piece = dragged_piece;
        // Tested again at the drop: a clock that ran out during the drag has handed
        // the turn on, and the piece is then no longer the mover's to play.
        if (hover_tile && drop_allowed && Piece_may_be_picked_up(piece)) {
            drop_allowed = false;
            auto* move = new PlayerMove;
            move->seat = player_to_move;
            move->piece = piece->id;
            move->tile = piece->anchor_index;
            move->rotation = piece->rotation;
            move->board_tile = hover_tile_index;
            move->pass = false;
            move->pass_all = false;
            move->resign = false;
            Game_make_next_move(move, true, true);
        } else {
            // Home at tray size and unturned.
            Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), piece_tile_radius);
            Move_piece_tile_center_to(piece, drag_origin);
            piece->rotation = 0;
            piece->anchor_index = 0;
            dragged_piece = nullptr;
            dragging = false;
            drop_allowed = false;
        }
        Move_player_pieces();
        update();
    } else if (panning) {
        pan_offset += pan_drag;
        pan_drag = QSize(0, 0);
        panning = false;
        Restore_cursor();
        update();
    } else if (tray_scrolling) {
        if (scroll_seat >= 0 && scroll_seat < 3) {
            tray_scroll_offset[scroll_seat] += tray_scroll_drag[scroll_seat];
            tray_scroll_drag[scroll_seat] = 0;
        }
        if (tray_arrow_scrolling) {
            tray_arrow_scrolling = false;
            Delete_scrolling_timer();
        }
        tray_scrolling = false;
        Restore_cursor();
        update();
    }
}

void RenderArea::keyPressEvent(QKeyEvent* event)
{
    if (dragging && dragged_piece) {
        // Return is not among these: only the keypad's Enter turns the piece.
        const int key = event->key();
        if (key == Qt::Key_Space || key == Qt::Key_Enter || key == Qt::Key_Left
            || key == Qt::Key_Right) {
            Rotate_piece(dragged_piece, key != Qt::Key_Right);
            Test_drop_of_dragged_piece();
            update();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void RenderArea::Timer_scrolling()
{
    if (!tray_scrolling || !tray_arrow_scrolling || scroll_seat < 0 || scroll_seat > 2)
        return;
    // No bound: the painter shows or hides the arrows by where the pieces are.
    const int step = int(piece_tile_radius * 0.5f);
    tray_scroll_drag[scroll_seat] += tray_scrolling_up ? step : -step;
    update();
}
