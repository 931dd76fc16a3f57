// The loop search and the territory capture after a move: each case is a grown
// board whose tile states and pieces are set by hand, then one placed piece.
#include <QtTest>

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "tests/support/game_fixture.h"
#include "tests/test_main.h"
#include "frontend/renderarea.h"

namespace {

const char* const child_variable = "QUORBEL_POSITION_DIGEST_CHILD";

double Distance(const Tile* a, const Tile* b)
{
    return std::hypot(a->center.x() - b->center.x(), a->center.y() - b->center.y());
}

bool Adjacent(const Tile* a, const Tile* b)
{
    return a->neighbors[a->Get_index_of_neighbor(b)] == b;
}

// Ascending screen angle around a point, which is clockwise on the screen.
void Sort_by_angle_around(QList<Tile*>* tiles, QPointF centre)
{
    std::sort(tiles->begin(), tiles->end(), [centre](const Tile* a, const Tile* b) {
        return std::atan2(a->center.y() - centre.y(), a->center.x() - centre.x())
               < std::atan2(b->center.y() - centre.y(), b->center.x() - centre.x());
    });
}

// The interior key of a loop that would capture these tiles.
QString Key_of(QList<Tile*> tiles)
{
    std::sort(tiles.begin(), tiles.end(), [](const Tile* a, const Tile* b) { return a->id > b->id; });
    QStringList ids;
    for (const Tile* tile : tiles)
        ids << QString::number(tile->id);
    return QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The loop rules hold in both modes of the search: debug mode reports every
// candidate, production mode takes shortcuts past candidates that cannot be kept.
// A rule's case runs in each, as a row named after its mode; only debug mode writes
// the reasons of its rejections to the console.
void Add_mode_column()
{
    QTest::addColumn<bool>("debug_mode");
}

template <typename... Values>
void Add_in_both_modes(const char* name, const Values&... values)
{
    for (const bool debug_mode : {true, false}) {
        const char* mode = debug_mode ? "debug mode" : "production mode";
        QTestData& row = *name ? QTest::addRow("%s, %s", name, mode) : QTest::newRow(mode);
        row << debug_mode;
        ((row << values), ...);
    }
}

// A grown board on which a case sets states and lays pieces by hand. The pieces are
// the board's own dealt pieces, laid on the chosen tiles without their walks.
class Position {
public:
    explicit Position(int shape = SHAPE_HEX, int tiling_size = 8, int players = 2)
    {
        area.player_count = players;
        area.current_board->shape = shape;
        area.current_board->tiles_count = 1000;
        area.current_board->tiling_size = tiling_size;
        area.board_rect = QRect(0, 0, 800, 600);
        grown = area.Generate_tiling_and_player_pieces(false);
        area.game_state = GAME_PLAYING;
        area.console = &console;
    }

    Tile* tile(int id) const { return area.tiles.at(id); }
    Tile* centre() const { return area.tiles.at(0); }

    void Set(const QList<Tile*>& tiles, int state)
    {
        for (Tile* tile : tiles) {
            tile->state = state;
            tile->piece = nullptr;
        }
    }

    // The next unplaced piece of the seat, laid on these tiles.
    TilingSequence* Lay(int seat, const QList<Tile*>& tiles)
    {
        TilingSequence* piece = nullptr;
        for (TilingSequence* candidate : std::as_const(area.player_pieces[seat]))
            if (!candidate->placed_on && !laid.contains(candidate)) {
                piece = candidate;
                break;
            }
        if (!piece)
            return nullptr;
        laid.append(piece);
        piece->placed_on = tiles.first();
        for (Tile* tile : tiles) {
            tile->state = seat + 2;
            tile->piece = piece;
        }
        return piece;
    }

    // The move: the piece covering `anchor` was just placed by its owner.
    void Move(Tile* anchor)
    {
        area.player_to_move = anchor->state - 2;
        area.hover_tile = anchor;
        area.hover_tile_index = anchor->id;
        area.Capture_territory();
    }

    // Tiles whose centres lie within `reach` side-neighbour distances of `centre`,
    // clockwise: the ring of tiles that touch it, for the reach of its shape.
    QList<Tile*> Ring_around(const Tile* around, double reach) const
    {
        const double unit = Distance(around, around->neighbors[0]);
        QList<Tile*> ring;
        for (Tile* tile : area.tiles)
            if (tile != around && Distance(tile, around) <= reach * unit)
                ring.append(tile);
        Sort_by_angle_around(&ring, around->center);
        return ring;
    }

    // Tiles at exactly `steps` neighbour steps from `around`, clockwise.
    QList<Tile*> Steps_ring(const Tile* around, int steps) const
    {
        QVector<int> distance(area.tiles.size(), -1);
        QList<const Tile*> queue{around};
        distance[around->id] = 0;
        for (qsizetype i = 0; i < queue.size(); ++i)
            for (Tile* next : queue[i]->neighbors)
                if (next && distance[next->id] < 0) {
                    distance[next->id] = distance[queue[i]->id] + 1;
                    queue.append(next);
                }
        QList<Tile*> ring;
        for (Tile* tile : area.tiles)
            if (distance[tile->id] == steps)
                ring.append(tile);
        Sort_by_angle_around(&ring, around->center);
        return ring;
    }

    static bool Is_loop(const QList<Tile*>& loop)
    {
        for (qsizetype k = 0; k < loop.size(); ++k)
            if (!Adjacent(loop[k], loop[(k + 1) % loop.size()]))
                return false;
        return loop.size() > 1;
    }

    // Square boards: the tile `col` steps right and `row` steps down from the
    // top left corner.
    Tile* At(int col, int row) const
    {
        Tile* tile = nullptr;
        for (Tile* candidate : area.tiles)
            if (!candidate->neighbors[0] && !candidate->neighbors[3])
                tile = candidate;
        for (int c = 0; c < col && tile; ++c)
            tile = tile->neighbors[1];
        for (int r = 0; r < row && tile; ++r)
            tile = tile->neighbors[2];
        return tile;
    }

    // Square boards: draws a map with its top left corner at (col, row); see
    // overlap_map for the letters. Returns the pieces by letter.
    QHash<QChar, TilingSequence*> Draw(const QStringList& map, int col, int row)
    {
        QMap<QChar, QList<Tile*>> piece_tiles;  // by letter: the same piece ids every run
        for (int r = 0; r < map.size(); ++r) {
            for (int c = 0; c < map[r].size(); ++c) {
                Tile* tile = At(col + c, row + r);
                const QChar letter = map[r][c];
                if (letter == QLatin1Char('#'))
                    Set({tile}, TILE_NEUTRAL);
                else if (letter == QLatin1Char('o'))
                    Set({tile}, TILE_PLAYER_1);
                else if (letter.isUpper())
                    piece_tiles[letter].append(tile);
                else
                    marks[letter] = tile;
            }
        }
        QHash<QChar, TilingSequence*> drawn;
        for (auto entry = piece_tiles.cbegin(); entry != piece_tiles.cend(); ++entry)
            drawn[entry.key()] = Lay(0, entry.value());
        return drawn;
    }

    QString Console_text() const { return console.toPlainText(); }

    // Every tile's state and piece, and every piece's place and protection.
    QByteArray Digest() const
    {
        QByteArray text;
        for (const Tile* tile : area.tiles)
            text += QByteArray::number(tile->id) + ':' + QByteArray::number(tile->state) + ':'
                    + QByteArray::number(tile->piece ? tile->piece->id : -1) + ';';
        for (const TilingSequence* piece : area.pieces)
            text += QByteArray::number(piece->id) + ':'
                    + QByteArray::number(piece->placed_on ? piece->placed_on->id : -1) + ':'
                    + QByteArray::number(piece->recapture_protected) + ';';
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    }

    QTextEdit console;  // declared first: the widget may write to it while torn down
    RenderArea area;
    bool grown = false;
    QList<TilingSequence*> laid;
    QHash<QChar, Tile*> marks;  // the lower-case letters of the last map drawn
};

// Three faces in a block of walls on a square board, drawn as a map: the left face
// holds the free tile x, the right face the free tile z, the middle face only the
// mover's own tiles. The loops around x, around z and around both are recorded;
// the wall between x and the middle face carries the piece B, which lies on the
// loop around x alone. The piece is placed by its top right tile: the search
// explores paths, not every cycle, and from there it meets all three loops.
//   # neutral   o the mover's tile without a piece   x, z free
//   R, B        the mover's pieces (R is the one just placed)
const QStringList overlap_map{
    "####RRR",
    "#oBo#o#",
    "#xBo#z#",
    "#oBo#o#",
    "#######",
};

}  // namespace

class TestLoopCapture : public QObject {
    Q_OBJECT

private slots:
    void enough_mover_tiles_data();
    void enough_mover_tiles();
    void duplicate_cycle_is_recorded_once_data();
    void duplicate_cycle_is_recorded_once();
    void no_unowned_interior_data();
    void no_unowned_interior();
    void piece_around_one_corner_encloses_nothing_data();
    void piece_around_one_corner_encloses_nothing();
    void protected_piece_is_not_recaptured_data();
    void protected_piece_is_not_recaptured();
    void opponent_pieces_inside_data();
    void opponent_pieces_inside();
    void half_of_an_all_neutral_perimeter_data();
    void half_of_an_all_neutral_perimeter();
    void one_loop_per_interior_data();
    void one_loop_per_interior();
    void interior_side_data();
    void interior_side();
    void capture_of_an_interior();
    void overlapping_interiors_data();
    void overlapping_interiors();
    void earlier_capture_leaves_no_trace();
    void move_without_loop_starts_no_timer();
    void capture_timer_interval_data();
    void capture_timer_interval();
    void same_position_for_every_hash_seed();
    void same_position_in_two_processes();

public:
    // The child process of same_position_in_two_processes, started with
    // `child_variable` naming its digest file: writes the digest there and returns the
    // exit code (0 when written). -1 in every other process.
    static int Position_digest_in_child();

private:
    static QByteArray Overlap_position_digest();
};

// --- Rule 1: enough of the mover's tiles -----------------------------------------

void TestLoopCapture::enough_mover_tiles_data()
{
    Add_mode_column();
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("reach");
    QTest::addColumn<int>("ring_size");
    QTest::addColumn<int>("mover_tiles");
    QTest::addColumn<bool>("captured");

    Add_in_both_modes("hexagons: 1 mover tile is too few", 6, 1.05, 6, 1, false);
    Add_in_both_modes("hexagons: 2 mover tiles capture", 6, 1.05, 6, 2, true);
    Add_in_both_modes("squares: 2 mover tiles are too few", 4, 1.5, 8, 2, false);
    Add_in_both_modes("squares: 3 mover tiles capture", 4, 1.5, 8, 3, true);
    Add_in_both_modes("triangles: 6 mover tiles are too few", 3, 2.05, 12, 6, false);
    Add_in_both_modes("triangles: 7 mover tiles capture", 3, 2.05, 12, 7, true);
}

void TestLoopCapture::enough_mover_tiles()
{
    QFETCH(bool, debug_mode);
    QFETCH(int, shape);
    QFETCH(double, reach);
    QFETCH(int, ring_size);
    QFETCH(int, mover_tiles);
    QFETCH(bool, captured);

    Position p(shape, 6);
    QVERIFY(p.grown);
    p.area.debug_mode = debug_mode;
    const QList<Tile*> ring = p.Ring_around(p.centre(), reach);
    QCOMPARE(ring.size(), ring_size);
    QVERIFY(Position::Is_loop(ring));
    p.Set(ring, TILE_NEUTRAL);
    QVERIFY(p.Lay(0, ring.mid(0, mover_tiles)));

    p.Move(ring.first());

    QCOMPARE(p.centre()->state, captured ? TILE_PLAYER_1 : TILE_FREE);
    QCOMPARE(p.area.path_loops.size(), captured ? 1 : 0);
    QCOMPARE(p.Console_text().contains("=> Reject loop (no interior possible):"),
             debug_mode && !captured);
}

// --- Rule 2: duplicate ------------------------------------------------------------

void TestLoopCapture::duplicate_cycle_is_recorded_once_data()
{
    Add_mode_column();
    Add_in_both_modes("");
}

void TestLoopCapture::duplicate_cycle_is_recorded_once()
{
    QFETCH(bool, debug_mode);

    Position p;
    QVERIFY(p.grown);
    const QList<Tile*> ring = p.Ring_around(p.centre(), 1.05);
    p.Set(ring, TILE_NEUTRAL);
    p.Lay(0, ring.mid(0, 2));
    p.area.player_to_move = 0;
    p.area.debug_mode = debug_mode;

    auto* first = new QList<Tile*>(ring);
    QVERIFY(p.area.Record_loop_path(first));
    auto* again = new QList<Tile*>(ring);
    QVERIFY(!p.area.Record_loop_path(again));
    delete again;

    QCOMPARE(p.area.path_loops.size(), 1);
    QVERIFY(p.area.path_loops.first() == first);
    // Rejected as a duplicate, before the one-loop-per-interior rule is reached.
    QCOMPARE(p.Console_text().contains("=> Reject loop (duplicate):"), debug_mode);

    // The search meets the same cycle from several queued paths; one is recorded.
    p.area.Delete_path_loops();
    p.Move(ring.first());
    QCOMPARE(p.area.path_loops.size(), 1);
    QCOMPARE(p.area.path_loop_lines.size(), 1);
}

// --- Rule 3: the test fill -----------------------------------------------------------

void TestLoopCapture::no_unowned_interior_data()
{
    Add_mode_column();
    QTest::addColumn<int>("inside");
    Add_in_both_modes("the mover's own captured tile", int(TILE_PLAYER_1));
    Add_in_both_modes("a neutral tile", int(TILE_NEUTRAL));
    Add_in_both_modes("an omitted tile", int(TILE_OMITTED));
}

void TestLoopCapture::no_unowned_interior()
{
    QFETCH(bool, debug_mode);
    QFETCH(int, inside);

    Position p;
    QVERIFY(p.grown);
    p.area.debug_mode = debug_mode;
    const QList<Tile*> ring = p.Ring_around(p.centre(), 1.05);
    p.Set(ring, TILE_NEUTRAL);
    p.Lay(0, ring.mid(0, 3));
    p.centre()->state = inside;

    p.Move(ring.first());

    QCOMPARE(p.centre()->state, inside);
    QVERIFY(p.area.path_loops.isEmpty());
    QVERIFY(p.area.capture_timer == nullptr);
    QCOMPARE(p.Console_text().contains("=> Reject loop (no unowned interior):"), debug_mode);
}

void TestLoopCapture::piece_around_one_corner_encloses_nothing_data()
{
    Add_mode_column();
    Add_in_both_modes("");
}

void TestLoopCapture::piece_around_one_corner_encloses_nothing()
{
    QFETCH(bool, debug_mode);

    Position p;
    QVERIFY(p.grown);
    p.area.debug_mode = debug_mode;
    Tile* a = p.centre();
    Tile* b = a->neighbors[0];
    Tile* c = a->neighbors[1];
    QVERIFY(Adjacent(b, c));
    p.Lay(0, {a, b, c});

    p.Move(a);

    QVERIFY(p.area.path_loops.isEmpty());
    QCOMPARE(p.Console_text().contains("=> Reject loop (no unowned interior):"), debug_mode);
    for (const Tile* tile : p.area.tiles)
        if (tile != a && tile != b && tile != c)
            QCOMPARE(tile->state, TILE_FREE);
}

void TestLoopCapture::protected_piece_is_not_recaptured_data()
{
    Add_mode_column();
    QTest::addColumn<bool>("is_protected");
    Add_in_both_modes("an unprotected opponent piece is captured", false);
    Add_in_both_modes("a protected opponent piece rejects the loop", true);
}

void TestLoopCapture::protected_piece_is_not_recaptured()
{
    QFETCH(bool, debug_mode);
    QFETCH(bool, is_protected);

    // Ring two steps around the centre; inside, an opponent piece and free tiles.
    Position p;
    QVERIFY(p.grown);
    p.area.debug_mode = debug_mode;
    const QList<Tile*> ring = p.Steps_ring(p.centre(), 2);
    const QList<Tile*> inner = p.Steps_ring(p.centre(), 1);
    QVERIFY(Position::Is_loop(ring));
    p.Set(ring, TILE_NEUTRAL);
    p.Lay(0, ring.mid(0, 3));
    TilingSequence* opponent = p.Lay(1, inner.mid(0, 2));
    opponent->recapture_protected = is_protected;

    p.Move(ring.first());

    QCOMPARE(p.area.path_loops.isEmpty(), is_protected);
    QCOMPARE(p.centre()->state, is_protected ? TILE_FREE : TILE_PLAYER_1);
    QCOMPARE(inner[0]->piece == opponent, is_protected);
    QCOMPARE(p.Console_text().contains("=> Reject loop (prevent recapture):"),
             debug_mode && is_protected);
}

void TestLoopCapture::opponent_pieces_inside_data()
{
    Add_mode_column();
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("first_seat");
    QTest::addColumn<int>("second_seat");
    QTest::addColumn<bool>("captured");

    Add_in_both_modes("two pieces of one opponent are rejected", 2, 1, 1, false);
    Add_in_both_modes("one piece each of two opponents is captured", 3, 1, 2, true);
    Add_in_both_modes("two pieces of the third seat are rejected", 3, 2, 2, false);
    Add_in_both_modes("one piece of one opponent is captured", 2, 1, -1, true);
}

void TestLoopCapture::opponent_pieces_inside()
{
    QFETCH(bool, debug_mode);
    QFETCH(int, players);
    QFETCH(int, first_seat);
    QFETCH(int, second_seat);
    QFETCH(bool, captured);

    Position p(SHAPE_HEX, 8, players);
    QVERIFY(p.grown);
    p.area.debug_mode = debug_mode;
    const QList<Tile*> ring = p.Steps_ring(p.centre(), 2);
    const QList<Tile*> inner = p.Steps_ring(p.centre(), 1);
    p.Set(ring, TILE_NEUTRAL);
    p.Lay(0, ring.mid(0, 2));
    TilingSequence* first = p.Lay(first_seat, inner.mid(0, 2));
    TilingSequence* second = second_seat >= 0 ? p.Lay(second_seat, inner.mid(3, 2)) : nullptr;

    p.Move(ring.first());

    QCOMPARE(p.area.path_loops.size(), captured ? 1 : 0);
    QCOMPARE(p.area.captured_pieces.contains(first), captured);
    if (second)
        QCOMPARE(p.area.captured_pieces.contains(second), captured);
    QCOMPARE(p.centre()->state, captured ? TILE_PLAYER_1 : TILE_FREE);
    QCOMPARE(p.Console_text().contains(
                 "=> Reject loop (contains more than 2 of opponent pieces):"),
             debug_mode && !captured);
}

// --- Rule 5: half the perimeter ---------------------------------------------------------

void TestLoopCapture::half_of_an_all_neutral_perimeter_data()
{
    Add_mode_column();
    QTest::addColumn<int>("right_row");
    QTest::addColumn<bool>("top_captured");

    // A chain of the mover's pieces crosses the 11 x 11 board from the left rim at
    // row 5 to the right rim at `right_row`; the loop over the top rim then holds
    // 11 + 5 + right_row perimeter tiles, against a limit of 40 / 2 + 1 = 21.
    Add_in_both_modes("21 of 40 perimeter tiles pass", 5, true);
    Add_in_both_modes("22 of 40 perimeter tiles are rejected", 6, false);
}

void TestLoopCapture::half_of_an_all_neutral_perimeter()
{
    QFETCH(bool, debug_mode);
    QFETCH(int, right_row);
    QFETCH(bool, top_captured);

    Position p(SHAPE_QUAD, 5);
    QVERIFY(p.grown);
    p.area.debug_mode = debug_mode;
    p.Set(p.area.perimeter_tiles, TILE_NEUTRAL);
    p.area.Determine_if_tiling_perimeter_is_neutral();
    QCOMPARE(p.area.perimeter_tiles.size(), 40);
    QVERIFY(p.area.perimeter_all_neutral);

    QList<Tile*> chain;
    for (int col = 1; col <= 5; ++col)
        chain.append(p.At(col, 5));
    for (int col = 5; col <= 9; ++col)
        if (right_row != 5 || col > 5)
            chain.append(p.At(col, right_row));
    for (qsizetype k = 0; k < chain.size(); k += 3)
        p.Lay(0, chain.mid(k, 3));

    p.Move(chain[2]);

    const Tile* top = p.At(5, 2);
    const Tile* bottom = p.At(5, 8);
    QCOMPARE(top->state, top_captured ? TILE_PLAYER_1 : TILE_FREE);
    QCOMPARE(bottom->state, TILE_PLAYER_1);
    QCOMPARE(p.area.path_loops.size(), top_captured ? 2 : 1);
    QCOMPARE(p.Console_text().contains("=> Reject loop (includes more than half perimiter):"),
             debug_mode && !top_captured);
}

// --- Rule 6: one loop per interior ----------------------------------------------------

void TestLoopCapture::one_loop_per_interior_data()
{
    Add_mode_column();
    QTest::addColumn<bool>("longer_first");
    QTest::addColumn<bool>("equal_lengths");

    Add_in_both_modes("a shorter loop replaces a longer one", true, false);
    Add_in_both_modes("a longer loop after a shorter one is rejected", false, false);
    Add_in_both_modes("of equal lengths the first recorded stays", false, true);
}

void TestLoopCapture::one_loop_per_interior()
{
    QFETCH(bool, debug_mode);
    QFETCH(bool, longer_first);
    QFETCH(bool, equal_lengths);

    // Around the free centre tile: its own ring of six, and the ring of eight around
    // it and a neighbour covered by the mover's piece. Both capture the centre
    // alone, so they share one interior key.
    Position p;
    QVERIFY(p.grown);
    p.area.debug_mode = debug_mode;
    p.area.player_to_move = 0;
    Tile* own = p.centre()->neighbors[0];
    QList<Tile*> short_ring = p.Ring_around(p.centre(), 1.05);
    QList<Tile*> long_ring;
    for (Tile* tile : p.area.tiles)
        if (tile != p.centre() && tile != own && (Adjacent(tile, p.centre()) || Adjacent(tile, own)))
            long_ring.append(tile);
    Sort_by_angle_around(&long_ring, (p.centre()->center + own->center) / 2);
    QCOMPARE(long_ring.size(), 8);
    QVERIFY(Position::Is_loop(long_ring));
    p.Set(short_ring + long_ring, TILE_NEUTRAL);
    // The mover's piece: the neighbour, and the tiles that both rings share
    // opposite it.
    QList<Tile*> piece_tiles{own};
    for (Tile* tile : short_ring)
        if (long_ring.contains(tile) && !Adjacent(tile, own))
            piece_tiles.append(tile);
    QCOMPARE(piece_tiles.size(), 4);
    p.Lay(0, piece_tiles);

    QList<Tile*> rotated = short_ring.mid(1) + short_ring.mid(0, 1);
    auto* first = new QList<Tile*>(equal_lengths ? short_ring : longer_first ? long_ring : short_ring);
    auto* second = new QList<Tile*>(equal_lengths ? rotated : longer_first ? short_ring : long_ring);
    QVERIFY(p.area.Record_loop_path(first));
    const bool second_recorded = p.area.Record_loop_path(second);
    QCOMPARE(second_recorded, longer_first);
    if (!second_recorded)
        delete second;

    QCOMPARE(p.area.path_loops.size(), 1);
    QCOMPARE(p.area.path_loops.firstKey(), Key_of({p.centre()}));
    QVERIFY(p.area.path_loops.first() == (longer_first ? second : first));
    // The kept loop carries its interior's ids, and a replaced one leaves none behind.
    QCOMPARE(p.area.path_loop_interior_ids.size(), 1);
    QCOMPARE(p.area.Path_loop_interior_ids(p.area.path_loops.first()),
             std::vector<int>{p.centre()->id});
    QCOMPARE(p.Console_text().contains("=> Rejecting previous shorter loop with same interior):"),
             debug_mode && longer_first);
}

// --- Interior side ------------------------------------------------------------------------

void TestLoopCapture::interior_side_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("loop_kind");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("interior_size");

