// What the board widget paints: the board's tiles in their owners' colours with one
// outline per piece, the highlights, the trays with their stacks and arrows, and the
// player panel. The widget is rendered into an image and pixels are read at points
// computed from the document; texts and icons are compared with the same text or
// icon drawn alone, so a change of font does not break the tests.
#include <QtTest>

#include <QIcon>
#include <QPainter>

#include "tests/support/game_fixture.h"
#include "tests/test_main.h"
#include "engine/player_move.h"
#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"

namespace {

// Every test lays the widget out at this one size, so the board, tray and panel rects read from
// the widget after its first render match those used when it paints.
const QSize widget_size(1000, 700);

QImage Render(RenderArea& area)
{
    // Without the child widgets: the seat buttons lie over the panel.
    QImage image(area.size(), QImage::Format_RGB32);
    // A pixel the widget leaves unpainted stays magenta, a colour no test expects, so a gap fails
    // a comparison instead of passing as white or as the background.
    image.fill(Qt::magenta);
    // The empty QRegion renders the whole widget at the image's origin. Only DrawWindowBackground
    // is passed, and QWidget::DrawChildren is left out.
    area.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// False when the game did not start as a painting test needs it.
bool Start_game(RenderArea& area, int shape, int rings, int copies = 1)
{
    game_fixture::Stay_offline(area);
    // A widget that is never shown keeps its resize pending until it is first
    // rendered: rendering now lays it out before the board is grown, and later
    // renders do not lay out the trays again under a test's feet.
    area.resize(widget_size);
    Render(area);
    // The board settings are written straight into current_board before generation reads them. The
    // ring count and the copies come from the caller; tiles_count is always 1000.
    area.current_board->shape = shape;
    area.current_board->tiles_count = 1000;
    area.current_board->tiling_size = rings;
    area.current_board->large_piece_copies = copies;
    // Tests take seat 0's first pieces from player_pieces[0], so an empty tray counts as a failed
    // start, just as a failed generation or a state other than GAME_PLAYING does.
    if (!area.Generate_tiling_and_player_pieces(false) || area.game_state != GAME_PLAYING ||
        area.player_pieces[0].isEmpty())
        return false;
    // The board zooms in from a tiny radius; tiles are looked at full size.
    return QTest::qWaitFor([&area] { return !area.board_appearance_running; });
}

// Every board tile free and uncovered, so that a test sets only what it looks at.
void Clear_board(RenderArea& area)
{
    // std::as_const keeps the range-for from detaching the list; only the tiles it points to
    // change.
    for (Tile* tile : std::as_const(area.tiles)) {
        tile->state = TILE_FREE;
        tile->piece = nullptr;
    }
}

// The widget pixel where board point (0, 0) lands: half of board_rect's size plus the kept pan and
// the pan of a drag in progress. With a board_rect of 800 x 700, pan_offset (40, 0) and pan_drag
// (0, -30), it is (440, 320).
QPoint Board_origin(const RenderArea& area)
{
    return QPoint(area.board_rect.width() / 2 + area.pan_offset.width() + area.pan_drag.width(),
                  area.board_rect.height() / 2 + area.pan_offset.height() +
                      area.pan_drag.height());
}

// std::floor rounds negative coordinates down as well, so -0.5 gives -1, where an int cast alone
// would give 0.
QPoint Pixel_of(const RenderArea& area, QPointF board_point)
{
    const QPointF p = QPointF(Board_origin(area)) + board_point;
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

QColor Color_at(const QImage& image, QPoint p)
{
    return image.pixelColor(p);
}

// Each call renders afresh, so a state set between two calls shows in the second one. The pixel
// read is the one at the tile's centre.
QColor Tile_color(RenderArea& area, const Tile* tile)
{
    return Color_at(Render(area), Pixel_of(area, tile->center));
}

// The darkest red channel in the 3 x 3 pixels around p.
int Min_red_around(const QImage& image, QPoint p)
{
    // Starts at full red, so a neighbourhood with no dark pixel returns 255. p must lie at least
    // one pixel inside the image, because all eight neighbours are read.
    int least = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            least = std::min(least, Color_at(image, p + QPoint(dx, dy)).red());
    return least;
}

// The image that the painter's own drawing of `text` at `baseline` over
// `background` would give, for comparing one region.
QImage Text_alone(QSize size, const QString& text, QPoint baseline, const QFont& font,
                  const QColor& background)
{
    // Painted in a premultiplied format and converted to RGB32, so its pixels compare value for
    // value with Render's RGB32 image. The black pen means this matches only text that the widget
    // writes in black.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(baseline, text);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Icon_alone(QSize size, const QString& resource, QPoint top_left, int side,
                  const QColor& background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    // A device pixel ratio of 1.0 asks for exactly side x side pixels, whatever the screen's
    // scaling, matching the size that the widget's own icon drawing is given here.
    painter.drawPixmap(top_left, QIcon(resource).pixmap(QSize(side, side), 1.0));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

bool Same_in(const QImage& a, const QImage& b, const QRect& region)
{
    // The region is clipped to a; an empty region, or one wholly outside a, compares as equal. b
    // must cover a's rect, and every image built in this file has the rendered image's size.
    const QRect r = region & a.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// The trays as drawing every unplayed piece in turn paints them, stacked pieces one
// over the other: what the trays must look like, kept here to compare with.
void Paint_every_tray_piece(RenderArea& area, QPainter* painter)
{
    // One black pen of width 1 serves the column outline, the tray outline and the tray's redrawn
    // edges.
    const QPen outline_pen(QBrush(Qt::black), 1, Qt::SolidLine);
    // At most three seats get a column and a tray, whatever player_count is.
    for (int s = 0; s < std::min(area.player_count, 3); ++s) {
        const bool highlighted = area.Seat_is_highlighted(s);
        const QColor column_fill = highlighted ? area.Seat_light_color(s) : QColor(Qt::white);
        const QRect column = area.player_column_rects[s];
        const QRect tray = area.tray_rects[s];
        painter->setPen(outline_pen);
        painter->setBrush(column_fill);
        painter->drawRect(column);
        // The tray gets a black outline only while its seat is highlighted. Otherwise it is a
        // white rect with no edge.
        painter->setPen(highlighted ? outline_pen : QPen(Qt::NoPen));
        painter->setBrush(Qt::white);
        painter->drawRect(tray);

        // The scroll offset moves only the pieces that rest in the tray, not the dragged or
        // animated ones.
        const int offset = area.tray_scroll_offset[s];
        for (const TilingSequence* piece : std::as_const(area.player_pieces[s])) {
            // A placed piece is skipped unless it is in captured_pieces. Those are drawn although
            // placed_on is set, since they are still on their way back.
            const bool sliding_home = area.captured_pieces.contains(piece);
            if (piece->placed_on && !sliding_home)
                continue;
            // A piece is drawn in tray coordinates only when it is neither dragged, sliding home
            // nor capturing; every other piece goes through the board transform below.
            const bool in_tray = piece != area.dragged_piece && !sliding_home &&
                                 !area.capturing_pieces.contains(piece);
            painter->save();
            if (in_tray) {
                painter->translate(0, offset);
            } else {
                // Pieces that are not dragged are given in board coordinates and shifted to the
                // board's centre. The dragged piece's centres are already widget positions.
                if (piece != area.dragged_piece)
                    painter->translate(area.board_rect.width() / 2, area.board_rect.height() / 2);
                const QPointF pivot = piece->tiles[piece->anchor_index]->center;
                painter->translate(pivot);
                // The piece turns about its anchor tile by rotation/sides of a full turn. For
                // example, rotation 2 on a six-sided tile gives 2 / 6 * 360 = 120 degrees.
                painter->rotate(double(piece->rotation) / double(piece->sides) * 360.0);
                painter->translate(-pivot);
            }
            for (const Tile* tile : piece->tiles)
                tile->Paint_tile(&area, painter, in_tray);
            if (in_tray) {
                // The count covers every unplaced piece with the same sort_key, the dragged one
                // included, so a stack of three with one held still reads (3), and with one placed
                // reads (2). Each piece of a stack writes the same text at the same box, so the
                // stacked draws agree.
                int left = 0;
                for (const TilingSequence* other : std::as_const(area.player_pieces[s]))
                    left += !other->placed_on && other->sort_key == piece->sort_key;
                const QRect box = piece->bounding_box;
                painter->setPen(Qt::black);
                // The count stands one margin right of the piece's box, with its baseline at the
                // box's vertical middle; stack_count builds its expected baseline the same way.
                painter->drawText(QPoint(box.right() + area.margin, box.top() + box.height() / 2),
                                  QStringLiteral("(%1)").arg(left));
            }
            painter->restore();
        }

        painter->setPen(Qt::NoPen);
        painter->setBrush(column_fill);
        // The bands run from one pixel inside the column's left edge to one pixel short of its
        // width, so the column outline drawn earlier is kept. They are painted after the pieces,
        // over whatever of a piece reaches into the column's top and bottom margins.
        const int strip_left = column.left() + 1;
        const int strip_right = column.left() + area.player_column_width - 1;
        painter->drawRect(QRect(QPoint(strip_left, column.top()),
                                QPoint(strip_right, column.top() + area.margin)));
        painter->drawRect(QRect(QPoint(strip_left, column.bottom() - area.margin),
                                QPoint(strip_right, column.bottom())));
        // Only a highlighted seat has a tray outline, so only then are its top and bottom edges
        // drawn again, after the bands and the pieces.
        if (highlighted) {
            painter->setPen(outline_pen);
            painter->drawLine(tray.bottomLeft(), tray.bottomRight());
            painter->drawLine(tray.topLeft(), tray.topRight());
        }
        // Centres an arrow of margin width in seat s's column. With piece_area_rect's left at 700,
        // a column width of 100, a margin of 16 and s = 1, the result is 700 + 100 + 50 - 8 = 842.
        const int arrow_x = int(area.piece_area_rect.left() + s * area.player_column_width +
                                area.player_column_width * 0.5 - area.margin * 0.5);
        if (area.tray_can_scroll_up[s])
            area.Draw_icon(painter, QPoint(arrow_x, column.top()), area.margin,
                           QStringLiteral(":/images/up_arrow.png"));
        if (area.tray_can_scroll_down[s])
            area.Draw_icon(painter, QPoint(arrow_x, tray.bottom() + 1), area.margin,
                           QStringLiteral(":/images/down_arrow.png"));
        // The reset icon is drawn for every seat, with no flag to check.
        area.Draw_icon(painter, area.tray_reset_rects[s].topLeft(), area.icon_size,
                       QStringLiteral(":/images/center.png"));
    }
}

// The trays alone, by the widget's painter or by the one above, with shapes
// antialiased or not; texts never are, so that only the shapes' fringes differ.
QImage Trays(RenderArea& area, bool every_piece, bool antialiased)
{
    QImage image(area.size(), QImage::Format_RGB32);
    // White below the trays, and the same white under both painters, so the two images differ only
    // where the drawing does.
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = area.font();
    // Text is drawn without antialiasing, both by the font's strategy and by the render hint, so
    // glyphs match pixel for pixel between the two painters whichever way the shapes are drawn.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    // every_piece chooses the reference painter above; otherwise the widget's own tray painting is
    // used.
    if (every_piece)
        Paint_every_tray_piece(area, &painter);
    else
        area.Paint_player_pieces(&painter);
    return image;
}

QRect Text_box(const QFont& font, const QString& text, QPoint baseline)
{
    // Widened by two pixels: antialiased glyph edges may fall outside the box.
    return QFontMetrics(font).boundingRect(text).translated(baseline).adjusted(-2, -2, 2, 2);
}

}  // namespace

// Qt Test runs each private slot as a test function, and a slot named X_data supplies the rows
// that X runs once each.
class TestPainting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // The board
    void nothing_but_background_without_a_game_data();
    void nothing_but_background_without_a_game();
    void tile_fill_by_state_data();
    void tile_fill_by_state();
    void one_outline_around_each_piece_data();
    void one_outline_around_each_piece();
    void drag_target_dark_gray_only_when_legal_data();
    void drag_target_dark_gray_only_when_legal();
    void capturing_pieces_gray_during_the_delay();
    void game_over_phases_data();
    void game_over_phases();
    void antialiasing_by_shape_data();
    void antialiasing_by_shape();
    void board_centre_follows_the_pan();

    // Trays
    void stack_count_data();
    void stack_count();
    void arrows_exactly_when_flagged_data();
    void arrows_exactly_when_flagged();
    void seat_to_move_highlighted_data();
    void seat_to_move_highlighted();
    void stacks_look_as_every_piece_drawn_data();
    void stacks_look_as_every_piece_drawn();

    // Player panel
    void name_line_rating_only_online_data();
    void name_line_rating_only_online();
    void long_names_are_elided_beside_the_rating_data();
    void long_names_are_elided_beside_the_rating();
    void clock_only_while_playing_data();
    void clock_only_while_playing();
    void status_icon_priority_data();
    void status_icon_priority();
};

void TestPainting::initTestCase()
{
    // Registers the resource compiled in under the name quorbel, so that the ":/images/..." paths
    // used by the icon tests resolve.
    Q_INIT_RESOURCE(quorbel);
    // A missing resource would make every icon paint nothing; the icon comparisons would then
    // match blank regions and pass for the wrong reason.
    QVERIFY(!QIcon(QStringLiteral(":/images/center.png")).pixmap(QSize(16, 16)).isNull());
}

void TestPainting::nothing_but_background_without_a_game_data()
{
    QTest::addColumn<bool>("grown");
    QTest::newRow("a new widget") << false;
    QTest::newRow("a grown board whose game is reset to GAME_NONE") << true;
}

void TestPainting::nothing_but_background_without_a_game()
{
    QFETCH(bool, grown);
    RenderArea area;
    area.resize(widget_size);
    if (grown) {
        QVERIFY(Start_game(area, SHAPE_HEX, 8));
        // A grown board with its game reset must leave no trace of tiles, trays or panel.
        area.game_state = GAME_NONE;
    }
    const QImage image = Render(area);
    // QColor::rgb() carries an opaque alpha, as the RGB32 image's pixels do, so the values can be
    // compared directly. Because Render starts from magenta, each pixel must really have been
    // painted in the Base colour.
    const QRgb background = area.palette().color(QPalette::Base).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is painted").arg(x).arg(y)));
}

void TestPainting::tile_fill_by_state_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<QColor>("expected");  // invalid: the background

    QTest::newRow("free tile white") << int(TILE_FREE) << false << QColor(Qt::white);
    QTest::newRow("neutral tile black") << int(TILE_NEUTRAL) << false << QColor(Qt::black);
    // An omitted tile is not drawn at all, so its centre shows the widget background.
    QTest::newRow("omitted tile invisible") << int(TILE_OMITTED) << false << QColor();
    QTest::newRow("seat 1's captured tile light red") << int(TILE_PLAYER_1) << false
                                                     << QColor(Qt::red);
    QTest::newRow("seat 1's covered tile dark red") << int(TILE_PLAYER_1) << true
                                                   << QColor(Qt::darkRed);
    QTest::newRow("seat 2's captured tile light green") << int(TILE_PLAYER_2) << false
                                                       << QColor(Qt::green);
    QTest::newRow("seat 2's covered tile dark green") << int(TILE_PLAYER_2) << true
                                                     << QColor(Qt::darkGreen);
    QTest::newRow("seat 3's captured tile light blue") << int(TILE_PLAYER_3) << false
                                                      << QColor(Qt::blue);
    QTest::newRow("seat 3's covered tile dark blue") << int(TILE_PLAYER_3) << true
                                                    << QColor(Qt::darkBlue);
}

void TestPainting::tile_fill_by_state()
{
    QFETCH(int, state);
    QFETCH(bool, covered);
    QFETCH(QColor, expected);

    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    Clear_board(area);
    TilingSequence* piece = area.player_pieces[0].first();
    Tile* tile = area.tiles[10];
    // Tile 10 is an arbitrary board tile. Coverage comes from the tile's piece pointer, not from
    // its state, so the same seat state is tested both with and without a piece.
    tile->state = state;
    tile->piece = covered ? piece : nullptr;

    if (!expected.isValid())
        expected = area.palette().color(QPalette::Base);
    QCOMPARE(Tile_color(area, tile), expected);
}

void TestPainting::one_outline_around_each_piece_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("hexagons") << int(SHAPE_HEX);
    QTest::newRow("squares") << int(SHAPE_QUAD);
    QTest::newRow("triangles") << int(SHAPE_TRI);
}

void TestPainting::one_outline_around_each_piece()
{
    QFETCH(int, shape);
    RenderArea area;
    QVERIFY(Start_game(area, shape, 6));
    Clear_board(area);
    TilingSequence* first = area.player_pieces[0][0];
    TilingSequence* second = area.player_pieces[0][1];

    // Three neighbours of the centre tile: a and b of one piece, c of another piece of
    // the same player.
    Tile* a = area.center_tile;
    // neighbors[0] and neighbors[1] both touch a, so the midpoints below lie on a's shared edges.
    // The next line checks that the centre tile has both.
    Tile* b = a->neighbors[0];
    Tile* c = a->neighbors[1];
    QVERIFY(b && c);
    for (Tile* tile : {a, b, c})
        tile->state = TILE_PLAYER_1;
    // a and b belong to one piece and c to another, all owned by seat 1, so only the a-c edge
    // separates pieces.
    a->piece = first;
    b->piece = first;
    c->piece = second;

    const QImage image = Render(area);
    // Both points are edge midpoints: a-b lies inside one piece and a-c on the border between two.
    const QPoint inside = Pixel_of(area, (a->center + b->center) / 2);
    const QPoint between = Pixel_of(area, (a->center + c->center) / 2);
    // Antialiased seams may keep a trace of the white below; a line would be black.
    QVERIFY2(Color_at(image, inside).red() > 100 && Color_at(image, inside).green() < 40,
             "a line is drawn inside one piece");
    // The 3 x 3 minimum finds a one-pixel outline even if rounding puts it a pixel off the
    // computed midpoint.
    QVERIFY2(Min_red_around(image, between) < 40, "no black line between two pieces");
}

void TestPainting::drag_target_dark_gray_only_when_legal_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("a legal target turns dark gray") << true << QColor(Qt::darkGray);
    QTest::newRow("an illegal target keeps its white") << false << QColor(Qt::white);
}

