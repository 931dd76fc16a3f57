// Player statistics ("player_stats": the last games and a summary line) and the
// clients' error reports, which are stored for the server's operator.
#include "server.h"

#include <climits>

#include "protocol/message.h"
#include "protocol/message_words.h"
#include "protocol/number.h"
#include "ratings.h"
#include "session.h"

namespace {

constexpr int recent_games = 20;
// A report is a few fields and one exception text; anything longer is not one.
constexpr int max_report_bytes = 8 * 1024;
// A client sends one report as it ends; a few allow for a report that crosses a
// reconnection, and no more can fill the disk.
constexpr int max_reports_per_session = 3;

// A record's first word: the outcome's own text, capitalised.
QString Outcome_word(Outcome outcome)
{
    QString word = Outcome_text(outcome);
    word[0] = word[0].toUpper();
    return word;
}

}  // namespace

void Server::Handle_player_stats(Session* session, const protocol::Message& message)
{
    int id = 0;
    if (!protocol::Number_in_range(protocol::First_field(message.arguments), INT_MIN, INT_MAX, &id)) {
        Ignore(session, message.command, "no player id");
        return;
    }
    if (!Within_budget(session, session->budgets.statistics, message,
                       "You are asking for statistics too often; please wait a moment."))
        return;
    const std::optional<Account> account = storage_.Account_by_id(id);
    if (!account) {
        session->Send(protocol::Message_text(protocol::Word::player_stats, QStringLiteral("No games are known for that player.")));
        return;
    }
    QStringList parts;
    for (const Game_record& game : storage_.Recent_games(id, recent_games)) {
        // Unlike the lobby texts and game descriptions, a statistics record names its
        // board by the client's list position, which puts its working copy first.
        const QString settings = QStringLiteral("%1,%2,%3")
                                     .arg(game.time_limit)
                                     .arg(game.shape)
                                     .arg(game.board_index + 1);
        // A game without a verdict has no score: no client's report stands for one.
        const bool unrated = game.outcome == Outcome::Unrated;
        parts << QStringList{Outcome_word(game.outcome),
                             unrated ? QStringLiteral("no verdict") : QString::number(game.score),
                             game.opponents.join(QStringLiteral(" and ")), settings,
                             game.ended.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral(" UTC")}
                     .join(QStringLiteral("><"));
    }
    const Player_totals totals = storage_.Totals(id);
    parts << QStringLiteral("Games %1, won %2, lost %3, tied %4, rating %5")
                 .arg(totals.games).arg(totals.won).arg(totals.lost).arg(totals.tied).arg(account->rating);
    session->Send(protocol::Message_text(protocol::Word::player_stats, parts.join(QStringLiteral("<>"))));
}

void Server::Handle_client_error(Session* session, const protocol::Message& message)
{
    // Sizes are counted in characters first, so a huge text is not converted.
    if (message.arguments.size() > max_report_bytes || message.arguments.toUtf8().size() > max_report_bytes) {
        Ignore(session, message.command, "a report above 8 KiB");
        return;
    }
    if (session->client_error_reports >= max_reports_per_session) {
        Ignore(session, message.command, "too many reports from this session");
        return;
    }
    ++session->client_error_reports;
    storage_.Record_client_error(session->account_id, message.arguments);
    qInfo("session %d: client error report stored", session->key());
}