    enum { centre_ring, board_rim, two_tiles };
    QTest::newRow("ring walked clockwise: the centre is on the slot-after side")
        << 6 << int(centre_ring) << false << 1 << 1;
    QTest::newRow("ring walked anticlockwise: the centre is on the slot-before side")
        << 6 << int(centre_ring) << true << 0 << 1;
    QTest::newRow("rim of the tiling clockwise: the edge decides, not the counts")
        << 4 << int(board_rim) << false << 1 << 81;
    QTest::newRow("rim of the tiling anticlockwise: the edge decides, not the counts")
        << 4 << int(board_rim) << true << 0 << 81;
    QTest::newRow("both sides touch two tiles: the tie goes to the slot-after side")
        << 6 << int(two_tiles) << false << 1 << -1;
}

void TestLoopCapture::interior_side()
{
    QFETCH(int, shape);
    QFETCH(int, loop_kind);
    QFETCH(bool, reverse);
    QFETCH(int, side);
    QFETCH(int, interior_size);

    Position p(shape, 5);
    QVERIFY(p.grown);
    QList<Tile*> loop;
    if (loop_kind == 0) {
        loop = p.Ring_around(p.centre(), 1.05);
    } else if (loop_kind == 1) {
        for (int col = 0; col < 10; ++col)
            loop.append(p.At(col, 0));
        for (int row = 0; row < 10; ++row)
            loop.append(p.At(10, row));
        for (int col = 10; col > 0; --col)
            loop.append(p.At(col, 10));
        for (int row = 10; row > 0; --row)
            loop.append(p.At(0, row));
    } else {
        loop = {p.centre(), p.centre()->neighbors[0]};
    }
    if (reverse)
        std::reverse(loop.begin(), loop.end());
    QVERIFY(Position::Is_loop(loop));

    QCOMPARE(p.area.Determine_interior_of_path_loop(&loop), side);
    if (interior_size < 0)
        return;
    p.area.loop_interior_tiles.clear();
    p.area.Fill_interior_of_path_loop(&loop, side, false);
    QCOMPARE(p.area.loop_interior_tiles.size(), interior_size);
    for (const Tile* tile : p.area.tiles)
        QCOMPARE(tile->visited, 0);
}

