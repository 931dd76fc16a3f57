// Saved games: the board block of the board in play, then the player count and one
// line per recorded move, ended by -1. Opening one grows the same board and piece
// sets again and starts a review of its moves.
//
// Assumption to keep in mind: a saved game is outside input. It is read and checked
// whole, against the very board and pieces its moves name, before anything of the
// open document changes; a file that fails a check is refused and changes nothing.
#include "engine/player_move.h"
#include "frontend/renderarea.h"

#include <QApplication>
#include <QFile>
#include <QQueue>
#include <QTextStream>

#include <utility>

namespace {

// Far above any game on a board the growth can make; a larger file is refused
// before it is read, so that reading it stays bounded.
constexpr qint64 max_saved_game_bytes = 16 * 1024 * 1024;

// The board and piece sets that a definition grows into, grown aside from the open
// document. Which piece ids exist depends on the tile count and on the tiles
// omitted by distance, so only a real growth and dealing can tell which ids a saved
// game may name. It borrows the members that the growth's distance and omission
// steps and the dealing use, and gives them back untouched when it ends.
class BoardAside {
public:
    BoardAside(RenderArea* area, const BoardPiecesSpec& definition, int players)
        : area(area), definition(definition), board(&this->definition), player_count(players)
    {
        Swap_with_document();

        Tile* centre = new Tile(this->definition.shape, 0);
        centre->id = 0;
        area->center_tile = centre;
        area->next_tile_id = 1;
        area->tiles.append(centre);
        QQueue<Tile*> queue;
        queue.enqueue(centre);
        while (!queue.isEmpty()) {
            if (!queue.dequeue()->Create_and_queue_tile_neighbors(&this->definition,
                                                                  &area->next_tile_id, &queue,
                                                                  &area->tiles))
                break;
        }

        // The share dealt to each seat counts the tiles omitted by distance.
        centre->Assign_tiling_tile_coordinates(centre, nullptr, 0, area->default_board_tile_radius,
                                               float(area->tile_gap));
        area->Calculate_radii_and_steps_to_center_tile(area->default_board_tile_radius);
        area->Determine_tiles_omitted_by_distance();
        if (!area->designer_mode)
            area->Create_players_pieces(this->definition.large_piece_copies);
    }

    ~BoardAside()
    {
        area->Delete_player_piece_sets();
        qDeleteAll(area->tiles);
        area->tiles.clear();
        Swap_with_document();
    }

    BoardAside(const BoardAside&) = delete;
    BoardAside& operator=(const BoardAside&) = delete;

    // Why a move could not be replayed on this board, or nothing when every move can.
    QString Problem_with_moves(const QList<PlayerMove*>& moves) const
    {
        for (int i = 0; i < moves.size(); ++i) {
            const PlayerMove& move = *moves[i];
            const int number = i + 1;
            if (move.seat < 0 || move.seat >= area->player_count)
                return RenderArea::tr("move %1 is made by seat %2, which a game of %3 players "
                                      "does not have")
                    .arg(number).arg(move.seat).arg(area->player_count);
            if (move.Kind() != MOVE_PIECE)
                continue;
            if (move.piece < 0 || move.piece >= area->pieces.size())
                return RenderArea::tr("move %1 plays piece %2, but the board deals pieces 0 to %3")
                    .arg(number).arg(move.piece).arg(area->pieces.size() - 1);
            const TilingSequence* piece = area->pieces[move.piece];
            if (move.rotation < 0 || move.rotation >= piece->sides)
                return RenderArea::tr("move %1 turns piece %2 by %3 steps, but it has %4 "
                                      "rotations")
                    .arg(number).arg(move.piece).arg(move.rotation).arg(piece->sides);
            const int piece_tiles = int(piece->sequences[0].size()) + 1;
            if (move.tile < 0 || move.tile >= piece_tiles)
                return RenderArea::tr("move %1 holds piece %2 by its tile %3, but it has %4 "
                                      "tiles")
                    .arg(number).arg(move.piece).arg(move.tile).arg(piece_tiles);
            if (move.board_tile < 0 || move.board_tile >= area->tiles.size())
                return RenderArea::tr("move %1 plays on board tile %2, but the board has tiles "
                                      "0 to %3")
                    .arg(number).arg(move.board_tile).arg(area->tiles.size() - 1);
            if (!area->Piece_walk_is_on_board(piece, move.tile, move.rotation,
                                              area->tiles[move.board_tile]))
                return RenderArea::tr("move %1 puts piece %2 partly off the board")
                    .arg(number).arg(move.piece);
        }
        return QString();
    }

private:
    void Swap_with_document()
    {
        std::swap(area->tiles, tiles);
        std::swap(area->center_tile, center_tile);
        std::swap(area->next_tile_id, next_tile_id);
        std::swap(area->current_board, board);
        std::swap(area->player_count, player_count);
        std::swap(area->pieces, pieces);
        std::swap(area->next_piece_id, next_piece_id);
        for (int seat = 0; seat < 3; ++seat) {
            std::swap(area->player_pieces[seat], player_pieces[seat]);
            std::swap(area->tray_scroll_offset[seat], tray_scroll_offset[seat]);
        }
    }