void TestPainting::drag_target_dark_gray_only_when_legal()
{
    QFETCH(bool, allowed);
    QFETCH(QColor, expected);
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    Clear_board(area);

    // The piece is held far from its target, so that it does not cover the tile.
    TilingSequence* piece = area.player_pieces[0].first();
    // The piece's tile centres are first laid out around the origin at board tile size, then moved
    // as a whole to 40 pixels from the board's right and top edges.
    area.Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), area.board_tile_radius);
    area.Move_piece_tile_center_to(piece, QPointF(area.board_rect.right() - 40, 40));
    area.dragged_piece = piece;
    area.dragging = true;
    Tile* target = area.tiles[20];
    // The hovered tile is set both as a pointer and by id; tile 20 is far from the corner where
    // the piece is held.
    area.hover_tile = target;
    area.hover_tile_index = target->id;
    // Only drop_allowed differs between the rows, so the fill depends on it alone.
    area.drop_allowed = allowed;

    QCOMPARE(Tile_color(area, target), expected);
}

void TestPainting::capturing_pieces_gray_during_the_delay()
{
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    Clear_board(area);
    TilingSequence* capturing = area.player_pieces[0][0];
    TilingSequence* other = area.player_pieces[0][1];
    Tile* a = area.tiles[30];
    Tile* b = area.tiles[40];
    a->state = b->state = TILE_PLAYER_1;
    a->piece = capturing;
    b->piece = other;
    // Only the first piece is capturing; b's piece shows that the grey is not applied to every
    // covered tile.
    area.capturing_pieces.append(capturing);

    area.capture_delay_running = true;
    QCOMPARE(Tile_color(area, a), QColor(Qt::gray));
    // The same seat's other covered tile keeps its dark red during the delay.
    QCOMPARE(Tile_color(area, b), QColor(Qt::darkRed));

    area.capture_delay_running = false;
    // Once the delay ends, the capturing piece's tile goes back to its seat's covered colour.
    QCOMPARE(Tile_color(area, a), QColor(Qt::darkRed));
}

