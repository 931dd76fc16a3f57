// RenderArea: the board widget and the whole game document in one object: the
// tiling, the pieces, the board definitions, the current game, the connection and
// the timers. Its operations are defined in the file of the subsystem that owns
// them (engine/, frontend/, client/), one file per topic.
//
// Assumption to keep in mind: tile ids and piece ids are dense, start at 0 at every
// growth and follow the order of creation and dealing, so a move's numbers name the
// same objects on every client, in saved games and in a review. Anything that
// changes the growth or dealing order breaks online play and saved games.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>
#include <QVector>
#include <QWidget>

#include <atomic>

#include "engine/board_pieces_spec.h"
#include "engine/game_types.h"
#include "engine/tile.h"
#include "engine/tiling_partition_tree.h"
#include "engine/tiling_thread.h"

class MainWindow;
class QPushButton;
class QSoundEffect;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTcpSocket;
class QTextEdit;
class QTimer;
class LoginRegisterDialog;
class SeekDialog;
class TilingSequence;
class PlayerMove;

class RenderArea : public QWidget {
    Q_OBJECT

public:
    explicit RenderArea(QWidget* parent = nullptr);
    ~RenderArea() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // ---- Board definitions (engine/boards.cpp) ----------------------------------
    void Create_default_board();
    void Delete_all_boards();
    void Set_board(int index);
    void Delete_board(BoardPiecesSpec* definition);

    // ---- Tiling growth (engine/tiling_growth.cpp) -------------------------------
    // Upper bound on the tiles one growth may create, whatever a definition asks.
    static constexpr int max_growth_tiles = 200000;
    bool Generate_tiling_and_player_pieces(bool animated);
    void Generate_tiling_outwards(bool in_thread);
    void Run_steps_after_growth(bool in_thread);
    void Stop_tiling_thread();

    // ---- Distances, states and omission (engine/tile_states.cpp) ----------------
    void Calculate_radii_and_steps_to_center_tile();
    void Calculate_radii_and_steps_to_center_tile(float unit);
    void Determine_tiles_omitted_by_distance();
    void Set_board_tile_owners();
    void Determine_if_tiling_perimeter_is_neutral();
    void Toggle_tile_state(Tile* tile);
    void Set_border_neutral();

    // ---- Coordinates and board fit (engine/board_fit.cpp) -----------------------
    float Assign_tiling_tile_coordinates();
    void Resize_board();

    // ---- Spatial index (engine/partition_tree.cpp) ------------------------------
    void Build_entire_tiling_partition_tree();
    void Create_tiling_partition_tree(TilingPartitionTree* node, int depth);
    void Delete_tiling_partition_tree(TilingPartitionTree* node);
    void Get_tile_nearest_mouse_using_partition_tree(QPoint point, TilingPartitionTree* node,
                                                     float* best_distance, int* best_id) const;
    Tile* Get_tile_nearest_mouse(QPoint point) const;

    // ---- Game life cycle (engine/game_life_cycle.cpp) ---------------------------
    void Delete_document();

    // ---- Layout (frontend/layout.cpp) --------------------------------------------
    void Define_board_tile_polygons();
    void Define_piece_tile_polygons();

    // =============================================================================
    // The document. Members are public: the engine, the front end and the client
    // all work on them, and the tests inspect them.

    // Login state and identity
    QString app_title;
    int client_version = 1;
    bool credentials_valid = false;
    bool disconnecting = false;
    QString email;
    QString password;
    bool logged_in = false;
    int player_id = 0;
    QString player_name;
    int player_rating = 0;
    int previous_rating = 0;
    int selected_player_id = 0;
    int local_seat = -1;  // -1: the local player holds no seat

    // Switched-off modes: construction sets them false and nothing sets them true.
    bool designer_mode = false;
    bool debug_mode = false;
    bool show_tile_ids = false;
    bool show_partition_tree = false;
    bool show_path_loops = false;
    bool show_piece_boxes = false;

