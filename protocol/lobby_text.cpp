// Writing the lobby's texts and taking list bodies apart.
#include "protocol/lobby_text.h"

namespace protocol {

// Six fixed fields in the game_text positions, then id, name and rating for each seated player, so
// one seated player gives 9 fields and three give 15.
QString Encode_game_text(const Lobby_game& game)
{
    QStringList fields{QString::number(game.time_limit),   game.shape,
                       QString::number(game.board_index),  QString::number(game.minimum_rank),
                       QString::number(game.players),      QString::number(game.creator_id)};
    for (const Lobby_player& player : game.seated)
        fields << QString::number(player.id) << player.name << QString::number(player.rating);
    return fields.join(QLatin1Char(','));
}

// The five fields follow the player_text positions, key first; availability travels as the word
// "yes" or "no".
QString Encode_player_text(int key, int id, const QString& name, int rating, bool available)
{
    return QStringList{QString::number(key), QString::number(id), name, QString::number(rating),
                       available ? QStringLiteral("yes") : QStringLiteral("no")}
        .join(QLatin1Char(','));
}

QString List_entry(int number, const QString& text)
{
    return QString::number(number) + QLatin1Char('=') + text;
}

QString List_body(const QStringList& entries)
{
    return entries.join(QLatin1Char(':'));
}

QStringList List_entries(const QString& body)
{
    // Splitting "" would give one empty entry, so an empty body returns none instead; empty parts
    // between two ":" in a non-empty body are still kept.
    if (body.isEmpty())
        return {};
    return body.split(QLatin1Char(':'), Qt::KeepEmptyParts);
}

}  // namespace protocol