void TestPainting::game_over_phases_data()
{
    QTest::addColumn<bool>("first_phase");
    QTest::addColumn<QColor>("covered");
    QTest::addColumn<QColor>("captured");
    QTest::newRow("first phase: the winner's covered tiles flash")
        << true << QColor(Qt::darkGray) << QColor(Qt::red);
    QTest::newRow("second phase: the winner's captured empty tiles flash")
        << false << QColor(Qt::darkRed) << QColor(Qt::darkGray);
}

void TestPainting::game_over_phases()
{
    QFETCH(bool, first_phase);
    QFETCH(QColor, covered);
    QFETCH(QColor, captured);

    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    Clear_board(area);
    area.game_state = GAME_FINISHED;
    Tile* winner_covered = area.tiles[30];
    Tile* winner_captured = area.tiles[40];
    Tile* loser_covered = area.tiles[50];
    Tile* loser_captured = area.tiles[60];
    winner_covered->state = winner_captured->state = TILE_PLAYER_1;
    loser_covered->state = loser_captured->state = TILE_PLAYER_2;
    winner_covered->piece = area.player_pieces[0][0];
    loser_covered->piece = area.player_pieces[1][0];
    // Seat 1 wins and seat 2 loses; only the winner's tiles take the flash colours, and the
    // loser's keep their normal fills in both phases.
    area.winners[0] = true;
    area.winners[1] = false;
    area.game_over_highlight = true;
    // The phase decides which of the winner's tiles are dark grey: the covered ones in the first
    // phase, the captured empty ones in the second.
    area.game_over_first_phase = first_phase;

    const QImage image = Render(area);
    QCOMPARE(Color_at(image, Pixel_of(area, winner_covered->center)), covered);
    QCOMPARE(Color_at(image, Pixel_of(area, winner_captured->center)), captured);
    QCOMPARE(Color_at(image, Pixel_of(area, loser_covered->center)), QColor(Qt::darkGreen));
    QCOMPARE(Color_at(image, Pixel_of(area, loser_captured->center)), QColor(Qt::green));
}