// --- The capture ------------------------------------------------------------------------------

void TestLoopCapture::capture_of_an_interior()
{
    // Ring two steps around the centre; inside: an opponent piece of three tiles,
    // two free tiles, a neutral tile, and the centre, already the mover's.
    Position p;
    QVERIFY(p.grown);
    const QList<Tile*> ring = p.Steps_ring(p.centre(), 2);
    const QList<Tile*> inner = p.Steps_ring(p.centre(), 1);
    p.Set(ring, TILE_NEUTRAL);
    TilingSequence* first = p.Lay(0, ring.mid(0, 3));
    TilingSequence* second = p.Lay(0, ring.mid(6, 3));
    TilingSequence* opponent = p.Lay(1, inner.mid(0, 3));
    p.Set({inner[5]}, TILE_NEUTRAL);
    p.Set({p.centre()}, TILE_PLAYER_1);

    QSignalSpy reported(&p.area, &RenderArea::Loop_lines_recorded);
    p.Move(ring.first());

    for (int k = 0; k < 5; ++k) {
        QCOMPARE(inner[k]->state, TILE_PLAYER_1);
        QVERIFY(inner[k]->piece == nullptr);
    }
    QCOMPARE(inner[5]->state, TILE_NEUTRAL);
    QCOMPARE(p.centre()->state, TILE_PLAYER_1);
    QCOMPARE(p.area.captured_pieces, QList<TilingSequence*>{opponent});
    QVERIFY(!opponent->recapture_protected);
    QCOMPARE(p.area.capturing_pieces.size(), 2);
    QVERIFY(p.area.capturing_pieces.contains(first));
    QVERIFY(p.area.capturing_pieces.contains(second));
    QVERIFY(first->recapture_protected);
    QVERIFY(second->recapture_protected);
    // Tiles outside the loop are untouched.
    QCOMPARE(p.Steps_ring(p.centre(), 3).first()->state, TILE_FREE);

    QCOMPARE(p.area.path_loops.size(), 1);
    const QString key = Key_of(inner.mid(0, 5));
    QCOMPARE(p.area.path_loops.firstKey(), key);
    QString line = key + QStringLiteral(" :: ");
    for (const Tile* tile : *p.area.path_loops.first())
        line += QString::number(tile->id) + QLatin1Char(',');
    QCOMPARE(p.area.path_loop_lines, QList<QString>{line});
    // The window learns the lines from the widget, once per capture.
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first().first().value<QList<QString>>(), QList<QString>{line});

    QVERIFY(p.area.capture_delay_running);
    QVERIFY(p.area.capture_timer);
    QVERIFY(p.area.capture_timer->isActive());
    QVERIFY(p.area.capture_timer->parent() == &p.area);
    // The delay ends by itself and leaves no timer behind.
    game_fixture::Stay_offline(p.area);
    QTRY_VERIFY(p.area.capture_timer == nullptr);
    QVERIFY(!p.area.capture_delay_running);
}