    // Game
    int game_state = GAME_NONE;
    int game_id = 1;
    QString game_description;
    int time_limit_seconds = 300;
    int player_count = 2;
    QString player_names[3];
    int player_ratings[3] = {1600, 1600, 1600};
    int player_to_move = 0;
    bool passed[3] = {false, false, false};
    bool passed_all[3] = {false, false, false};
    bool resigned[3] = {false, false, false};
    QList<PlayerMove*> moves;
    int review_move_index = 0;
    QElapsedTimer turn_time;   // running clock of the current turn
    QTime time_used[3];        // counted from 00:00:00.000
    QString clock_texts[3];
    int scores[3] = {0, 0, 0};
    bool winners[3] = {false, false, false};
    bool tied = false;

    // Tiling, pieces and loops
    Tile* center_tile = nullptr;
    QList<Tile*> tiles;        // owns the board tiles; tiles[id] has that id
    int next_tile_id = 0;
    TilingPartitionTree* partition_tree = nullptr;
    Tile* expanding_tile = nullptr;
    Tile* hover_tile = nullptr;
    int hover_tile_index = -1;
    QList<Tile*> perimeter_tiles;
    bool perimeter_all_neutral = false;
    int neutral_perimeter_count = 0;
    QHash<QString, QList<Tile*>*> path_loops;
    QList<QString> path_loop_lines;
    QList<Tile*> loop_unowned_tiles;
    QList<Tile*> loop_interior_tiles;
    QList<TilingSequence*> loop_own_pieces;
    QList<int> loop_piece_ids[3];
    QList<TilingSequence*> captured_pieces;
    QList<TilingSequence*> capturing_pieces;
    QList<TilingSequence*> pieces;
    QList<TilingSequence*> player_pieces[3];
    int next_piece_id = 0;
    TilingSequence* dragged_piece = nullptr;
    bool dragging = false;
    bool drop_allowed = false;
    QPointF drag_origin;

    // Board definitions
    QVector<BoardPiecesSpec*> boards;  // [0] the working copy, then the boards file
    BoardPiecesSpec* current_board = nullptr;
    QString boards_file_name;
    int seek_shape_index = -1;
    int seek_board_index = -1;

    // Geometry and layout
    QRect widget_rect;
    QRect board_rect;
    QRect center_icon_rect;
    QRect piece_area_rect;
    QRect player_column_rects[3];
    QRect tray_rects[3];
    QRect tray_reset_rects[3];
    QRect scroll_up_rects[3];
    QRect scroll_down_rects[3];
    QPoint status_icon_positions[3];
    int board_pen_width = 2;
    int piece_pen_width = 1;
    int tile_gap = 0;
    int board_fit_margin = 20;
    int margin = 8;
    int button_width = 55;
    int button_height = 20;
    int player_info_height = 50;
    int info_text_height = 15;
    int icon_size = 16;
    int toolbar_icon_size = 32;
    float default_board_tile_radius = 60.0f;
    float piece_tile_radius = 9.0f;
    float min_board_tile_radius = 9.0f;
    int max_piece_area_width = 300;
    int piece_area_width = 300;
    int min_player_column_width = 130;
    int player_column_width = 146;
    float pi = 3.14159274f;
    float board_tile_radius = 60.0f;
    float target_board_tile_radius = 60.0f;
    float tiling_extent = 0.0f;
    int trays_top = 0;

    // Input state
    bool panning = false;
    QPoint pan_start;
    QSize pan_drag;
    QSize pan_offset;
    bool tray_scrolling = false;
    bool tray_arrow_scrolling = false;
    int tray_scroll_offset[3] = {0, 0, 0};
    QPoint tray_drag_start;
    int scroll_seat = 0;
    bool tray_scrolling_up = false;
    int scroll_piece = 0;
    int tray_scroll_drag[3] = {0, 0, 0};
    bool tray_can_scroll_up[3] = {false, false, false};
    bool tray_can_scroll_down[3] = {false, false, false};