void TestPainting::antialiasing_by_shape_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("antialiased");
    QTest::newRow("hexagons are antialiased") << int(SHAPE_HEX) << true;
    QTest::newRow("squares are not") << int(SHAPE_QUAD) << false;
    QTest::newRow("triangles are antialiased") << int(SHAPE_TRI) << true;
}

void TestPainting::antialiasing_by_shape()
{
    QFETCH(int, shape);
    QFETCH(bool, antialiased);
    RenderArea area;
    QVERIFY(Start_game(area, shape, 6));
    Clear_board(area);

    // Around the centre tile only white fills and black outlines are drawn: any
    // other gray comes from antialiased edges.
    const QImage image = Render(area);
    // A square of 1.2 tile radii on each side of the centre reaches just past the centre tile into
    // its neighbours, so it takes in several outlines.
    const int r = int(area.board_tile_radius * 1.2f);
    const QPoint centre = Pixel_of(area, area.center_tile->center);
    int grays = 0;
    for (int y = centre.y() - r; y <= centre.y() + r; ++y)
        for (int x = centre.x() - r; x <= centre.x() + r; ++x) {
            const QRgb p = image.pixel(x, y);
            // Only pure white and pure black count as unblended; any other value comes from an
            // edge blended by antialiasing.
            if (p != qRgb(255, 255, 255) && p != qRgb(0, 0, 0))
                ++grays;
        }
    QCOMPARE(grays > 0, antialiased);
}