void TestLoopCapture::overlapping_interiors_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("x_loop_captures");

    // Where the block stands decides the ids of x and z, and so the key order. At
    // (9, 4) x is 15 and z 135: "(135)", "(135,15)", "(15)". At (1, 1) x is 166 and
    // z 85: "(166)", "(166,85)", "(85)".
    QTest::newRow("x's loop comes last and captures nothing: its piece stays open")
        << 9 << 4 << false;
    QTest::newRow("x's loop comes first and captures x: its piece is protected")
        << 1 << 1 << true;
}

void TestLoopCapture::overlapping_interiors()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(bool, x_loop_captures);

    Position p(SHAPE_QUAD, 8);
    QVERIFY(p.grown);
    const QHash<QChar, TilingSequence*> pieces = p.Draw(overlap_map, col, row);
    Tile* x = p.marks.value('x');
    Tile* z = p.marks.value('z');

    p.Move(p.At(col + 6, row));

    const QString x_key = Key_of({x});
    const QString both_key = Key_of({x, z});
    QList<QString> keys{x_key, both_key, Key_of({z})};
    std::sort(keys.begin(), keys.end());
    QCOMPARE(p.area.path_loops.keys(), keys);
    QCOMPARE(keys.indexOf(x_key) < keys.indexOf(both_key), x_loop_captures);
    QCOMPARE(p.area.path_loop_lines.size(), 3);

    QCOMPARE(x->state, TILE_PLAYER_1);
    QCOMPARE(z->state, TILE_PLAYER_1);
    QVERIFY(p.area.capturing_pieces.contains(pieces['R']));
    QVERIFY(pieces['R']->recapture_protected);
    QCOMPARE(p.area.capturing_pieces.contains(pieces['B']), x_loop_captures);
    QCOMPARE(pieces['B']->recapture_protected, x_loop_captures);
}

