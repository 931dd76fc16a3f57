// The game clocks: per seat the time used while it was to move, and the time left
// as "mm:ss". Every client measures the time itself; from the server come only the
// limit and the notice that a clock ran out.
//
// Under a limit of an hour only the minutes and seconds of a seat's used time
// count, as the clock was built: a seat that has used 61 minutes counts as 1
// minute. A limit of an hour or more counts the hours too, or it could never run out.
#include "engine/player_move.h"
#include "frontend/renderarea.h"
#include "frontend/server_text.h"
#include "protocol/game_report.h"
#include "protocol/turn_rule.h"

#include <QTimer>

#include <algorithm>

namespace {

// The time left as "mm:ss"; empty for an hour or more, which the text cannot show.
QString Clock_text(int seconds_left)
{
    return QTime(0, seconds_left / 60, seconds_left % 60).toString(QStringLiteral("mm:ss"));
}

}  // namespace

int RenderArea::Seconds_used(int seat) const
{
    const QTime& used = time_used[seat];
    if (!used.isValid())
        return 0;  // a clock that has not started yet has used nothing
    const int hours = time_limit_seconds >= 60 * 60 ? used.hour() : 0;
    return hours * 60 * 60 + used.minute() * 60 + used.second();
}

void RenderArea::Start_player_clocks()
{
    for (int seat = 0; seat < player_count && seat < 3; ++seat) {
        time_used[seat] = QTime(0, 0);
        clock_texts[seat] = Clock_text(std::max(0, time_limit_seconds));
    }
    turn_time.start();

    // A review is never timed, and in a finished game nothing runs any more.
    if (game_state == GAME_PLAYING || game_state == GAME_OBSERVING) {
        Delete_game_timer();
        game_timer = new QTimer(this);
        connect(game_timer, &QTimer::timeout, this, &RenderArea::Timer_game);
        game_timer->start(500);
    }
}

void RenderArea::Update_player_clock()
{
    if (player_to_move < 0 || player_to_move > 2)
        return;
    // Before the clocks start there is no turn to charge.
    const qint64 elapsed = turn_time.isValid() ? turn_time.restart() : 0;
    QTime& used = time_used[player_to_move];
    used = (used.isValid() ? used : QTime(0, 0)).addMSecs(int(std::min<qint64>(elapsed, 86400000)));

    const int seconds_left = std::max(0, time_limit_seconds - Seconds_used(player_to_move));
    clock_texts[player_to_move] = Clock_text(seconds_left);

    // A tick stopped by a time-out waits only for the expired seat's move: the turn
    // rule charges the seat at that move, and the seats still playing tick on.
    // While the tick runs, this charge is the tick's own.
    if (game_timer && !game_timer->isActive()
        && (game_state == GAME_PLAYING || game_state == GAME_OBSERVING))
        game_timer->start();
    update();
}

void RenderArea::Timer_game()
{
    Update_player_clock();
    // The time-out comes only once the limit is exceeded: the clock shows 00:00
    // for about a second first.
    if (Seconds_used(player_to_move) <= time_limit_seconds)
        return;

    // Stopped until the seat's move is made, here or by its own client.
    if (game_timer)
        game_timer->stop();

    // An observer waits for the forced move, which the expiring player's client sends.
    if (game_state != GAME_PLAYING)
        return;

    const QString name = player_names[player_to_move];
    if (logged_in) {
        if (player_to_move != local_seat)
            return;
        Write_to_server(protocol::Clock_expired_report(game_id, name));
    } else {
        Append_console_message(QStringLiteral("game_info_message"),
                               QStringLiteral("The clock expired for ") + Shown_server_text(name));
    }

    const Move_kind forced = protocol::Clock_expired_move(player_count);
    Game_make_next_move(New_move_without_piece(player_to_move, forced), true, true);
}
