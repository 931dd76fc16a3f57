// Writing and reading the move string.
#include "protocol/move_text.h"

#include <QStringList>

#include "protocol/message.h"
#include "protocol/message_words.h"

namespace protocol {

namespace {

// Fields of a piece move: the word, the seat and four numbers; a move without a
// piece has the word and the seat.
constexpr int piece_move_fields = 6;
// Pass, pass_all and resign carry only the word and the seat.
constexpr int move_without_piece_fields = 2;

const char* Kind_word(Move_kind kind)
{
    // MOVE_PIECE leaves the switch, and so does any value outside the four cases; both get
    // "piece".
    switch (kind) {
    case MOVE_PASS: return "pass";
    case MOVE_PASS_ALL: return "pass_all";
    case MOVE_RESIGN: return "resign";
    case MOVE_PIECE: break;
    }
    return "piece";
}

bool Kind_of_word(const QString& word, Move_kind* kind)
{
    // The word must match exactly, case included; for any other word this returns false and leaves
    // *kind unchanged.
    for (const Move_kind candidate : {MOVE_PASS, MOVE_PASS_ALL, MOVE_RESIGN, MOVE_PIECE}) {
        if (word == QLatin1String(Kind_word(candidate))) {
            *kind = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

QString Move_message(int game_id, const Move& move)
{
    // The game id and its "=" go into the argument text, and the kind word follows them.
    const QString text = Message_text(Word::player_move, QString::number(game_id) + QLatin1Char('='))
                         + QLatin1String(Kind_word(move.kind));
    if (move.kind != MOVE_PIECE)
        return text + QStringLiteral(",%1,").arg(move.seat);
    return text + QStringLiteral(",%1,%2,%3,%4,%5")
                      .arg(move.seat)
                      .arg(move.piece)
                      .arg(move.tile)
                      .arg(move.rotation)
                      .arg(move.board_tile);
}

Decoded_move Decode_move(const QString& arguments, Number_reader read_number)
{
    Decoded_move decoded;
    const Entry entry = Split_entry(arguments);
    // This is set even when there is no "=", in which case it is the whole argument text.
    decoded.game_id = entry.number;
    if (!entry.valid)
        return decoded;
    // One field more than a move reads holds whatever follows, unsplit.
    const QStringList fields = Fields(entry.text, piece_move_fields + 1);
    if (!Kind_of_word(fields[0], &decoded.move.kind)) {
        decoded.reading = Move_reading::Unknown_word;
        return decoded;
    }
    const bool piece_move = decoded.move.kind == MOVE_PIECE;
    const int needed = piece_move ? piece_move_fields : move_without_piece_fields;
    // For example, "piece,0,14" gives 3 fields, fewer than 6, so the result is Too_few_fields with
    // the kind already set to piece.
    if (fields.size() < needed) {
        decoded.reading = Move_reading::Too_few_fields;
        return decoded;
    }
    int* const numbers[] = {&decoded.move.seat, &decoded.move.piece, &decoded.move.tile,
                            &decoded.move.rotation, &decoded.move.board_tile};
    // Field i fills numbers[i - 1], so field 1 is the seat and field 5 the board tile. A move
    // without a piece reads only the seat, and its other numbers stay -1. On a refusal, the
    // numbers before the refused one keep their read values.
    for (int i = 1; i < needed; ++i) {
        if (!read_number(fields[i], numbers[i - 1])) {
            decoded.reading = Move_reading::Refused_number;
            decoded.refused_number = i - 1;
            return decoded;
        }
    }
    decoded.reading = Move_reading::Move;
    return decoded;
}

}  // namespace protocol