void TestPainting::board_centre_follows_the_pan()
{
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_QUAD, 6));
    Clear_board(area);
    area.center_tile->state = TILE_PLAYER_2;

    // With no pan, the centre tile lies at board_rect's centre, the pixel where Board_origin puts
    // board point (0, 0).
    const QPoint centre(area.board_rect.width() / 2, area.board_rect.height() / 2);
    QImage image = Render(area);
    QCOMPARE(Color_at(image, centre), QColor(Qt::green));

    // The kept pan and the drag add up: the tile moves by (40, 0) + (0, -30) = (40, -30).
    area.pan_offset = QSize(40, 0);
    area.pan_drag = QSize(0, -30);
    image = Render(area);
    QVERIFY(Color_at(image, centre) != QColor(Qt::green));
    QCOMPARE(Color_at(image, centre + QPoint(40, -30)), QColor(Qt::green));
}

void TestPainting::stack_count_data()
{
    QTest::addColumn<int>("played");
    QTest::addColumn<bool>("one_dragged");
    QTest::addColumn<int>("shown");

    QTest::newRow("three equal pieces show (3)") << 0 << false << 3;
    QTest::newRow("after one is played (2)") << 1 << false << 2;
    QTest::newRow("while one is dragged still (3)") << 0 << true << 3;
}

void TestPainting::stack_count()
{
    QFETCH(int, played);
    QFETCH(bool, one_dragged);
    QFETCH(int, shown);

    // Three copies of each large piece: the tray begins with a stack of three.
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8, 3));
    QList<TilingSequence*>& tray = area.player_pieces[0];
    // The first three pieces share a sort key and a bounding box, so they form one stack; the
    // fourth starts the next.
    QCOMPARE(tray[0]->sort_key, tray[2]->sort_key);
    QVERIFY(tray[3]->sort_key != tray[0]->sort_key);
    const QRect box = tray[0]->bounding_box;
    QCOMPARE(tray[2]->bounding_box, box);

    if (played) {
        // Seat 0 puts its first piece on the centre tile, which leaves the other two in the stack.
        PlayerMove move{0, tray[0]->id, 0, 0, area.center_tile->id, false, false, false};
        area.Game_make_next_move(&move, false, false);
        QCOMPARE(tray[0]->placed_on, area.center_tile);
    }
    if (one_dragged) {
        area.dragged_piece = tray[0];
        area.dragging = true;
        area.Assign_player_piece_tile_centers_and_box(tray[0], QPointF(0, 0),
                                                      area.board_tile_radius);
        area.Move_piece_tile_center_to(tray[0], QPointF(100, 100));
    }

    const QImage image = Render(area);
    const QPoint baseline(box.right() + area.margin, box.top() + box.height() / 2);
    const QString expected = QStringLiteral("(%1)").arg(shown);
    // The count that must not be shown: 2 when 3 is expected, otherwise 3. The region joins both
    // boxes, so either text is covered.
    const QString other = QStringLiteral("(%1)").arg(shown == 3 ? 2 : 3);
    const QRect region = Text_box(area.font(), expected, baseline) |
                         Text_box(area.font(), other, baseline);
    // The whole text box must lie in seat 0's tray, so the comparison cannot reach the panel or
    // another column.
    QVERIFY(area.tray_rects[0].contains(region));
    // One count per stack, written once by the stack's top piece.
    QVERIFY(Same_in(image, Text_alone(image.size(), expected, baseline, area.font(), Qt::white),
                    region));
    // The check against the other count guards against a region so small or blank that any text
    // would match.
    QVERIFY(!Same_in(image, Text_alone(image.size(), other, baseline, area.font(), Qt::white),
                     region));
}

