// The move string: how a move travels between the clients of an online game, as
// "player_move::<game id>=<move>".
//
// Assumption to keep in mind: the seat is the game's own seat number, the same on
// every client, and the piece and tile numbers are ids that every client's growth
// and dealing give the same objects.
#include "engine/player_move.h"
#include "frontend/renderarea.h"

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
    // Decoding comes with the client core.
    Q_UNUSED(text);
    return nullptr;
}
