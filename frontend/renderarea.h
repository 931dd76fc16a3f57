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

#include <QAbstractSocket>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMultiMap>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTime>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

#include "engine/board_definition.h"
#include "engine/game_result.h"
#include "engine/game_types.h"
#include "engine/loop_board.h"
#include "engine/loop_search_store.h"
#include "engine/loop_test.h"
#include "engine/tile.h"
#include "engine/tiling_partition_tree.h"
#include "engine/tiling_sequence.h"
#include "engine/tiling_thread.h"
#include "client/lobby_rows.h"
#include "protocol/constants.h"

class MainWindow;
class QFile;
class QPushButton;
class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QTextStream;
class QSoundEffect;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTcpSocket;
class QTextEdit;
class QTimer;
class QDialog;
class LoginRegisterDialog;
class SeekDialog;
class TilingSequence;
class PlayerMove;
namespace protocol {
struct Decoded_move;
}

class RenderArea : public QWidget {
    Q_OBJECT

public:
    // Whether construction ends with the connection steps (the socket, the server
    // address, the connection attempt and the inactivity timer), as the program
    // needs, or leaves them out for a board widget that must never connect: a
    // headless replay of a game has no server to talk to. Without them `socket`
    // and `disconnect_timer` stay null, and so do the sounds.
    enum class Connection_steps { run, skip };
    explicit RenderArea(QWidget* parent = nullptr,
                        Connection_steps connection_steps = Connection_steps::run);
    ~RenderArea() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // ---- Board definitions (engine/boards.cpp) ----------------------------------
    void Create_default_board();
    void Delete_all_boards();
    void Set_board(int index);
    void Delete_board(BoardPiecesSpec* definition);

    // ---- Tiling growth (engine/tiling_growth.cpp) -------------------------------
    // Largest tile limit a definition may ask for; a larger one is refused before
    // anything is grown. The loop search after a move, in the GUI thread, grows
    // faster than the square of the board: what it costs at this bound and beyond,
    // as bench/bench_capture_territory measures it, is in the README.
    static constexpr int max_growth_tiles = 5000;
    bool Generate_tiling_and_player_pieces(bool animated);
    void Generate_tiling_outwards(bool in_thread);
    void Run_steps_after_growth(bool in_thread);
    void Stop_tiling_thread();

    // ---- Distances (engine/tile_distances.cpp) ----------------------------------
    void Calculate_radii_and_steps_to_center_tile();
    void Calculate_radii_and_steps_to_center_tile(float unit);

    // ---- States and omission (engine/tile_states.cpp) ---------------------------
    void Determine_tiles_omitted_by_distance();
    void Set_board_tile_owners();
    void Determine_if_tiling_perimeter_is_neutral();
    void Toggle_tile_state(Tile* tile);
    void Set_border_neutral();

    // ---- Coordinates (engine/tile_coordinates.cpp) and board fit (engine/board_fit.cpp)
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
    void Begin_game();
    void Begin_game_review();
    void Define_document();
    void Delete_player_moves();
    // Stops, deletes and clears one timer member; nothing when it is null.
    static void Delete_timer(QTimer** timer);
    void Delete_scrolling_timer();
    void Delete_game_over_timer();
    void Delete_capture_timer();
    void Delete_animating_board_timer();
    void Delete_tiling_contruction_timer();
    void Delete_disconnect_timer();
    void Delete_game_timer();

    // ---- Tile outlines (frontend/tile_outlines.cpp) -----------------------------
    void Define_board_tile_polygons();
    void Define_piece_tile_polygons();

    // ---- Layout (frontend/layout.cpp) -------------------------------------------
    void resizeEvent(QResizeEvent* event) override;
    void Set_board_and_player_areas();
    int Determine_player_piece_area_width();
    void Fit_player_piece_area();
    void Move_player_pieces();
    void Move_player_buttons();
    void Move_game_review_buttons();
    void Set_visible_game_play_buttons(bool visible);
    void Set_visible_game_review_buttons(bool visible);

    // ---- Boards file (engine/board_file.cpp) ------------------------------------
    void Write_file_board(QTextStream* stream, const BoardPiecesSpec* definition) const;
    bool Read_file_board(QTextStream* stream, BoardPiecesSpec* definition) const;
    void Read_file_boards_all(QTextStream* stream);
    void Load_boards();
    void Save_board();
    static void Show_warning_box(QWidget* parent, const QString& title, const QString& text);