void TestPainting::arrows_exactly_when_flagged_data()
{
    QTest::addColumn<int>("scroll");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");

    QTest::newRow("all pieces fit: no arrows") << 0 << false << false;
    // Offsets of plus or minus 2000 lie far beyond any tray's content, so one end of the tray is
    // passed in each row.
    QTest::newRow("scrolled down past the bottom: down arrow") << 2000 << false << true;
    QTest::newRow("scrolled up past the top: up arrow") << -2000 << true << false;
}

void TestPainting::arrows_exactly_when_flagged()
{
    QFETCH(int, scroll);
    QFETCH(bool, up);
    QFETCH(bool, down);

    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    area.tray_scroll_offset[0] = scroll;
    area.player_to_move = 1;  // seat 0's column white, the arrows' background
    const QImage image = Render(area);

    // The flags are read after the render, the values that drawing the trays left.
    QCOMPARE(area.tray_can_scroll_up[0], up);
    QCOMPARE(area.tray_can_scroll_down[0], down);

    const QRect column = area.player_column_rects[0];
    // The same position as arrow_x in Paint_every_tray_piece, for seat 0.
    const int x = int(area.piece_area_rect.left() + area.player_column_width * 0.5 -
                      area.margin * 0.5);
    const QPoint up_at(x, column.top());
    const QPoint down_at(x, area.tray_rects[0].bottom() + 1);
    // The panel's lower edge is drawn after the trays, over the arrow's top rows.
    const QRect up_region = QRect(up_at, QSize(area.margin, area.margin)).adjusted(0, 2, 0, 0);
    const QRect down_region(down_at, QSize(area.margin, area.margin));
    const QImage up_arrow = Icon_alone(image.size(), QStringLiteral(":/images/up_arrow.png"),
                                       up_at, area.margin, Qt::white);
    const QImage down_arrow = Icon_alone(
        image.size(), QStringLiteral(":/images/down_arrow.png"), down_at, area.margin, Qt::white);
    // An empty text draws nothing, so this is a plain white image.
    const QImage blank = Text_alone(image.size(), QString(), QPoint(), area.font(), Qt::white);

    QCOMPARE(Same_in(image, up_arrow, up_region), up);
    // The blank check shrinks the region by a pixel on the left, the right and the bottom, so that
    // only its inside must be white when no arrow is drawn.
    QCOMPARE(Same_in(image, blank, up_region.adjusted(1, 0, -1, -1)), !up);
    QCOMPARE(Same_in(image, down_arrow, down_region), down);
    QCOMPARE(Same_in(image, blank, down_region.adjusted(1, 1, -1, -1)), !down);
    if (up)
        QCOMPARE(area.scroll_up_rects[0], QRect(up_at, up_at + QPoint(16, 16)));
    if (down)
        QCOMPARE(area.scroll_down_rects[0], QRect(down_at, down_at + QPoint(16, 16)));
}

void TestPainting::seat_to_move_highlighted_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("playing") << int(GAME_PLAYING) << true;
    QTest::newRow("reviewing, like playing") << int(GAME_REVIEWING) << true;
    QTest::newRow("observing") << int(GAME_OBSERVING) << true;
    QTest::newRow("finished: nobody") << int(GAME_FINISHED) << false;
}

void TestPainting::seat_to_move_highlighted()
{
    QFETCH(int, state);
    QFETCH(bool, highlighted);
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    area.game_state = state;
    area.player_to_move = 1;
    const QImage image = Render(area);

    // The info box and the column's margin beside the tray, for both seats.
    const QColor seat_2 = highlighted ? QColor(Qt::green) : QColor(Qt::white);
    for (int seat = 0; seat < 2; ++seat) {
        const QColor expected = seat == 1 ? seat_2 : QColor(Qt::white);
        const QRect column = area.player_column_rects[seat];
        // A point three pixels inside the column's top-left corner falls in the info box; the
        // second point lies in the column's margin, level with the tray's middle.
        const QPoint info(column.left() + 3, 3);
        const QPoint beside_tray(column.left() + 3, area.tray_rects[seat].center().y());
        QCOMPARE(Color_at(image, info), expected);
        QCOMPARE(Color_at(image, beside_tray), expected);
    }
}

void TestPainting::name_line_rating_only_online_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("offline: the name alone") << false;
    QTest::newRow("online: the name and the rating") << true;
}

void TestPainting::name_line_rating_only_online()
{
    QFETCH(bool, online);
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    area.logged_in = online;
    area.player_names[1] = QStringLiteral("Ada");
    area.player_ratings[1] = 1732;
    const QImage image = Render(area);

    // Seat 2 is not to move, so its box is white.
    const QFont font(QStringLiteral("Helvetica"), 10, QFont::Bold);
    const QPoint baseline(area.piece_area_rect.left() + area.player_column_width + area.margin,
                          int(area.player_info_height * 0.5 + area.info_text_height * 0.5 - 10));
    const QString name = QStringLiteral("Ada");
    const QString rated = QStringLiteral("Ada (1732)");
    // The box of the longer, rated text covers the name alone as well, so both comparisons use one
    // region.
    const QRect region = Text_box(font, rated, baseline);
    QCOMPARE(Same_in(image, Text_alone(image.size(), name, baseline, font, Qt::white), region),
             !online);
    QCOMPARE(Same_in(image, Text_alone(image.size(), rated, baseline, font, Qt::white), region),
             online);
}

