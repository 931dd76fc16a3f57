// The console: one coloured line per event in the main window's rich-text view.
// Every line is escaped here, so callers pass plain text, also text that comes
// from the server or from other players.
#include "frontend/renderarea.h"

#include <QTextCursor>
#include <QTextEdit>

namespace {

// The opening tag of each console kind; an unknown kind shows nothing.
QString Opening_tag_of_kind(const QString& kind)
{
    if (kind == QLatin1String("server_message"))
        return QStringLiteral("<font color=black>");
    if (kind == QLatin1String("chat_message"))
        return QStringLiteral("<font color=blue>");
    if (kind == QLatin1String("game_info_message"))
        return QStringLiteral("<font color=red>");
    if (kind == QLatin1String("game_info_message_type2") ||
        kind == QLatin1String("registration_login_message"))
        return QStringLiteral("<font color=darkmagenta>");
    return QString();
}

}  // namespace

void RenderArea::Append_console_message(const QString& kind, const QString& text)
{
    // A board widget without a window (the engine's tests) has no console.
    if (!console)
        return;
    const QString opening = Opening_tag_of_kind(kind);
    if (opening.isEmpty())
        return;
    // Each line is a block of its own: lines kept as line breaks inside one block
    // would make the view lay out every earlier line again for each new one.
    // At the view's insertion point, not at the end: a click into the console moves
    // where later lines go. A copy of the view's cursor writes, so the view's own
    // cursor moves on past the line without scrolling the view.
    QTextCursor cursor = console->textCursor();
    cursor.insertHtml(opening + text.toHtmlEscaped() + QStringLiteral("</font>"));
    cursor.insertBlock();
}

void RenderArea::Display_game_results_except_rank()
{
    Display_game_results(Shown_game_result());
}

void RenderArea::Display_game_results(const Game_result& result)
{
    const QString game_info = QStringLiteral("game_info_message");

    QString heading = QStringLiteral("=> Scoring game");
    if (logged_in)
        heading += QLatin1Char(' ') + QString::number(result.game_id);
    Append_console_message(game_info, heading + QLatin1Char(':'));

    QStringList winner_names;
    for (int seat = 0; seat < result.player_count; ++seat) {
        if (result.winners[seat])
            winner_names << result.player_names[seat];
    }
    Append_console_message(game_info,
                           winner_names.join(QStringLiteral(" and ")) +
                               (result.tied ? QStringLiteral(" tied for the game win.")
                                            : QStringLiteral(" wins the game.")));

    for (int seat = 0; seat < result.player_count; ++seat)
        Append_console_message(game_info,
                               result.player_names[seat] + QStringLiteral(" = ") +
                                   QString::number(result.scores[seat]));
}

void RenderArea::Write_new_game_info_to_console()
{
    const QString game_info = QStringLiteral("game_info_message");

    QString players = game_state == GAME_OBSERVING ? QStringLiteral("=> Observing game")
                                                   : QStringLiteral("=> Creating game");
    if (logged_in)
        players += QLatin1Char(' ') + QString::number(game_id);
    players += QStringLiteral(": ");
    for (int seat = 0; seat < player_count; ++seat) {
        players += player_names[seat];
        if (logged_in)
            players += QStringLiteral(" (") + QString::number(player_ratings[seat]) +
                       QLatin1Char(')');
        if (seat < player_count - 1)
            players += QStringLiteral(" vs. ");
    }
    Append_console_message(game_info, players);

    Append_console_message(game_info, QStringLiteral("Game type: ") + current_board->name +
                                          QStringLiteral(", players = ") +
                                          QString::number(player_count) +
                                          QStringLiteral(", time = ") +
                                          QString::number(time_limit_seconds / 60) +
                                          QStringLiteral(" minutes"));

    Append_console_message(game_info, (logged_in ? QStringLiteral("Player ") : QString()) +
                                          player_names[player_to_move] +
                                          QStringLiteral(" to move first."));
}