void TestLoopCapture::earlier_capture_leaves_no_trace()
{
    // Two rings far apart, each around one opponent piece. The first capture's
    // flood lists that piece; the second test fill must not count it again.
    Position p;
    QVERIFY(p.grown);
    Tile* first_centre = p.centre();
    Tile* second_centre = p.Steps_ring(p.centre(), 5).first();
    const QList<Tile*> first_ring = p.Ring_around(first_centre, 1.05);
    const QList<Tile*> second_ring = p.Ring_around(second_centre, 1.05);
    QCOMPARE(second_ring.size(), 6);
    p.Set(first_ring + second_ring, TILE_NEUTRAL);
    TilingSequence* first_opponent = p.Lay(1, {first_centre});
    TilingSequence* second_opponent = p.Lay(1, {second_centre});

    const auto active_timers = [&p] {
        const QList<QTimer*> timers = p.area.findChildren<QTimer*>();
        return std::count_if(timers.cbegin(), timers.cend(),
                             [](const QTimer* timer) { return timer->isActive(); });
    };
    const auto timers_before = active_timers();

    p.Lay(0, first_ring.mid(0, 2));
    p.Move(first_ring.first());
    QCOMPARE(p.area.captured_pieces, QList<TilingSequence*>{first_opponent});
    QVERIFY(p.area.capture_timer);

    p.Lay(0, second_ring.mid(0, 2));
    p.Move(second_ring.first());
    QCOMPARE(p.area.captured_pieces, QList<TilingSequence*>{second_opponent});
    QCOMPARE(second_centre->state, TILE_PLAYER_1);
    // The first capture was completed before the second began: its piece is home.
    QVERIFY(first_opponent->placed_on == nullptr);
    QCOMPARE(active_timers(), timers_before + 1);
    QVERIFY(p.area.capture_timer && p.area.capture_timer->isActive());
}