    RenderArea* area;
    BoardPiecesSpec definition;
    // While the board is aside, these hold the document's own values.
    BoardPiecesSpec* board;
    int player_count;
    QList<Tile*> tiles;
    Tile* center_tile = nullptr;
    int next_tile_id = 0;
    QList<TilingSequence*> pieces;
    int next_piece_id = 0;
    QList<TilingSequence*> player_pieces[3];
    int tray_scroll_offset[3] = {0, 0, 0};
};

}  // namespace

void RenderArea::Write_file_players_pieces_moves(QTextStream* stream) const
{
    QTextStream& out = *stream;
    out << player_count << '\n';
    for (const PlayerMove* move : moves) {
        for (int field : {move->seat, move->piece, move->tile, move->rotation, move->board_tile,
                          int(move->pass), int(move->pass_all), int(move->resign)})
            out << field << ',';
        out << '\n';
    }
    out << -1;
}

QString RenderArea::Read_file_players_pieces_moves(QTextStream* stream, int* players,
                                                   QList<PlayerMove*>* read_moves) const
{
    QTextStream& in = *stream;
    QChar separator;  // separators are taken as they come and not examined

    *players = 0;
    in >> *players >> separator;
    if (in.status() != QTextStream::Ok)
        return tr("its board block is not followed by the number of players");

    for (int number = 1;; ++number) {
        // A file without its end marker ends with its last complete move.
        in.skipWhiteSpace();
        if (in.atEnd())
            return QString();
        int seat = 0;
        in >> seat;
        if (in.status() != QTextStream::Ok)
            return tr("move %1 does not begin with a seat number").arg(number);
        if (seat < 0)
            return QString();  // the end marker

        int fields[7] = {0, 0, 0, 0, 0, 0, 0};
        for (int& field : fields)
            in >> separator >> field;
        if (in.status() == QTextStream::ReadPastEnd)
            return QString();  // a last line cut short is dropped
        if (in.status() != QTextStream::Ok)
            return tr("move %1 holds something that is not a number").arg(number);
        // The comma after the last field and the line end; the text may end first.
        in >> separator >> separator;
        in.resetStatus();

        auto* move = new PlayerMove;
        move->seat = seat;
        move->piece = fields[0];
        move->tile = fields[1];
        move->rotation = fields[2];
        move->board_tile = fields[3];
        move->pass = fields[4] != 0;
        move->pass_all = fields[5] != 0;
        move->resign = fields[6] != 0;
        read_moves->append(move);
    }
}