    // ---- Piece catalogue (engine/piece_catalogue.cpp) ---------------------------
    void Fill_piece_sequences();

    // ---- Piece sets (engine/piece_sets.cpp) -------------------------------------
    // Bound on large_piece_copies: a definition is outside input, and each copy is
    // a piece object per seat.
    static constexpr int max_large_piece_copies = 100;
    void Create_tiling_pieces(int copies, int owner, const QString& name, int sides,
                              int first_tile_orientation, const QVector<int>& walk,
                              int tile_count);
    void Deal_catalogue_piece(int copies, int owner, int walk);
    void Create_piece_set(int copies, int owner);
    void Create_players_pieces(int copies);
    void Delete_player_piece_sets();

    // ---- Piece geometry (engine/piece_geometry.cpp) -----------------------------
    void Assign_player_piece_tile_centers_and_box(TilingSequence* piece, QPointF origin,
                                                  float radius);
    void Assign_coordinates_to_player_pieces();
    void Rotate_piece(TilingSequence* piece, bool reverse) const;
    void Move_piece_tile_center_to(TilingSequence* piece, QPointF point) const;
    void Move_piece_bounding_box_to(TilingSequence* piece, QPoint top_left) const;
    void Clear_scaffold_ids();
    void Delete_piece_tiles(TilingSequence* piece) const;
    Tile* Piece_scaffold_start_tile(const TilingSequence* piece) const;
    bool Board_holds_piece_walks() const;

    // ---- Placement (engine/placement.cpp) ---------------------------------------
    bool Dragged_piece_can_be_played() const;
    void Attach_player_piece_to_board();
    bool Piece_walk_is_on_board(const TilingSequence* piece, int anchor_index, int rotation,
                                Tile* board_tile) const;
    // The first board tile the piece would cover, its anchor tile first, that is not
    // free; null when all are free or the walk leaves the board.
    const Tile* First_taken_tile_under_piece(const TilingSequence* piece, int anchor_index,
                                             int rotation, Tile* board_tile) const;

    // ---- Painting (frontend/painting.cpp, tile_painting.cpp, tray_painting.cpp,
    //      player_panel_painting.cpp)
    void Paint_board_tiles(QPainter* painter) const;
    void Paint_partition_tree(const TilingPartitionTree* node, int depth, QPainter* painter) const;
    void Draw_icon(QPainter* painter, QPoint top_left, int side, const QString& resource) const;
    // One icon per image, made on first use, and its pixmap at `side` pixels.
    QIcon Icon(const QString& resource) const;
    QPixmap Icon_pixmap(const QString& resource, int side) const;
    mutable QHash<QString, QIcon> icons;
    bool Seat_is_highlighted(int seat) const;
    QColor Seat_light_color(int seat) const;
    // Writes the scroll flags and arrow rectangles that the mouse handling reads.
    void Paint_player_pieces(QPainter* painter);
    void Paint_player_info(QPainter* painter) const;
    // A seat's name line in the player panel, in the panel's name font: the name,
    // elided to what its column leaves beside the rating, then the rating online.
    QString Player_name_line(int seat) const;
    static QFont Player_name_font();
protected:
    void paintEvent(QPaintEvent* event) override;
public:

    // ---- Console (frontend/console.cpp) -----------------------------------------
    // Escapes the text and colours it by its kind; an unknown kind shows nothing.
    void Append_console_message(const QString& kind, const QString& text);
    // The results block of the game shown, or of a game scored earlier.
    void Display_game_results_except_rank();
    void Display_game_results(const Game_result& result);
    void Write_new_game_info_to_console();

    // ---- Client error report (client/error_report.cpp) --------------------------
    void Log_exception(const QString& text);

