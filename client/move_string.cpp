// The move string: how a move travels between the clients of an online game, as
// "player_move::<game id>=<move>".
//
// Assumption to keep in mind: the seat is the game's own seat number, the same on
// every client, and the piece and tile numbers are ids that every client's growth
// and dealing give the same objects.
#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"
#include "client/server_number.h"
#include "protocol/message.h"

QString RenderArea::Get_player_move_as_string(const PlayerMove* move) const
{
    QString text = QStringLiteral("player_move::%1=").arg(game_id);
    switch (move->Kind()) {
    case MOVE_PASS:
        return text + QStringLiteral("pass,%1,").arg(move->seat);
    case MOVE_PASS_ALL:
        return text + QStringLiteral("pass_all,%1,").arg(move->seat);
    case MOVE_RESIGN:
        return text + QStringLiteral("resign,%1,").arg(move->seat);
    case MOVE_PIECE:
        break;
    }
    // The piece move is the one without a comma at its end.
    return text + QStringLiteral("piece,%1,%2,%3,%4,%5")
                      .arg(move->seat)
                      .arg(move->piece)
                      .arg(move->tile)
                      .arg(move->rotation)
                      .arg(move->board_tile);
}

PlayerMove* RenderArea::Get_player_move_from_string(const QString& text) const
{
    // The game id before "=" is not compared: the move applies to the game shown.
    const QStringList parts = text.split(QLatin1Char('='), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return nullptr;
    const QStringList fields = protocol::Fields(parts[1]);
    const QString& word = fields[0];

    auto* move = new PlayerMove;
    move->pass = word == QLatin1String("pass");
    move->pass_all = word == QLatin1String("pass_all");
    move->resign = word == QLatin1String("resign");
    const bool piece_move = word == QLatin1String("piece");
    const bool without_piece = move->pass || move->pass_all || move->resign;
    if ((!piece_move && !without_piece) || fields.size() < (piece_move ? 6 : 2)) {
        delete move;
        return nullptr;
    }
    // A number too large for the client gives no move; the range of each is checked
    // below.
    int numbers[5] = {0, -1, -1, -1, -1};
    for (int i = 0; i < (piece_move ? 5 : 1); ++i) {
        if (!Server_number(fields[1 + i], &numbers[i])) {
            delete move;
            return nullptr;
        }
    }
    move->seat = numbers[0];
    move->piece = numbers[1];
    move->tile = numbers[2];
    move->rotation = numbers[3];
    move->board_tile = numbers[4];

    // Every number indexes an array of this client: a negative one names nothing
    // either.
    bool exists = move->seat >= 0 && move->seat < player_count && move->seat < 3;
    if (exists && piece_move) {
        const TilingSequence* piece = move->piece >= 0 && move->piece < pieces.size()
                                          ? pieces[move->piece]
                                          : nullptr;
        exists = piece && move->tile >= 0 && move->tile < piece->tiles.size()
                 && move->rotation >= 0 && move->rotation < piece->sides
                 && move->board_tile >= 0 && move->board_tile < tiles.size();
    }
    if (!exists) {
        delete move;
        return nullptr;
    }
    return move;
}
