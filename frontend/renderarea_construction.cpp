// Construction and tear-down of the board widget. Every member's start value is
// its declaration's (frontend/renderarea.h); the constructor holds only the steps
// that build something, in a fixed order: later steps read what earlier ones built
// (the boards need the document reset), and the connection comes last so that
// nothing reaches the socket slots before the main window has handed over its
// console.
#include "frontend/renderarea.h"

#include <QPushButton>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "frontend/login_register_dialog.h"
#include "frontend/seek_dialog.h"
#include "protocol/constants.h"

namespace {

// Sound files are looked up relative to the working directory, which start-up
// makes the executable's directory. Without an audio device the effect stays
// silent and nothing fails.
QSoundEffect* Create_sound(const char* file_name)
{
    // Without an output device there is nothing to play on, and Qt Multimedia's
    // sample cache can then deadlock at exit; the game stays silent instead.
    if (QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    auto* sound = new QSoundEffect;
    sound->setSource(QUrl::fromLocalFile(QString::fromLatin1(file_name)));
    return sound;
}

}  // namespace

RenderArea::RenderArea(QWidget* parent, Connection_steps connection_steps) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    Fill_piece_sequences();

    connect(&tiling_thread, &Thread::Begin_game_signal, this,
            &RenderArea::Begin_game_from_tiling_thread);

    login_dialog = new LoginRegisterDialog(this);
    seek_dialog = new SeekDialog(this);
    // The back pointer comes before the first shape row: inserting it makes row 0
    // current, which lists the boards through the dialog's back pointer.
    seek_dialog->render_area = this;
    seek_dialog->players_minimum_rank_edit->setText(QString::number(protocol::starting_rating));
    seek_dialog->tile_shape_combobox->insertItems(
        0, QStringList() << protocol::Shape_word(SHAPE_HEX) << protocol::Shape_word(SHAPE_QUAD));

    for (int seat = 0; seat < 3; ++seat) {
        pass_buttons[seat] = new QPushButton(QStringLiteral("Pass"), this);
        pass_all_buttons[seat] = new QPushButton(QStringLiteral("Pass All"), this);
        resign_buttons[seat] = new QPushButton(QStringLiteral("Resign"), this);
        abort_buttons[seat] = new QPushButton(QStringLiteral("Abort"), this);
    }
    Set_visible_game_play_buttons(false);
    // Seat 0 is "Player 1"; every Pass button first, then Pass All, Resign, Abort.
    using SeatSlot = void (RenderArea::*)();
    const SeatSlot pass_slots[3] = {&RenderArea::Player_1_pass, &RenderArea::Player_2_pass,
                                    &RenderArea::Player_3_pass};
    const SeatSlot pass_all_slots[3] = {&RenderArea::Player_1_pass_all,
                                        &RenderArea::Player_2_pass_all,
                                        &RenderArea::Player_3_pass_all};
    const SeatSlot resign_slots[3] = {&RenderArea::Player_1_resign, &RenderArea::Player_2_resign,
                                      &RenderArea::Player_3_resign};
    const SeatSlot abort_slots[3] = {&RenderArea::Player_1_abort, &RenderArea::Player_2_abort,
                                     &RenderArea::Player_3_abort};
    for (int seat = 0; seat < 3; ++seat)
        connect(pass_buttons[seat], &QPushButton::clicked, this, pass_slots[seat]);
    for (int seat = 0; seat < 3; ++seat)
        connect(pass_all_buttons[seat], &QPushButton::clicked, this, pass_all_slots[seat]);
    for (int seat = 0; seat < 3; ++seat)
        connect(resign_buttons[seat], &QPushButton::clicked, this, resign_slots[seat]);
    for (int seat = 0; seat < 3; ++seat)
        connect(abort_buttons[seat], &QPushButton::clicked, this, abort_slots[seat]);

    restart_button = new QPushButton(QStringLiteral("Re-start game"), this);
    next_move_button = new QPushButton(QStringLiteral("Next move"), this);
    restart_button->setMinimumWidth(100);
    next_move_button->setMinimumWidth(100);
    next_move_button->hide();
    restart_button->hide();
    connect(restart_button, &QPushButton::clicked, this, &RenderArea::Game_review_start_over);
    connect(next_move_button, &QPushButton::clicked, this, &RenderArea::Game_review_next_move);

    // A widget that never connects is a headless replay or a test: it stays silent,
    // and does not even ask for an audio device.
    if (connection_steps == Connection_steps::run) {
        begin_sound = Create_sound("sounds/radarping.wav");
        piece_sound = Create_sound("sounds/play_piece.wav");
        capture_sound = Create_sound("sounds/blip.wav");
        end_sound = Create_sound("sounds/radarping.wav");
    }

    Define_board_tile_polygons();
    Define_piece_tile_polygons();

    Delete_document();
    Delete_animating_board_timer();

    Delete_all_boards();
    Create_default_board();
    Load_boards();

    Delete_player_moves();

    if (connection_steps == Connection_steps::skip)
        return;

    // The connection comes last. Its outcome reaches the slots only through the
    // event loop, which first runs once the main window has handed over its console.
    Create_server_socket();
    Read_server_info();
    Connect_to_server();

    // The inactivity timer runs for the widget's whole life.
    disconnect_timer = new QTimer(this);
    connect(disconnect_timer, &QTimer::timeout, this, &RenderArea::Timer_disconnect);
    disconnect_timer->start(20000);

    last_sent_time.start();
}

RenderArea::~RenderArea()
{
    // A running growth reads current_board: stop it before the boards are freed.
    Stop_tiling_thread();
    Delete_all_boards();
    Delete_player_moves();
    Delete_document();
    Delete_animating_board_timer();

    delete login_dialog;
    login_dialog = nullptr;
    delete seek_dialog;
    seek_dialog = nullptr;

    for (int seat = 0; seat < 3; ++seat) {
        for (QPushButton** button : {&pass_buttons[seat], &pass_all_buttons[seat],
                                     &resign_buttons[seat], &abort_buttons[seat]}) {
            delete *button;
            *button = nullptr;
        }
    }
    delete next_move_button;
    next_move_button = nullptr;
    delete restart_button;
    restart_button = nullptr;

    // The sounds have no parent object, so nothing else would free them.
    delete begin_sound;
    begin_sound = nullptr;
    delete piece_sound;
    piece_sound = nullptr;
    delete capture_sound;
    capture_sound = nullptr;
    delete end_sound;
    end_sound = nullptr;

    // Logs out when logged in and waits up to a second for the socket to close.
    Disconnect_from_server();

    delete socket;
    socket = nullptr;
}

QSize RenderArea::sizeHint() const
{
    return QSize(600, 600);
}

QSize RenderArea::minimumSizeHint() const
{
    return QSize(400, 400);
}