    // ---- Loop search (engine/loop_search.cpp, the rules in engine/loop_rules.cpp) --
    // The search's phases are Loop_search's (engine/loop_search.h). The capture rules
    // run in a fixed order; see engine/loop_rules.cpp for why it matters.
    void Detect_path_loops_rooted_at_tile(Tile* root);
    bool Record_loop_path(QList<Tile*>* loop);
    // What the test fill finds inside a candidate loop (engine/loop_test.h).
    using Loop_test = ::Loop_test;
    // `marks` holds one 0 per board tile and is all 0 again on return.
    Loop_test Test_loop_interior(const Loop_board& board, const std::vector<Loop_step>& loop,
                                 std::vector<quint8>* marks) const;
    // Takes the test's ids into `path_loop_interior_ids` when it records the loop.
    bool Record_tested_loop(QList<Tile*>* loop, Loop_test test);
    void Delete_path_loops();
    // The interior key's ids, descending, of a loop held by `path_loops`.
    const std::vector<int>& Path_loop_interior_ids(const QList<Tile*>* loop) const;
    static bool TileIdSort(const Tile* a, const Tile* b);
    // The ids of a loop's tiles in walking order, each followed by ",".
    static QString Loop_tile_ids(const QList<Tile*>* loop);

    // ---- Territory capture (engine/territory_capture.cpp) -----------------------
    int Determine_interior_of_path_loop(const QList<Tile*>* loop) const;
    void Fill_interior_of_path_loop(QList<Tile*>* loop, int side, bool capture);
    // One tile reached by the flood: listed, and captured when `capture` is set. The
    // unowned list is searched only below `unowned_before`: tiles of this flood are new.
    void Take_interior_tile(Tile* tile, bool capture, int owner, qsizetype unowned_before);
    // Chooses the side and captures it as Fill_interior_of_path_loop does, flooding
    // the board's flat copy of the links with the given marks (all 0, and 0 again
    // on return) instead of the tiles' own. `interior_ids` are the ids of the loop's
    // interior key.
    void Capture_loop_interior(const Loop_board& board, const QList<Tile*>& loop,
                               const std::vector<int>& interior_ids, std::vector<quint8>* marks);
    void Capture_territory();
    bool Loop_contains_unowned_interior_tiles(QList<Tile*>* loop);

    // ---- Animations (frontend/animations.cpp) -----------------------------------
    // Ends a running capture animation at once: timer gone, captured pieces home.
    void Complete_capture_animation();
    // 1 ms while a game is live, 1000 ms otherwise: the capture delay and each phase
    // of the game-over display.
    int Display_interval() const;
    void Start_board_appearance();
    // The delay after a capture that took something, then the slide of its pieces.
    void Start_capture_animation();
    void Return_captured_piece_to_tray(TilingSequence* piece);
    void Start_game_over_display();

    // ---- Turns and moves (engine/turns.cpp) -------------------------------------
    // Applies any move, from whatever source; record hands the move to `moves`.
    void Game_make_next_move(PlayerMove* move, bool record, bool send);
    void Set_next_player_to_move();
    // The move's effect on its seat's pass, pass-all and resign flags, by the shared
    // turn rule; `piece_played` false: a piece move no client can play (a pass).
    void Apply_move_to_seat_flags(int seat, Move_kind kind, bool piece_played);
    void Set_enabled_game_play_buttons();
    void Player_pass();
    void Player_pass_all();
    void Player_resign();

    // ---- Scoring, abort and game over (engine/scoring.cpp) ----------------------
    void Calculate_game_score();
    // The game shown, as its last scoring left it.
    Game_result Shown_game_result() const;
    void Handle_game_over();
    void Game_abort();
    void Player_abort();

    // ---- Game clock (engine/game_clock.cpp) -------------------------------------
    int Seconds_used(int seat) const;
    void Start_player_clocks();
    void Update_player_clock();

    // ---- Saved games (engine/saved_game.cpp) ------------------------------------
    void Write_file_players_pieces_moves(QTextStream* stream) const;
    // Reads into the arguments, not the document; the text of what is wrong, if any.
    QString Read_file_players_pieces_moves(QTextStream* stream, int* players,
                                           QList<PlayerMove*>* read_moves) const;
    QString Read_saved_game(QFile* file, BoardPiecesSpec* definition, int* players,
                            QList<PlayerMove*>* read_moves);
    bool Save_game(const QString& file_name);
    // The game shown as Save_game writes it. A file dialog runs the event loop, in
    // which a new game may begin: the game to save is taken before it opens.
    QString Saved_game_text() const;
    // Writes a saved game's text; the file names the document only when it holds
    // the game shown (`names_document`).
    bool Write_saved_game(const QString& file_name, const QString& text, bool names_document);
    void Load_game(const QString& file_name);