void TestLoopCapture::move_without_loop_starts_no_timer()
{
    Position p;
    QVERIFY(p.grown);
    Tile* a = p.centre();
    p.Lay(0, {a, a->neighbors[0], a->neighbors[0]->neighbors[0]});

    QSignalSpy reported(&p.area, &RenderArea::Loop_lines_recorded);
    p.Move(a);

    QVERIFY(p.area.path_loops.isEmpty());
    QVERIFY(p.area.path_loop_lines.isEmpty());
    // The loop text is empty: the window is told that no loop stands.
    QCOMPARE(reported.size(), 1);
    QVERIFY(reported.first().first().value<QList<QString>>().isEmpty());
    QVERIFY(p.area.captured_pieces.isEmpty());
    QVERIFY(p.area.capturing_pieces.isEmpty());
    QVERIFY(p.area.capture_timer == nullptr);
    QVERIFY(!p.area.capture_delay_running);
}

void TestLoopCapture::capture_timer_interval_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("interval");
    QTest::newRow("playing: 1 ms") << int(GAME_PLAYING) << 1;
    QTest::newRow("reviewing: 1 ms") << int(GAME_REVIEWING) << 1;
    QTest::newRow("observing: 1 ms") << int(GAME_OBSERVING) << 1;
    QTest::newRow("finished: 1000 ms") << int(GAME_FINISHED) << 1000;
    QTest::newRow("no game: 1000 ms") << int(GAME_NONE) << 1000;
}