    // Colours, outlines and piece walks
    QColor colors[10];
    int player_color_index[3] = {0, 2, 4};
    QPolygonF board_hexagon;
    QPolygonF board_square;
    QPolygonF board_triangle_up;
    QPolygonF board_triangle_down;
    QPolygonF piece_hexagon;
    QPolygonF piece_square;
    QPolygonF piece_triangle_up;
    QPolygonF piece_triangle_down;
    QVector<int> piece_sequences[28];

    // Timers, animation flags and the worker thread. Timers are children of the
    // widget, made anew each time their clock or animation starts.
    QTimer* game_timer = nullptr;
    QTimer* construction_timer = nullptr;
    QTimer* board_appearance_timer = nullptr;
    QTimer* capture_timer = nullptr;
    QTimer* game_over_timer = nullptr;
    QTimer* scroll_timer = nullptr;
    QTimer* disconnect_timer = nullptr;
    bool board_appearance_running = false;
    bool capture_delay_running = false;
    bool capture_slide_running = false;
    bool game_over_highlight = false;
    bool game_over_first_phase = false;
    Thread tiling_thread;
    // Shared with the worker thread of the animated growth.
    std::atomic<bool> tiling_busy{false};
    std::atomic<bool> tiling_stop{true};
    std::atomic<bool> animating_construction{false};
    std::atomic<bool> construction_step_done{false};

    // Sounds (owned without being their parent; deleted by the destructor)
    QSoundEffect* begin_sound = nullptr;
    QSoundEffect* piece_sound = nullptr;
    QSoundEffect* capture_sound = nullptr;
    QSoundEffect* end_sound = nullptr;

    // Buttons (children of the widget)
    QPushButton* pass_buttons[3] = {nullptr, nullptr, nullptr};
    QPushButton* pass_all_buttons[3] = {nullptr, nullptr, nullptr};
    QPushButton* resign_buttons[3] = {nullptr, nullptr, nullptr};
    QPushButton* abort_buttons[3] = {nullptr, nullptr, nullptr};
    QPushButton* restart_button = nullptr;
    QPushButton* next_move_button = nullptr;

    // Dialogs (children of the widget, kept for its whole life)
    LoginRegisterDialog* login_dialog = nullptr;
    SeekDialog* seek_dialog = nullptr;

    // Connection
    QTcpSocket* socket = nullptr;
    QString server_host;
    int server_port = 1127;
    bool connected = false;
    qint64 pending_block_size = 0;
    int inactivity_limit_seconds = 300;
    QElapsedTimer last_sent_time;
    QHash<int, QString> sought_game_texts;
    QHash<int, QString> active_game_texts;
    QHash<int, QString> player_texts;
    QHash<int, int> sought_game_rows;
    QHash<int, int> active_game_rows;
    QHash<int, int> player_rows;

    // Links to the main window, set by MainWindow and never by the widget itself
    MainWindow* main_window = nullptr;
    QTextEdit* console = nullptr;
    QStandardItemModel* sought_games_model = nullptr;
    QStandardItemModel* active_games_model = nullptr;
    QStandardItemModel* players_model = nullptr;
    QTabWidget* lists_tab_widget = nullptr;
    QTableView* sought_games_view = nullptr;
    QTableView* active_games_view = nullptr;
    QTableView* players_view = nullptr;

private slots:
    // The slots keep one fixed declaration order (it is their meta-object order):
    // Game_review_start_over, Game_review_next_move, Begin_game_from_tiling_thread,
    // Timer_game, Timer_disconnect, Timer_animating_board_appearance,
    // Timer_animating_construction, Timer_territory_capture_pieces,
    // Timer_territory_capture_loop, Timer_game_over, Timer_scrolling,
    // Player_1..3_pass, Player_1..3_pass_all, Player_1..3_resign, Player_1..3_abort,
    // Server_connected, Server_disconnected, Monitor_socket_state,
    // Display_client_server_error, Read_from_server.
    void Begin_game_from_tiling_thread();
    void Timer_animating_construction();
};