    // ---- Connection and framing (client/connection.cpp) -------------------------
    void Write_to_server(const QString& message);
    void Connect_to_server();
    void Disconnect_from_server();
    // Construction's last steps: the socket and its five slots, then the server address.
    void Create_server_socket();
    void Read_server_info();
    // The file Read_server_info reads ("host port"), relative to the working
    // directory unless absolute. A test program names a file of its own, so that
    // no widget it builds reaches a game server of the machine.
    inline static QString server_info_file_name = QStringLiteral("server_info.txt");
    // The inactivity rule for a last message sent elapsed_ms ago.
    bool Inactivity_limit_passed(qint64 elapsed_ms) const;
    // A frame no honest server writes: say so, disconnect, keep none of the stream.
    void Drop_damaged_stream();
    // Queues the reading loop's next slice behind the events waiting now.
    void Resume_reading_later();
    // Every loss of the connection that the client did not ask for: the login and
    // the tables gone, the online game ended, the user told with this line.
    void Lose_connection(const QString& console_line);
    // However the connection was lost, nobody relays the moves of a game of the
    // server any more: a played one ends unscored, an observed one ends too.
    void End_online_game_on_lost_connection();

    // ---- Server message dispatcher (client/dispatcher.cpp) ----------------------
    void Handle_server_message(const QString& message);
    // Whether a message's game id field names the game shown (a game of the server
    // never has id 0 or less); a message of another game changes nothing of ours.
    bool Names_current_game(const QString& id_field) const;
    // The same for the game this client last played.
    bool Names_played_game(const QString& id_field) const;

    // ---- Move string (client/move_string.cpp) -----------------------------------
    QString Get_player_move_as_string(const PlayerMove* move) const;
    // A new move owned by the caller, or null when the text gives no move.
    PlayerMove* Get_player_move_from_string(const QString& text) const;
    // The one reading of a received move's argument text, under the client's rule
    // for the numbers of the server's messages.
    static protocol::Decoded_move Decode_received_move(const QString& text);
    // The move of this document that a decoded text gives: a new move owned by the
    // caller, or null when the decoding failed or a number names nothing here.
    PlayerMove* Player_move_of(const protocol::Decoded_move& decoded) const;

    // ---- Received move (client/received_move.cpp) -------------------------------
    // A "player_move" from the server: applied as a local move would be. A piece
    // move of the seat to move that cannot be played takes that seat's turn without
    // changing the board (the server has counted it as a move); any other move that
    // is no legal move of the game being played or observed is ignored.
    void Handle_received_move(const QString& text);
    // The seat to move's turn ends without a move: the board stays as it is, the
    // seat counts as having passed, and the turn rule goes on (it may end the game).
    void Take_turn_without_move();
    // Whether a decoded move may be applied to the position as it stands: the seat
    // to move, its own piece from its tray, a drop the mouse could make. Why not,
    // when it may not (empty when it may).
    QString Received_move_refusal(const PlayerMove& move);
    // The console line of a move of the seat to move that cannot be played, with why.
    void Report_unplayable_move(const QString& refusal);

