// The console: one coloured line per event in the main window's rich-text view.
// Lines are written as plain text in the kind's colour, so callers pass plain text;
// a text from the server goes through Shown_server_text first, which bounds it and
// keeps it from reordering the client's words around it.
#include "frontend/renderarea.h"

#include "frontend/server_text.h"

#include <QColor>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

namespace {

// The console keeps at least its last 10,000 lines; older ones go as new ones come,
// so a long session or a burst of chat costs the same memory and layout as a short
// one. They go a thousand at a time: the view moves every line it keeps for each
// removal at the top, a few milliseconds whether one line goes or a thousand.
constexpr int kept_console_lines = 10000;
constexpr int console_lines_dropped_at_once = 1000;

// The colour of each console kind, as the colour names of its font tag read; an
// unknown kind has none and shows nothing.
QColor Color_of_kind(const QString& kind)
{
    static const QColor black(QStringLiteral("black"));
    static const QColor blue(QStringLiteral("blue"));
    static const QColor red(QStringLiteral("red"));
    static const QColor dark_magenta(QStringLiteral("darkmagenta"));
    if (kind == QLatin1String("server_message"))
        return black;
    if (kind == QLatin1String("chat_message"))
        return blue;
    if (kind == QLatin1String("game_info_message"))
        return red;
    if (kind == QLatin1String("game_info_message_type2") ||
        kind == QLatin1String("registration_login_message"))
        return dark_magenta;
    return QColor();
}

}  // namespace

void RenderArea::Append_console_message(const QString& kind, const QString& text)
{
    // A board widget without a window (the engine's tests) has no console.
    if (!console)
        return;
    const QColor color = Color_of_kind(kind);
    if (!color.isValid())
        return;
    QTextDocument* document = console->document();
    // The client's lines are English: each reads left to right. Guessed from its
    // text, a line would take its direction from its first letter, and a name of
    // right-to-left letters that opens a line would turn the whole line around
    // (the view's guess does not look past an isolate).
    if (document->defaultTextOption().textDirection() != Qt::LeftToRight) {
        QTextOption option = document->defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        document->setDefaultTextOption(option);
    }

    // Lines go in at the end, in the order of their events, wherever the user has
    // clicked into the view: a line put at the text cursor would land inside an
    // older game's lines and out of sight. The view follows new lines while it shows
    // the last one; a user who scrolled up to read keeps the place.
    QScrollBar* vertical = console->verticalScrollBar();
    const int top = vertical->value();
    const bool follow = top >= vertical->maximum();

    // Each line is a block of its own, so a new line lays out alone; the document
    // ends in an empty block, in which each line is written.
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // One edit: the view lays the document out once for the line, not per step.
    cursor.beginEditBlock();
    if (!cursor.atBlockStart())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(color);
    cursor.insertText(text, format);
    cursor.insertBlock();
    cursor.endEditBlock();

    if (follow)
        vertical->setValue(vertical->maximum());

    // One block more than the lines: the document ends in an empty one. A separate
    // edit, so that the view moves the kept lines instead of laying them out again.
    const int blocks = document->blockCount();
    if (blocks > kept_console_lines + console_lines_dropped_at_once + 1) {
        const qreal height = document->size().height();
        QTextCursor oldest(document);
        oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor,
                            blocks - (kept_console_lines + 1));
        oldest.removeSelectedText();
        // The lines read by a user who scrolled up move up with the dropped ones.
        if (!follow)
            vertical->setValue(top - int(height - document->size().height()));
    }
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
            winner_names << Shown_server_text(result.player_names[seat]);
    }
    Append_console_message(game_info,
                           winner_names.join(QStringLiteral(" and ")) +
                               (result.tied ? QStringLiteral(" tied for the game win.")
                                            : QStringLiteral(" wins the game.")));

    for (int seat = 0; seat < result.player_count; ++seat)
        Append_console_message(game_info,
                               Shown_server_text(result.player_names[seat]) + QStringLiteral(" = ") +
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
        players += Shown_server_text(player_names[seat]);
        if (logged_in)
            players += QStringLiteral(" (") + QString::number(player_ratings[seat]) +
                       QLatin1Char(')');
        if (seat < player_count - 1)
            players += QStringLiteral(" vs. ");
    }
    Append_console_message(game_info, players);

    // A stored name keeps the blank the boards file's reader puts before each word.
    Append_console_message(game_info, QStringLiteral("Game type: ") +
                                          current_board->name.trimmed() +
                                          QStringLiteral(", players = ") +
                                          QString::number(player_count) +
                                          QStringLiteral(", time = ") +
                                          QString::number(time_limit_seconds / 60) +
                                          QStringLiteral(" minutes"));

    Append_console_message(game_info, (logged_in ? QStringLiteral("Player ") : QString()) +
                                          Shown_server_text(player_names[player_to_move]) +
                                          QStringLiteral(" to move first."));
}