QString RenderArea::Read_saved_game(QFile* file, BoardPiecesSpec* definition, int* players,
                                    QList<PlayerMove*>* read_moves)
{
    if (file->size() > max_saved_game_bytes)
        return tr("it is larger than any saved game can be");
    QString text = QTextStream(file).readAll();
    QTextStream in(&text, QIODevice::ReadOnly);

    QString marker;
    in >> marker;
    if (marker != QLatin1String("BOARD_BEGIN"))
        return tr("it does not begin with a board block");
    in.seek(0);  // the board reader takes the marker itself
    if (!Read_file_board(&in, definition))
        return tr("its board block is cut short");
    if (in.status() != QTextStream::Ok)
        return tr("its board block holds something that is not a number");
    const int shape = definition->shape;
    if (shape != SHAPE_TRI && shape != SHAPE_QUAD && shape != SHAPE_HEX)
        return tr("its board has tile shape %1, but only 3, 4 and 6 can be grown").arg(shape);
    if (definition->tiles_count > max_growth_tiles)
        return tr("its board asks for %1 tiles, but at most %2 can be grown")
            .arg(definition->tiles_count).arg(max_growth_tiles);

    const QString problem = Read_file_players_pieces_moves(&in, players, read_moves);
    if (!problem.isEmpty())
        return problem;
    if (*players != 2 && *players != 3)
        return tr("it is a game of %1 players, but a game has 2 or 3").arg(*players);

    return BoardAside(this, *definition, *players).Problem_with_moves(*read_moves);
}

QString RenderArea::Saved_game_text() const
{
    QString text;
    QTextStream out(&text, QIODevice::WriteOnly);
    if (!boards.isEmpty())
        Write_file_board(&out, boards[0]);
    Write_file_players_pieces_moves(&out);
    out.flush();
    return text;
}

bool RenderArea::Write_saved_game(const QString& file_name, const QString& text,
                                  bool names_document)
{
    QFile file(file_name);
    if (!file.open(QFile::WriteOnly | QFile::Truncate | QFile::Text)) {
        report_warning(this, app_title,
                       tr("Cannot write file %1:\n%2.").arg(file_name, file.errorString()));
        return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextStream out(&file);
    out << text;
    out.flush();
    const bool written = out.status() == QTextStream::Ok && file.flush();
    QApplication::restoreOverrideCursor();
    if (!written) {
        // A full disk must not be confirmed as a saved game.
        report_warning(this, app_title,
                       tr("Cannot write file %1:\n%2.").arg(file_name, file.errorString()));
        return false;
    }

    if (names_document)
        emit Game_file_named(file_name);
    emit Status_message(tr("Game saved"), 2000);
    return true;
}

bool RenderArea::Save_game(const QString& file_name)
{
    return Write_saved_game(file_name, Saved_game_text(), true);
}

void RenderArea::Load_game(const QString& file_name)
{
    QFile file(file_name);
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        report_warning(this, app_title,
                       tr("Cannot read file %1:\n%2.").arg(file_name, file.errorString()));
        return;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    BoardPiecesSpec definition;
    int players = 0;
    QList<PlayerMove*> read_moves;
    const QString problem = Read_saved_game(&file, &definition, &players, &read_moves);
    if (!problem.isEmpty()) {
        qDeleteAll(read_moves);
        QApplication::restoreOverrideCursor();
        report_warning(this, app_title,
                       tr("File %1 is not a saved game that can be replayed:\n%2.")
                           .arg(file_name, problem));
        return;
    }

    Delete_player_moves();
    if (boards.isEmpty())
        Create_default_board();
    Delete_board(boards[0]);
    *boards[0] = definition;
    current_board = boards[0];
    player_count = players;
    moves = read_moves;
    emit Working_board_replaced(boards[0]);

    if (Generate_tiling_and_player_pieces(false)) {
        Begin_game_review();
        update();
    }
    QApplication::restoreOverrideCursor();
    emit Game_file_named(file_name);
    emit Status_message(tr("Game opened"), 2000);
}