void TestPainting::long_names_are_elided_beside_the_rating_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("online");
    QTest::newRow("a name that fits stays whole") << QStringLiteral("Ada") << true;
    // Names far wider than a column, up to two million characters, must still give a line that
    // fits.
    QTest::newRow("400 characters, online") << QString(400, QLatin1Char('W')) << true;
    QTest::newRow("400 characters, offline") << QString(400, QLatin1Char('W')) << false;
    QTest::newRow("2,000,000 characters, online") << QString(2000000, QLatin1Char('W')) << true;
}

void TestPainting::long_names_are_elided_beside_the_rating()
{
    QFETCH(QString, name);
    QFETCH(bool, online);
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    area.logged_in = online;
    area.player_names[1] = name;
    area.player_ratings[1] = 1732;

    const QString rating = online ? QStringLiteral(" (1732)") : QString();
    const QString line = area.Player_name_line(1);
    // The rating, when shown, is kept whole at the end of the line; only the name is shortened.
    QVERIFY(line.endsWith(rating));
    const QFont font = RenderArea::Player_name_font();
    // The line must fit the column less a margin on each side.
    QVERIFY(QFontMetrics(font).horizontalAdvance(line)
            <= area.player_column_width - 2 * area.margin);
    // Only the short name stays as it is; every long one must be cut, with U+2026, the horizontal
    // ellipsis, marking the cut.
    if (name.size() < 10)
        QCOMPARE(line, name + rating);
    else
        QVERIFY(line.contains(QChar(0x2026)));

    // The column shows that line, the rating inside it.
    const QImage image = Render(area);
    const QPoint baseline(area.piece_area_rect.left() + area.player_column_width + area.margin,
                          int(area.player_info_height * 0.5 + area.info_text_height * 0.5 - 10));
    const QRect region = Text_box(font, line, baseline);
    // The rendered line must be exactly the string that Player_name_line returned, drawn in
    // Player_name_font.
    QVERIFY(Same_in(image, Text_alone(image.size(), line, baseline, font, Qt::white), region));
}

void TestPainting::clock_only_while_playing_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("shown");
    QTest::newRow("playing") << int(GAME_PLAYING) << true;
    QTest::newRow("observing") << int(GAME_OBSERVING) << false;
    QTest::newRow("reviewing") << int(GAME_REVIEWING) << false;
    QTest::newRow("finished") << int(GAME_FINISHED) << false;
}

void TestPainting::clock_only_while_playing()
{
    QFETCH(int, state);
    QFETCH(bool, shown);
    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    area.game_state = state;
    area.player_names[1].clear();  // its descenders reach into the clock's box
    area.clock_texts[1] = QStringLiteral("04:37");
    const QImage image = Render(area);

    const QFont font(QStringLiteral("Helvetica"), 12, QFont::Bold);
    // The clock's baseline lies a full text height below the info box's middle, under the name
    // line.
    const QPoint baseline(area.piece_area_rect.left() + area.player_column_width + area.margin,
                          int(area.player_info_height * 0.5 + area.info_text_height));
    const QRect region = Text_box(font, area.clock_texts[1], baseline);
    const QImage clock = Text_alone(image.size(), area.clock_texts[1], baseline, font, Qt::white);
    // A white image with nothing drawn, which the region must match when the clock is hidden.
    const QImage blank = Text_alone(image.size(), QString(), baseline, font, Qt::white);
    QCOMPARE(Same_in(image, clock, region), shown);
    QCOMPARE(Same_in(image, blank, region), !shown);
}

void TestPainting::status_icon_priority_data()
{
    QTest::addColumn<bool>("passed");
    QTest::addColumn<bool>("passed_all");
    QTest::addColumn<bool>("resigned");
    QTest::addColumn<QString>("icon");  // empty: none

    QTest::newRow("no status, no icon") << false << false << false << QString();
    QTest::newRow("passed") << true << false << false << QStringLiteral(":/images/pass.png");
    QTest::newRow("passing for the rest of the game")
        << true << true << false << QStringLiteral(":/images/pass_all.png");
    QTest::newRow("resigned after a pass: the resign icon wins")
        << true << false << true << QStringLiteral(":/images/resign.png");
    QTest::newRow("resigned after passing all: the resign icon wins")
        << true << true << true << QStringLiteral(":/images/resign.png");
}

void TestPainting::status_icon_priority()
{
    QFETCH(bool, passed);
    QFETCH(bool, passed_all);
    QFETCH(bool, resigned);
    QFETCH(QString, icon);

    RenderArea area;
    QVERIFY(Start_game(area, SHAPE_HEX, 8));
    area.passed[1] = passed;
    area.passed_all[1] = passed_all;
    // Index 1 is seat 2. The flags are set together to test which icon takes precedence.
    area.resigned[1] = resigned;
    const QImage image = Render(area);

    const QPoint at = area.status_icon_positions[1];
    // The icon must lie in the piece area, so that the region is compared inside the panel.
    QVERIFY(area.piece_area_rect.contains(at));
    const QRect region(at, QSize(area.icon_size, area.icon_size));
    const QStringList icons = {QStringLiteral(":/images/pass.png"),
                               QStringLiteral(":/images/pass_all.png"),
                               QStringLiteral(":/images/resign.png")};
    for (const QString& candidate : icons) {
        const QImage alone = Icon_alone(image.size(), candidate, at, area.icon_size, Qt::white);
        // Exactly one candidate may match: the expected icon, or none when the row's string is
        // empty.
        QCOMPARE(Same_in(image, alone, region), candidate == icon);
    }
    const QImage blank = Text_alone(image.size(), QString(), QPoint(), area.font(), Qt::white);
    // With no icon the region must be plain white. The check also keeps a region that every icon
    // image would match from passing.
    QCOMPARE(Same_in(image, blank, region), icon.isEmpty());
}