    // ---- Lobby tables (client/lobby.cpp) ----------------------------------------
    void Add_remove_game(bool add, bool sought, int id, const QString& text);
    void Add_remove_player(bool add, int key, int id, const QString& text);
    void Request_players_list();
    void Request_sought_games_list();
    void Request_active_games_list();
    void Empty_sought_games_table();
    void Empty_active_games_table();
    void Empty_players_table();
    // The board the server's numbering names at this position of `boards`, or null
    // when the boards file holds none there (position 0, the working copy, is none).
    const BoardPiecesSpec* Listed_board(qint64 position) const;
    // A game or player text may carry any number of fields; cells past this column
    // are not made, so a hostile text cannot grow a table without bound.
    static constexpr int max_lobby_columns = 64;
    // The row records follow a user's sort: each model's layout change re-reads
    // them from persistent indexes taken just before it.
    Lobby_rows* Lobby_rows_of(const QObject* model);
    void Follow_lobby_sorting(QStandardItemModel* model);
    void Anchor_lobby_rows();
    void Reread_lobby_rows();
    QList<QPair<QPair<int, int>, QPersistentModelIndex>> lobby_row_anchors;
    // The rows that removals (and replacements) pushed during a reading of frames
    // leave stay, retired in the row records, until the next message that is no
    // lobby push or, once the reading stopped, a slice's time later (at most
    // max_lobby_removal_wait_ms); then each table loses them at once, so that a view
    // hears of them in one or two changes rather than one per row (each costs a
    // pass over the table). Outside a reading a row goes at once.
    static bool Is_lobby_push(const QString& message);
    void Apply_lobby_removals();
    void Apply_lobby_removals_soon();
    static constexpr qint64 max_lobby_removal_wait_ms = 100;
    bool lobby_removals_due = false;
    // The retired rows' anchors, for a sort that comes before their end.
    QList<QPersistentModelIndex> lobby_retired_anchors;
    // Set while the removals rearrange a model, whose layout change the row records
    // must then not follow: they are already taken.
    bool applying_lobby_removals = false;
    // ---- Lobby: joining and observing (client/lobby.cpp) ------------------------
    void Sought_game_selected(int id, int seat);
    void Active_game_selected(int id);
    void Observe_active_game();

    // ---- Login and logout (client/login.cpp) ------------------------------------
    void Login_or_register();
    void Logout();

    // ---- Seeking a game (client/seeking.cpp) ------------------------------------
    void Seek_game();
    // Begins the game that the server's description names, to be played or, when
    // observed, watched without a seat; false, with the game and the document as they
    // were, for a description it ignores or refuses.
    bool Play_sought_game(const QString& description, bool observed = false);

    // ---- Chat (client/chat.cpp) ---------------------------------------------------
    void Send_chat_message(int target, const QString& text);

    // ---- Player statistics (client/player_statistics.cpp) -----------------------
    void Player_statistics();
    // The console lines of the server's "player_stats" answer (its argument text).
    void Write_player_statistics(const QString& body);

    // ---- Mouse and keyboard input (frontend/input.cpp) --------------------------
protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
public:
    // Finds the column under the point and picks up the piece there when it may be
    // moved; the caller reads only the seat (-1: the point is in no column).
    void Get_player_piece_clicked(QPoint point, bool* in_piece_box, int* seat,
                                  int* piece_index);
    // The board tile drawn under a widget point, within one tile radius; null if none.
    Tile* Board_tile_under(QPoint widget_point) const;
    bool Seat_may_act(int seat) const;
    bool Piece_may_be_picked_up(const TilingSequence* piece) const;
    // drop_allowed for the dragged piece as it is now turned, at the hover tile.
    void Test_drop_of_dragged_piece();

    // =============================================================================
    // The document. Members are public: the engine, the front end and the client
    // all work on them, and the tests inspect them.

    // Login state and identity
    QString app_title = QStringLiteral("Quorbel");
    // Every warning box of the widget goes through this hook, so that a test can
    // watch the reports in place of a box. The default opens a window-modal box and
    // returns at once: loading goes on, as it should, while the box is up.
    std::function<void(QWidget* parent, const QString& title, const QString& text)>
        report_warning = Show_warning_box;
    // The modal boxes that block until the user closes them (the server's
    // "message", the login results, the client's information boxes) go through
    // these hooks, so that a test answers them in place of a user. The defaults are
    // the toolkit's application-modal boxes.
    static void Show_modal_information_box(QWidget* parent, const QString& title,
                                           const QString& text);
    static void Show_modal_warning_box(QWidget* parent, const QString& title,
                                       const QString& text);
    static int Run_dialog(QDialog* dialog);
    std::function<void(QWidget* parent, const QString& title, const QString& text)>
        report_information = Show_modal_information_box;
    std::function<void(QWidget* parent, const QString& title, const QString& text)>
        report_modal_warning = Show_modal_warning_box;
    // Run the login and seek dialogs modally and give the result (QDialog::Accepted
    // or not).
    std::function<int(QDialog* dialog)> run_login_dialog = Run_dialog;
    std::function<int(QDialog* dialog)> run_seek_dialog = Run_dialog;
    static constexpr int client_version = 1;
    bool credentials_valid = false;
    // "register::" requests sent on this connection that no "register_response" has
    // answered yet: a refusal that answers none is no answer to this client.
    int registrations_unanswered = 0;
    bool disconnecting = false;
    QString email;
    QString password;
    bool logged_in = false;
    int player_id = 0;
    QString player_name = QStringLiteral("Player not logged in to server");
    int player_rating = 0;
    int previous_rating = 0;
    int selected_player_id = 0;
    int local_seat = -1;  // -1: the local player holds no seat