void TestLoopCapture::capture_timer_interval()
{
    QFETCH(int, state);
    QFETCH(int, interval);

    Position p;
    QVERIFY(p.grown);
    p.area.game_state = state;
    const QList<Tile*> ring = p.Ring_around(p.centre(), 1.05);
    p.Set(ring, TILE_NEUTRAL);
    p.Lay(0, ring.mid(0, 2));

    p.Move(ring.first());

    QVERIFY(p.area.capture_timer);
    QCOMPARE(p.area.capture_timer->interval(), interval);
}

// --- The same position everywhere -------------------------------------------------------

QByteArray TestLoopCapture::Overlap_position_digest()
{
    // In key order x's loop comes last and its piece stays unprotected; in hash
    // order it would come earlier in some processes and protect the piece there.
    Position p(SHAPE_QUAD, 8);
    if (!p.grown)
        return {};
    p.Draw(overlap_map, 9, 4);
    p.Move(p.At(15, 4));
    return p.Digest();
}

void TestLoopCapture::same_position_for_every_hash_seed()
{
    QHashSeed::setDeterministicGlobalSeed();
    const QByteArray expected = Overlap_position_digest();
    QVERIFY(!expected.isEmpty());
    for (int run = 0; run < 8; ++run) {
        QHashSeed::resetRandomGlobalSeed();
        QCOMPARE(Overlap_position_digest(), expected);
    }
}