void TestPainting::stacks_look_as_every_piece_drawn_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("one_dragged");
    QTest::addColumn<bool>("one_sliding_home");
    QTest::addColumn<int>("scroll");
    for (const auto& board : {std::pair<int, const char*>{SHAPE_HEX, "hex"},
                              {SHAPE_QUAD, "quad"},
                              {SHAPE_TRI, "tri"}}) {
        // Each shape gets five rows: full trays, after moves, a dragged piece, a piece sliding
        // home and a scrolled tray. The rows that drag or slide a piece play two moves first, so a
        // placed piece exists.
        QTest::addRow("%s full trays", board.second) << board.first << 0 << false << false << 0;
        QTest::addRow("%s after eight moves", board.second)
            << board.first << 8 << false << false << 0;
        QTest::addRow("%s with a piece dragged", board.second)
            << board.first << 2 << true << false << 0;
        QTest::addRow("%s with a piece sliding home", board.second)
            << board.first << 2 << false << true << 0;
        QTest::addRow("%s scrolled up", board.second) << board.first << 4 << false << false << -300;
    }
}

// Where drawing a piece twice changes no pixel (no antialiasing), the trays are
// what drawing every piece in turn gives, pixel for pixel. With antialiasing a
// stack drawn piece over piece darkened its shapes' fringes; those pixels are the
// only ones that differ.
void TestPainting::stacks_look_as_every_piece_drawn()
{
    QFETCH(int, shape);
    QFETCH(int, moves);
    QFETCH(bool, one_dragged);
    QFETCH(bool, one_sliding_home);
    QFETCH(int, scroll);

    RenderArea area;
    QVERIFY(Start_game(area, shape, 8, 3));
    // A fixed seed makes the same moves on each run, so a failing row can be repeated.
    QRandomGenerator random(1127);
    for (int i = 0; i < moves; ++i)
        area.Game_make_next_move(game_fixture::Random_move(area, random, 0), true, false);
    // The random moves must not end the game, or the trays would not be painted in play.
    QCOMPARE(area.game_state, int(GAME_PLAYING));
    area.tray_scroll_offset[0] = scroll;

    QList<TilingSequence*>& tray = area.player_pieces[0];
    // Stacks of several pieces are what this is about.
    int stacked = 0;
    // Counts neighbouring pairs of unplaced pieces with equal boxes; these are the pairs drawn one
    // over the other.
    for (qsizetype i = 1; i < tray.size(); ++i)
        stacked += !tray[i]->placed_on && !tray[i - 1]->placed_on &&
                   tray[i]->bounding_box == tray[i - 1]->bounding_box;
    QVERIFY(stacked > 3);

    if (one_dragged) {
        // The second piece in the tray is picked; the check below confirms it is still unplaced
        // after the moves.
        TilingSequence* piece = tray[1];
        QVERIFY(!piece->placed_on);
        area.dragged_piece = piece;
        area.dragging = true;
        area.Assign_player_piece_tile_centers_and_box(piece, QPointF(0, 0), area.board_tile_radius);
        // The piece is moved into the piece area, 40 pixels from its left, where it is drawn over
        // the trays.
        area.Move_piece_tile_center_to(piece, QPointF(area.piece_area_rect.left() + 40, 200));
    }
    if (one_sliding_home) {
        TilingSequence* placed = nullptr;
        // The last placed piece in tray order is the one sent sliding home.
        for (TilingSequence* piece : std::as_const(tray))
            if (piece->placed_on)
                placed = piece;
        QVERIFY(placed);
        area.captured_pieces.append(placed);
    }

    const QImage drawn = Trays(area, false, false);
    // Without antialiasing, drawing a stack piece over piece changes no pixel, so the two painters
    // must give identical images.
    QVERIFY(drawn == Trays(area, true, false));

    // A fringe pixel is one that antialiasing changes; the rounding of many blends
    // over one another may shift any other pixel by one level of a channel.
    const QImage fringed = Trays(area, false, true);
    const QImage every_piece_fringed = Trays(area, true, true);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = fringed.pixel(x, y);
            const QRgb b = every_piece_fringed.pixel(x, y);
            // A difference of at most one level in every channel is taken as rounding.
            const bool rounding = std::abs(qRed(a) - qRed(b)) <= 1 &&
                                  std::abs(qGreen(a) - qGreen(b)) <= 1 &&
                                  std::abs(qBlue(a) - qBlue(b)) <= 1;
            // A larger difference is allowed only where antialiasing changed the pixel, that is,
            // where the antialiased image differs from the one without antialiasing.
            if (!rounding && a == drawn.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) differs off the fringes").arg(x).arg(y)));
        }
    }
}

QUORBEL_TEST_MAIN(TestPainting)
#include "tst_painting.moc"