    // Switched-off modes: false from construction, and nothing sets them true.
    bool designer_mode = false;
    bool debug_mode = false;
    bool show_tile_ids = false;
    bool show_partition_tree = false;
    bool show_path_loops = false;
    bool show_piece_boxes = false;

    // Game
    int game_state = GAME_NONE;
    int game_id = 1;
    // The game shown began from the server's description (played or observed); the
    // reset before every board clears it.
    bool online_game = false;
    // The server's "game_over" of the game shown has been handled: it ends the game
    // and adjusts the rating once.
    bool game_over_received = false;
    // The game shown has been scored here: its scores and winners are its own. A
    // game that ended otherwise (its connection lost, say) has none.
    bool game_scored = false;
    // The game this client last played online (0: none yet). The server's verdict
    // on it takes a moment and may come when another game is shown already: it
    // still rates the player, once, and the result kept from the game's scoring
    // here (when it was scored here) goes with it to the console.
    int played_game_id = 0;
    bool played_game_rated = false;
    bool played_game_scored = false;
    Game_result played_game_result;
    // The games this client asked to watch since its connection was made and its
    // last played game began: only their beginnings are shown.
    QSet<int> observation_requests;
    QString game_description;
    int time_limit_seconds = 300;
    int player_count = 2;
    QString player_names[3] = {QStringLiteral("Player 1"), QStringLiteral("Player 2"),
                               QStringLiteral("Player 3")};
    int player_ratings[3] = {protocol::starting_rating, protocol::starting_rating,
                             protocol::starting_rating};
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
    // Keyed by interior; a map, not a hash, so that every process captures the
    // loops in the same (ascending key) order.
    QMultiMap<QString, QList<Tile*>*> path_loops;
    // The same loops by a hash of their tiles in order, so that the duplicate rule
    // compares a candidate only with loops that can equal it. Used for lookup only.
    QMultiHash<size_t, const QList<Tile*>*> path_loop_fingerprints;
    // The same loops' interior key ids as numbers, so that neither the capture nor
    // the next search reads them back out of the key's text.
    QHash<const QList<Tile*>*, std::vector<int>> path_loop_interior_ids;
    // The flat copy of the board the last loop search tested on; its links, which no
    // capture changes, serve that move's capture floods too.
    Loop_board loop_board;
    // The loop search's working memory, kept from one move to the next.
    Loop_search_store loop_search_store;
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
    // The ids of the board tiles the last piece build marked as its scaffold: the
    // next build clears these, not the whole board.
    QList<int> scaffold_marked_ids;

    // Board definitions
    QVector<BoardPiecesSpec*> boards;  // [0] the working copy, then the boards file
    BoardPiecesSpec* current_board = nullptr;
    QString boards_file_name = QStringLiteral("boards.txt");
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
    // The fixed sizes of the layout, in pixels; the rest the layout works out.
    static constexpr int board_pen_width = 2;
    static constexpr int piece_pen_width = 1;
    static constexpr int tile_gap = 0;
    static constexpr int board_fit_margin = 20;
    static constexpr int margin = 8;
    static constexpr int button_width = 55;
    static constexpr int button_height = 20;
    static constexpr int player_info_height = 50;
    static constexpr int info_text_height = 15;
    static constexpr int icon_size = 16;
    static constexpr int toolbar_icon_size = 32;
    static constexpr float default_board_tile_radius = 60.0f;
    // The tray tile radius before any fit, which shrinks it when the strip of trays
    // would be wider than max_piece_area_width.
    static constexpr float unfitted_piece_tile_radius = 9.0f;
    float piece_tile_radius = unfitted_piece_tile_radius;
    static constexpr float min_board_tile_radius = 9.0f;
    static constexpr int max_piece_area_width = 300;
    int piece_area_width = 300;
    static constexpr int min_player_column_width = 130;
    int player_column_width = 146;
    static constexpr float pi = 3.14159274f;
    // Construction builds the board outlines at this radius; every fit of the board
    // builds them anew before anything draws them.
    float board_tile_radius = default_board_tile_radius;
    float target_board_tile_radius = default_board_tile_radius;
    float tiling_extent = 0.0f;
    int trays_top = 0;

