// Saved games: the board block of the board in play, then the player count and one
// line per recorded move, ended by -1. Opening one grows the same board and piece
// sets again and starts a review of its moves.
//
// Assumption to keep in mind: a saved game is outside input. It is read and checked
// whole, against the very board and pieces its moves name, before anything of the
// open document changes; a file that fails a check is refused and changes nothing.
#include "engine/board_file_reader.h"
#include "engine/player_move.h"
#include "engine/tile.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

namespace {

// Far above any game on a board the growth can make; a larger file is refused
// before it is read, so that reading it stays bounded.
constexpr qint64 max_saved_game_bytes = 16 * 1024 * 1024;
// Far above the moves of any game: a game at one screen ends long before (every
// piece move covers tiles that are never free again, and the passes in between end
// it), and our server ends a game at 20000 moves. Every move is replayed before the
// file opens, so the count bounds the time that takes.
constexpr int max_saved_game_moves = 50000;

static_assert(max_board_tile_ids >= RenderArea::max_growth_tiles + 5,
              "the board reader must take every tile id a growth can make");

QString List_fault_text(const Board_list_fault& fault)
{
    switch (fault.kind) {
    case Board_list_fault_kind::repeated:
        return RenderArea::tr("its board's %1 list names tile %2 twice (line %3)")
            .arg(fault.list).arg(fault.id).arg(fault.line);
    case Board_list_fault_kind::off_every_board:
        return RenderArea::tr("its board's %1 list names tile %2, which no board has (line %3)")
            .arg(fault.list).arg(fault.id).arg(fault.line);
    case Board_list_fault_kind::too_long:
        return RenderArea::tr("its board's %1 list holds more than %2 ids (line %3)")
            .arg(fault.list).arg(max_board_tile_ids).arg(fault.line);
    case Board_list_fault_kind::none:
        break;
    }
    return QString();
}

// Why the move cannot be played in the position the replay has reached, or nothing
// when it can: a move the game could not have had is never applied.
QString Impossible_move(RenderArea& replay, const PlayerMove& move, int number)
{
    if (replay.game_state == GAME_FINISHED)
        return RenderArea::tr("move %1 comes after the end of the game").arg(number);
    if (move.seat < 0 || move.seat >= replay.player_count)
        return RenderArea::tr("move %1 is made by seat %2, which a game of %3 players "
                              "does not have")
            .arg(number).arg(move.seat).arg(replay.player_count);
    if (move.Kind() != MOVE_PIECE)
        return QString();
    if (move.piece < 0 || move.piece >= replay.pieces.size())
        return RenderArea::tr("move %1 plays piece %2, but the board deals pieces 0 to %3")
            .arg(number).arg(move.piece).arg(replay.pieces.size() - 1);
    TilingSequence* piece = replay.pieces[move.piece];
    if (move.rotation < 0 || move.rotation >= piece->sides)
        return RenderArea::tr("move %1 turns piece %2 by %3 steps, but it has %4 rotations")
            .arg(number).arg(move.piece).arg(move.rotation).arg(piece->sides);
    const int piece_tiles = int(piece->sequences[0].size()) + 1;
    if (move.tile < 0 || move.tile >= piece_tiles)
        return RenderArea::tr("move %1 holds piece %2 by its tile %3, but it has %4 tiles")
            .arg(number).arg(move.piece).arg(move.tile).arg(piece_tiles);
    if (move.board_tile < 0 || move.board_tile >= replay.tiles.size())
        return RenderArea::tr("move %1 plays on board tile %2, but the board has tiles 0 to %3")
            .arg(number).arg(move.board_tile).arg(replay.tiles.size() - 1);
    Tile* anchor_tile = replay.tiles[move.board_tile];
    if (!replay.Piece_walk_is_on_board(piece, move.tile, move.rotation, anchor_tile))
        return RenderArea::tr("move %1 puts piece %2 partly off the board")
            .arg(number).arg(move.piece);

    if (piece->owner != Owner_code_of_seat(move.seat))
        return RenderArea::tr("move %1 is made by seat %2 with piece %3, which is a piece of "
                              "seat %4")
            .arg(number).arg(move.seat).arg(move.piece).arg(piece->owner - Owner_code_of_seat(0));
    // A captured piece is back in its tray once its capture is complete.
    if (piece->placed_on)
        return RenderArea::tr("move %1 plays piece %2, which is on the board already")
            .arg(number).arg(move.piece);
    const Tile* taken =
        replay.First_taken_tile_under_piece(piece, move.tile, move.rotation, anchor_tile);
    if (taken && taken->piece)
        return RenderArea::tr("move %1 puts piece %2 over piece %3")
            .arg(number).arg(move.piece).arg(taken->piece->id);
    if (taken)
        return RenderArea::tr("move %1 puts piece %2 on board tile %3, which is not free")
            .arg(number).arg(move.piece).arg(taken->id);

    // The mouse's own drop test, which also asks a triangle to lie on a board
    // triangle of its orientation. The move sets all of this again when it is played.
    replay.dragged_piece = piece;
    replay.hover_tile = anchor_tile;
    piece->anchor_index = move.tile;
    piece->rotation = move.rotation;
    const bool droppable = replay.Dragged_piece_can_be_played();
    replay.dragged_piece = nullptr;
    if (!droppable)
        return RenderArea::tr("move %1 puts piece %2 where it cannot be dropped")
            .arg(number).arg(move.piece);
    return QString();
}

// Plays the game through on a board widget of its own, never shown, that grows the
// same board and deals the same pieces as the review will: whether a piece is free
// to be played, or a tile to be covered, depends on the captures before it (a
// captured piece goes back to its tray), so only a replay can tell. Nothing of the
// open document is touched.
QString Problem_with_replay(const BoardPiecesSpec& definition, int players,
                            const QList<PlayerMove*>& moves)
{
    RenderArea replay(nullptr, RenderArea::Connection_steps::skip);
    replay.report_warning = [](QWidget*, const QString&, const QString&) {};
    replay.Delete_board(replay.boards[0]);
    *replay.boards[0] = definition;
    replay.current_board = replay.boards[0];
    replay.player_count = players;
    if (!replay.Generate_tiling_and_player_pieces(false))
        return RenderArea::tr("its board cannot be grown");

    const char* list = nullptr;
    int id = 0;
    if (definition.Find_id_off_the_board(int(replay.tiles.size()), &list, &id))
        return RenderArea::tr("its board's %1 list names tile %2, but the board has tiles 0 to %3")
            .arg(QString::fromLatin1(list)).arg(id).arg(replay.tiles.size() - 1);

    replay.Begin_game_review();
    for (int i = 0; i < moves.size(); ++i) {
        // Pieces on their way home from a capture are back in their trays first, as
        // when the move is played.
        replay.Complete_capture_animation();
        const QString problem = Impossible_move(replay, *moves[i], i + 1);
        if (!problem.isEmpty())
            return problem;
        replay.Game_make_next_move(moves[i], false, false);
    }
    return QString();
}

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
        if (number > max_saved_game_moves)
            return tr("it holds more than %1 moves, more than any game has")
                .arg(max_saved_game_moves);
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
    Board_list_fault fault;
    const Board_block_read read = Read_board_block(&in, definition, &fault);
    if (fault.kind != Board_list_fault_kind::none)
        return List_fault_text(fault);
    if (read != Board_block_read::whole)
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

    return Problem_with_replay(*definition, *players, *read_moves);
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
