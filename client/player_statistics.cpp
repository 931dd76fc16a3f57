// A player's game statistics: asking the server for those of the player selected
// in the lobby, and writing its "player_stats" answer to the console.
//
// Assumption to keep in mind: a record's board index is a position in `boards`
// itself (not one past it, as in lobby rows and game descriptions).
#include "frontend/renderarea.h"

#include "frontend/server_text.h"
#include "protocol/message_words.h"
#include "protocol/number.h"

#include <QStringList>

void RenderArea::Player_statistics()
{
    if (!logged_in) {
        report_modal_warning(this, app_title, tr("You must login to view player statistics."));
        return;
    }
    if (selected_player_id <= 0) {
        report_information(this, app_title,
                           tr("First select a player whose game statistics you want to see."));
        return;
    }
    Write_to_server(protocol::Message_text(protocol::Word::player_stats,
                                          QString::number(selected_player_id) + QStringLiteral(",0")));
}

void RenderArea::Write_player_statistics(const QString& body)
{
    const QString kind = QStringLiteral("game_info_message_type2");
    Append_console_message(kind, QString());
    Append_console_message(kind, QStringLiteral("Statistics for selected player:"));

    const QStringList parts = body.split(QStringLiteral("<>"));
    for (int i = 0; i + 1 < parts.size(); ++i) {
        // result >< score >< opponents >< time,shape,board >< date
        const QStringList record = parts[i].split(QStringLiteral("><"));
        if (record.size() < 5)
            continue;
        const QStringList game = record[3].split(QLatin1Char(','));
        if (game.size() < 3)
            continue;
        const BoardPiecesSpec* board = Listed_board(protocol::Number(game[2]));
        const QString board_name = board ? board->name.trimmed() : tr("unknown board");
        Append_console_message(kind, QStringLiteral("* ") + Shown_server_text(record[0])
                                         + QStringLiteral(" (") + Shown_server_text(record[1])
                                         + QStringLiteral(") against ")
                                         + Shown_server_text(record[2])
                                         + QStringLiteral(" on [")
                                         + QString::number(protocol::Number(game[0]) / 60)
                                         + QStringLiteral(" min, ") + board_name
                                         + QStringLiteral("] at ") + Shown_server_text(record[4]));
    }
    Append_console_message(kind, Shown_server_text(parts.last()));
}