    // Input state
    bool panning = false;
    QPoint pan_start;
    QSize pan_drag{0, 0};
    QSize pan_offset{0, 0};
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
    QColor colors[10] = {Qt::red,  Qt::darkRed,  Qt::green,   Qt::darkGreen,
                         Qt::blue, Qt::darkBlue, Qt::cyan,    Qt::darkCyan,
                         Qt::magenta, Qt::darkMagenta};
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
    bool reading_from_server = false;  // the reading loop is never re-entered
    // The longest the reading loop handles frames before it lets the event loop
    // run (well inside the tenth of a second a window may freeze); what is left is
    // read on in a resumption queued behind it. At 0 every frame is a slice.
    qint64 read_slice_ms = 30;
    // Bytes a message may find queued for the server before the connection is
    // given up: far beyond anything an answering server lets pile up, and small
    // enough that one that stops reading costs the client little.
    static constexpr qint64 max_send_queue_bytes = 4 * 1024 * 1024;
    bool reading_resumption_pending = false;
    // The server closed while frames it sent before were still waiting.
    bool server_close_pending = false;
    int inactivity_limit_seconds = 300;
    QElapsedTimer last_sent_time;
    QHash<int, QString> sought_game_texts;
    QHash<int, QString> active_game_texts;
    QHash<int, QString> player_texts;
    Lobby_rows sought_game_rows;
    Lobby_rows active_game_rows;
    Lobby_rows player_rows;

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

signals:
    // What the widget reports to the window around it. The main window connects
    // these when it builds the widget; a widget without a window reports to no one.
    // A confirmation for the status bar ("Game saved"), shown for `milliseconds`.
    void Status_message(const QString& text, int milliseconds);
    // A game file was saved or opened: it names the document from now on.
    void Game_file_named(const QString& file_name);
    // An opened game replaced the working board, which the designer controls show.
    void Working_board_replaced(BoardPiecesSpec* definition);
    // The capture after a move recorded these loops, one line each (`path_loop_lines`).
    void Loop_lines_recorded(const QList<QString>& lines);
    // A new game, played or watched, replaced the document: no file holds it yet.
    void Game_begun();

private slots:
    // The slots keep one fixed declaration order (it is their meta-object order):
    // Game_review_start_over, Game_review_next_move, Begin_game_from_tiling_thread,
    // Timer_game, Timer_disconnect, Timer_animating_board_appearance,
    // Timer_animating_construction, Timer_territory_capture_pieces,
    // Timer_territory_capture_loop, Timer_game_over, Timer_scrolling,
    // Player_1..3_pass, Player_1..3_pass_all, Player_1..3_resign, Player_1..3_abort,
    // Server_connected, Server_disconnected, Monitor_socket_state,
    // Display_client_server_error, Read_from_server.
    void Game_review_start_over();
    void Game_review_next_move();
    void Begin_game_from_tiling_thread();
    void Timer_game();
    void Timer_disconnect();
    void Timer_animating_board_appearance();
    void Timer_animating_construction();
    void Timer_territory_capture_pieces();
    void Timer_territory_capture_loop();
    void Timer_game_over();
    void Timer_scrolling();
    void Player_1_pass();
    void Player_2_pass();
    void Player_3_pass();
    void Player_1_pass_all();
    void Player_2_pass_all();
    void Player_3_pass_all();
    void Player_1_resign();
    void Player_2_resign();
    void Player_3_resign();
    void Player_1_abort();
    void Player_2_abort();
    void Player_3_abort();
    void Server_connected();
    void Server_disconnected();
    void Monitor_socket_state(QAbstractSocket::SocketState socketState);
    void Display_client_server_error(QAbstractSocket::SocketError socketError);
    void Read_from_server();
};
