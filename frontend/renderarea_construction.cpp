// Construction and tear-down of the board widget. The steps run in a fixed order:
// later steps read what earlier ones set (the outlines need the radii, the boards
// need the document reset), and the connection comes last so that nothing reaches
// the socket slots before the main window has handed over its console.
#include "frontend/renderarea.h"

RenderArea::RenderArea(QWidget* parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    client_version = 1;
    app_title = QStringLiteral("Quorbel");
    credentials_valid = false;
    disconnecting = false;
    designer_mode = false;
    debug_mode = false;
    pi = 3.14159274f;
    player_color_index[0] = 0;
    player_color_index[1] = 2;
    player_color_index[2] = 4;

    const Qt::GlobalColor palette[10] = {Qt::red,  Qt::darkRed,  Qt::green,   Qt::darkGreen,
                                         Qt::blue, Qt::darkBlue, Qt::cyan,    Qt::darkCyan,
                                         Qt::magenta, Qt::darkMagenta};
    for (int i = 0; i < 10; ++i)
        colors[i] = QColor(palette[i]);

    show_partition_tree = false;
    show_path_loops = false;
    show_piece_boxes = false;
    show_tile_ids = false;
    tray_scrolling = false;
    tray_arrow_scrolling = false;
    for (int& offset : tray_scroll_offset)
        offset = 0;
    panning = false;
    pan_offset = QSize(0, 0);
    pan_drag = QSize(0, 0);
    center_tile = nullptr;
    partition_tree = nullptr;

    connect(&tiling_thread, &Thread::Begin_game_signal, this,
            &RenderArea::Begin_game_from_tiling_thread);

    game_id = 1;
    time_limit_seconds = 300;
    player_count = 2;
    for (int seat = 0; seat < 3; ++seat) {
        player_names[seat] = QStringLiteral("Player %1").arg(seat + 1);
        player_ratings[seat] = 1600;
    }

    board_pen_width = 2;
    piece_pen_width = 1;
    tile_gap = 0;
    board_fit_margin = 20;
    margin = 8;
    button_width = 55;
    button_height = 20;
    player_info_height = 50;
    info_text_height = 15;
    icon_size = 16;
    toolbar_icon_size = 32;
    default_board_tile_radius = 60.0f;
    piece_tile_radius = 9.0f;
    min_board_tile_radius = 9.0f;
    max_piece_area_width = 300;
    piece_area_width = 300;
    min_player_column_width = 130;
    player_column_width = 146;
    // The board outlines are rebuilt by every fit before anything draws them.
    board_tile_radius = default_board_tile_radius;

    Define_board_tile_polygons();
    Define_piece_tile_polygons();

    Delete_document();

    board_appearance_running = false;

    Delete_all_boards();
    Create_default_board();
    boards_file_name = QStringLiteral("boards.txt");

    seek_shape_index = -1;
    seek_board_index = -1;

    review_move_index = 0;

    logged_in = false;
    player_id = 0;
    player_name = QStringLiteral("Player not logged in to server");
    player_rating = 0;
    previous_rating = 0;
    selected_player_id = 0;
}

RenderArea::~RenderArea()
{
    Delete_all_boards();
    Delete_document();
}

QSize RenderArea::sizeHint() const
{
    return QSize(600, 600);
}

QSize RenderArea::minimumSizeHint() const
{
    return QSize(400, 400);
}
