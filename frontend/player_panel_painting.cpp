// Painting the player panel above the trays: per seat its name (elided to its
// column, with the rating after it when online), its clock while a game is played,
// the box the seat buttons lie over, and the icon of its last pass or resignation.
// Positions come from the layout; the buttons themselves are child widgets and paint
// themselves.
#include "frontend/renderarea.h"

#include "frontend/server_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

QFont RenderArea::Player_name_font()
{
    return QFont(QStringLiteral("Helvetica"), 10, QFont::Bold);
}

QString RenderArea::Player_name_line(int seat) const
{
    const QString rating = logged_in ? QStringLiteral(" (%1)").arg(player_ratings[seat])
                                     : QString();
    // Bounded first: eliding measures the whole text, at every repaint.
    const QFontMetrics metrics(Player_name_font());
    const int room = player_column_width - 2 * margin - metrics.horizontalAdvance(rating);
    const QString name = metrics.elidedText(Bounded_server_text(player_names[seat]),
                                            Qt::ElideRight, std::max(room, 0));
    return Shown_server_text(name) + rating;
}

void RenderArea::Paint_player_info(QPainter* painter) const
{
    if (game_state == GAME_NONE)
        return;

    const QPen outline_pen(QBrush(Qt::black), 1, Qt::SolidLine);
    const QBrush white(Qt::white, Qt::SolidPattern);
    painter->setPen(outline_pen);
    painter->setBrush(white);
    painter->drawRect(QRect(piece_area_rect.topLeft(), QPoint(piece_area_rect.right(), trays_top)));

    const QFont name_font = Player_name_font();
    const QFont clock_font(QStringLiteral("Helvetica"), 12, QFont::Bold);
    const int name_baseline = int(player_info_height * 0.5 + info_text_height * 0.5 - 10);
    const int clock_baseline = int(player_info_height * 0.5 + info_text_height);

    const int seats = std::min(player_count, 3);
    for (int s = 0; s < seats; ++s) {
        const int left = piece_area_rect.left() + s * player_column_width;
        const int right = left + player_column_width;

        painter->setPen(outline_pen);
        painter->setBrush(Seat_is_highlighted(s) ? QBrush(Seat_light_color(s), Qt::SolidPattern)
                                                 : white);
        painter->drawRect(QRect(QPoint(left, 0), QPoint(right, player_info_height)));

        painter->setPen(Qt::black);
        painter->setFont(name_font);
        painter->drawText(QPoint(left + margin, name_baseline), Player_name_line(s));

        if (game_state == GAME_PLAYING) {
            painter->setFont(clock_font);
            painter->drawText(QPoint(left + margin, clock_baseline), clock_texts[s]);
        }

        painter->setPen(outline_pen);
        painter->setBrush(white);
        painter->drawRect(QRect(QPoint(left, player_info_height), QPoint(right, trays_top)));

        // A resignation outranks a pass for the rest of the game, which outranks a pass.
        QString icon;
        if (resigned[s])
            icon = QStringLiteral(":/images/resign.png");
        else if (passed_all[s])
            icon = QStringLiteral(":/images/pass_all.png");
        else if (passed[s])
            icon = QStringLiteral(":/images/pass.png");
        if (!icon.isEmpty())
            Draw_icon(painter, status_icon_positions[s], icon_size, icon);
    }
}