void TestLoopCapture::same_position_in_two_processes()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QList<QByteArray> digests;
    for (const char* seed : {"0", ""}) {
        const QString digest_file = directory.filePath(QStringLiteral("digest-%1").arg(digests.size()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(child_variable), digest_file);
        if (*seed)
            environment.insert(QStringLiteral("QT_HASH_SEED"), QString::fromLatin1(seed));
        else
            environment.remove(QStringLiteral("QT_HASH_SEED"));
        QProcess child;
        child.setProcessEnvironment(environment);
        // The variable makes it the child: it runs no test function.
        child.start(QCoreApplication::applicationFilePath(), QStringList{});
        QVERIFY(child.waitForStarted());
        if (!child.waitForFinished(10000)) {
            // The sound cache of the multimedia module can deadlock in its exit
            // handler; the digest is written by then, and is what this test is about.
            qWarning("the child process did not exit; stopping it");
            child.kill();
            child.waitForFinished();
        }
        QFile file(digest_file);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(digest_file));
        digests.append(file.readAll());
        QCOMPARE(digests.last().size(), 64);
    }
    QCOMPARE(digests[0], digests[1]);
    QCOMPARE(digests[0], Overlap_position_digest());
}

int TestLoopCapture::Position_digest_in_child()
{
    if (!qEnvironmentVariableIsSet(child_variable))
        return -1;
    const QByteArray digest = Overlap_position_digest();
    QFile file(qEnvironmentVariable(child_variable));
    // The parent reads the file: an empty or missing digest fails its test.
    if (digest.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(digest) != digest.size())
        return 1;
    return 0;
}

QUORBEL_TEST_MAIN_WITH_CHILD(TestLoopCapture, TestLoopCapture::Position_digest_in_child)
#include "tst_loop_capture.moc"
