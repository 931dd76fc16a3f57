// Draws the eighteen PNG icons of the resource bundle into images/. The pictures
// are kept as code so that they can be changed and redrawn; the PNG files are what
// the build embeds. Built by hand, not by the project's build:
//
//   g++ -std=c++17 -fPIC tools/make_icons.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/make_icons && QT_QPA_PLATFORM=offscreen /tmp/make_icons images
//
// Every picture is drawn on a 32 x 32 design grid and scaled to its file's size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Dark outline colour that Outline uses by default; the door knob, the floppy shutter hole and the
// pass glyphs are also filled with it.
const QColor ink(40, 44, 52);
const QColor paper(250, 250, 246);

// Round joins and caps soften polygon corners and line ends. The width is in design-grid units and
// is scaled with the painter, so the default 1.6 becomes 3.2 pixels in a 64-pixel file.
QPen Outline(qreal width = 1.6, QColor color = ink)
{
    QPen pen(color, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Corners start at -90 degrees. Because y grows downward, i = 0 gives (centre.x, centre.y -
// radius), so the hexagon has a point at the top, and its corners sit at -90, -30, 30, 90, 150 and
// 210 degrees.
QPolygonF Hexagon(QPointF centre, qreal radius)
{
    QPolygonF hexagon;
    for (int i = 0; i < 6; ++i) {
        const qreal angle = qDegreesToRadians(60.0 * i - 90.0);
        hexagon << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return hexagon;
}

// An arrow along +x from (x0, y) to (x1, y) with a head of the given size.
QPainterPath Arrow(qreal x0, qreal x1, qreal y, qreal shaft, qreal head)
{
    // The shaft runs from x0 to neck, and the head runs from neck to the tip at x1. For example,
    // Arrow(2, 20, 16, 5, 8) gives a shaft from x 2 to 12 between y 13.5 and 18.5, and a head from
    // x 12 to 20 that flares between y 9.6 and 22.4.
    QPainterPath path;
    const qreal neck = x1 - head;
    path.moveTo(x0, y - shaft / 2);
    path.lineTo(neck, y - shaft / 2);
    path.lineTo(neck, y - head * 0.8);
    path.lineTo(x1, y);
    path.lineTo(neck, y + head * 0.8);
    path.lineTo(neck, y + shaft / 2);
    path.lineTo(x0, y + shaft / 2);
    path.closeSubpath();
    return path;
}

// The frame is 12 x 24 at the given left edge, with the panel inset by 3. Login puts the door at
// 16, where its arrow's tip at 20 ends inside it; Logout puts it at 4, and its arrow starts at 12,
// inside the door.
void Door(QPainter& p, qreal left)
{
    p.setPen(Outline());
    p.setBrush(QColor(196, 160, 112));
    p.drawRect(QRectF(left, 4, 12, 24));
    p.setBrush(QColor(150, 112, 70));
    p.drawRect(QRectF(left + 3, 7, 6, 18));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(left + 7.5, 16.5), 1.0, 1.0);
}

// Logging in walks into the door on the right.
void Login(QPainter& p)
{
    // The door is drawn first so that the arrow paints over it.
    Door(p, 16);
    p.setPen(Outline(1.2));
    p.setBrush(QColor(46, 160, 67));
    p.drawPath(Arrow(2, 20, 16, 5, 8));
}

// Logging out walks out of the door on the left.
void Logout(QPainter& p)
{
    Door(p, 4);
    p.setPen(Outline(1.2));
    p.setBrush(QColor(210, 60, 50));
    p.drawPath(Arrow(12, 30, 16, 5, 8));
}

void Seek(QPainter& p)
{
    p.setPen(Outline(1.2));
    p.setBrush(QColor(120, 180, 230));
    p.drawPolygon(Hexagon(QPointF(13, 13), 7));
    p.setPen(Outline(2.4));
    // The lens is white with alpha 90, so the hexagon beneath shows through it.
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(QPointF(13, 13), 9.5, 9.5);
    p.setPen(Outline(4.5, QColor(110, 70, 40)));
    // The handle starts just outside the rim: 9.5 / sqrt(2) is about 6.7, so the rim's lower-right
    // point is near (19.7, 19.7).
    p.drawLine(QPointF(20.5, 20.5), QPointF(28, 28));
}

void Stats(QPainter& p)
{
    p.setPen(Outline(1.6));
    p.drawLine(QPointF(4, 4), QPointF(4, 28));
    p.drawLine(QPointF(4, 28), QPointF(29, 28));
    const QColor colors[3] = {QColor(210, 60, 50), QColor(46, 160, 67), QColor(50, 100, 200)};
    const qreal heights[3] = {10, 20, 14};
    p.setPen(Outline(1.0));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colors[i]);
        // Bar bottoms sit at 27, one unit above the x axis at 28. Bars start at x 7.5, 15 and 22.5
        // and are 5.5 wide, so the last one ends at 28.
        p.drawRect(QRectF(7.5 + i * 7.5, 27 - heights[i], 5.5, heights[i]));
    }
}

void Open(QPainter& p)
{
    p.setPen(Outline(1.2));
    p.setBrush(QColor(214, 170, 60));
    QPainterPath back;
    back.moveTo(3, 7);
    back.lineTo(12, 7);
    back.lineTo(14, 10);
    back.lineTo(26, 10);
    back.lineTo(26, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    // Back panel with its tab, then the sheet, then the slanted front flap. The flap is drawn last
    // so that it covers the lower part of the sheet.
    p.drawPath(back);
    p.setBrush(paper);
    p.drawRect(QRectF(7, 12, 16, 11));
    p.setBrush(QColor(240, 200, 90));
    QPolygonF front;
    front << QPointF(3, 26) << QPointF(8, 15) << QPointF(30, 15) << QPointF(26, 26);
    p.drawPolygon(front);
}

void Save(QPainter& p)
{
    p.setPen(Outline(1.2));
    p.setBrush(QColor(50, 90, 170));
    // The outline has its top-right corner cut off from (24, 4) to (28, 8).
    QPainterPath body;
    body.moveTo(4, 4);
    body.lineTo(24, 4);
    body.lineTo(28, 8);
    body.lineTo(28, 28);
    body.lineTo(4, 28);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(9, 4, 13, 8));
    p.setBrush(ink);
    // With no pen, the small ink rectangle inside the shutter gets no outline.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(17, 5.5, 3, 5));
    p.setPen(Outline(1.0));
    p.setBrush(paper);
    p.drawRect(QRectF(8, 16, 16, 10));
    p.setPen(Outline(0.8, QColor(150, 150, 150)));
    p.drawLine(QPointF(10, 19.5), QPointF(22, 19.5));
    p.drawLine(QPointF(10, 22.5), QPointF(22, 22.5));
}

void Center(QPainter& p)
{
    p.setPen(Outline(1.4, QColor(70, 70, 70)));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPolygon(Hexagon(QPointF(16, 16), 13));
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(1.8, QColor(200, 40, 40)));
    p.drawEllipse(QPointF(16, 16), 6.5, 6.5);
    // The ticks run from 5 to 11 and from 21 to 27. The circle spans 9.5 to 22.5, so each tick
    // overlaps its edge by 1.5.
    p.drawLine(QPointF(16, 5), QPointF(16, 11));
    p.drawLine(QPointF(16, 21), QPointF(16, 27));
    p.drawLine(QPointF(5, 16), QPointF(11, 16));
    p.drawLine(QPointF(21, 16), QPointF(27, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPointF(16, 16), 1.8, 1.8);
}

void Up_arrow(QPainter& p)
{
    p.setPen(Outline(1.4));
    p.setBrush(QColor(90, 140, 220));
    QPolygonF arrow;
    arrow << QPointF(16, 4) << QPointF(29, 18) << QPointF(21, 18) << QPointF(21, 28)
          << QPointF(11, 28) << QPointF(11, 18) << QPointF(3, 18);
    p.drawPolygon(arrow);
}

void Down_arrow(QPainter& p)
{
    // Translating and then flipping maps y to 32 - y, so Up_arrow's tip at y 4 lands at 28. The
    // transform is left changed, but main ends the painter after each draw.
    p.translate(0, 32);
    p.scale(1, -1);
    Up_arrow(p);
}

void Pass(QPainter& p)
{
    p.setPen(Outline(1.2));
    p.setBrush(QColor(240, 180, 40));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    QPolygonF triangle;
    triangle << QPointF(11, 9) << QPointF(20, 16) << QPointF(11, 23);
    p.drawPolygon(triangle);
    p.drawRect(QRectF(20.5, 9, 3, 14));
}

void Pass_all(QPainter& p)
{
    p.setPen(Outline(1.2));
    p.setBrush(QColor(240, 140, 40));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    // Two triangles side by side, each 7 wide, followed by one bar.
    QPolygonF first, second;
    first << QPointF(7.5, 10) << QPointF(14.5, 16) << QPointF(7.5, 22);
    second << QPointF(14.5, 10) << QPointF(21.5, 16) << QPointF(14.5, 22);
    p.drawPolygon(first);
    p.drawPolygon(second);
    p.drawRect(QRectF(22, 10, 2.8, 12));
}

void Resign(QPainter& p)
{
    p.setPen(Outline(2.2, QColor(110, 80, 50)));
    p.drawLine(QPointF(8, 3), QPointF(8, 30));
    p.setPen(Outline(1.2));
    p.setBrush(paper);
    QPainterPath flag;
    flag.moveTo(9, 5);
    // Cubic curves give the top and bottom edges of the flag their wave.
    flag.cubicTo(14, 2, 18, 8, 27, 5);
    flag.lineTo(27, 17);
    flag.cubicTo(18, 20, 14, 14, 9, 17);
    flag.closeSubpath();
    p.drawPath(flag);
}

void Page(QPainter& p, QPointF origin)
{
    // The page is 17 x 22 from origin, with the top-right corner cut from (12, 0) to (17, 5); the
    // grey triangle then fills that dog-ear.
    QPainterPath page;
    page.moveTo(origin);
    page.lineTo(origin + QPointF(12, 0));
    page.lineTo(origin + QPointF(17, 5));
    page.lineTo(origin + QPointF(17, 22));
    page.lineTo(origin + QPointF(0, 22));
    page.closeSubpath();
    p.setPen(Outline(1.2));
    p.setBrush(paper);
    p.drawPath(page);
    p.setBrush(QColor(215, 215, 210));
    QPolygonF fold;
    fold << origin + QPointF(12, 0) << origin + QPointF(12, 5) << origin + QPointF(17, 5);
    p.drawPolygon(fold);
}

void New(QPainter& p)
{
    Page(p, QPointF(7, 5));
    p.setPen(Outline(1.0, QColor(170, 170, 170)));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(10, 15 + 4 * i), QPointF(21, 15 + 4 * i));
}

void Copy(QPainter& p)
{
    Page(p, QPointF(4, 3));
    // The second page is drawn after the first and overlaps it.
    Page(p, QPointF(11, 8));
}

void Cut(QPainter& p)
{
    p.setPen(Outline(1.8, QColor(90, 90, 100)));
    p.drawLine(QPointF(10, 4), QPointF(20, 21));
    p.drawLine(QPointF(22, 4), QPointF(12, 21));
    p.setPen(Outline(2.0, QColor(200, 50, 50)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10, 24.5), 4.2, 4.2);
    p.drawEllipse(QPointF(22, 24.5), 4.2, 4.2);
}

void Paste(QPainter& p)
{
    p.setPen(Outline(1.2));
    p.setBrush(QColor(180, 130, 80));
    p.drawRoundedRect(QRectF(5, 5, 20, 24), 2, 2);
    p.setBrush(QColor(170, 170, 180));
    p.drawRoundedRect(QRectF(10, 3, 10, 5), 1.5, 1.5);
    // Board, then clip, then page, in that order, so that each part covers the one before it.
    Page(p, QPointF(13, 9));
}

// The product: three hexagon tiles, one per seat, meeting at one corner.
void Product(QPainter& p, bool color)
{
    // Each centre lies spacing away from the shared corner, at -150, -30 and 90 degrees. Seen from
    // its own centre, the corner therefore sits at 30, 150 or -90 degrees, each a vertex direction
    // of Hexagon. At radius 7.4 the three tiles would share that vertex; radius 6.7 leaves a 0.7
    // gap at the corner.
    const QPointF corner(16, 14.9);
    const qreal spacing = 7.4;  // tiles of this radius would touch; drawn a little smaller
    // With color false, the same three tiles are drawn in three shades of grey.
    const QColor seats[3] = {color ? QColor(220, 50, 50) : QColor(200, 200, 200),
                             color ? QColor(40, 170, 70) : QColor(140, 140, 140),
                             color ? QColor(50, 100, 210) : QColor(90, 90, 90)};
    const qreal angles[3] = {-150.0, -30.0, 90.0};
    p.setPen(Outline(1.3));
    for (int i = 0; i < 3; ++i) {
        const qreal angle = qDegreesToRadians(angles[i]);
        p.setBrush(seats[i]);
        p.drawPolygon(Hexagon(corner + spacing * QPointF(qCos(angle), qSin(angle)), 6.7));
    }
}

// The draw function paints on the 32 x 32 grid. Using std::function lets a plain function and a
// lambda that passes Product's argument share one table.
struct Icon {
    const char* file;
    int size;
    std::function<void(QPainter&)> draw;
};

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // The output directory is images unless one is given as the first argument.
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("images");
    // mkpath also creates missing parents. Its result is not checked, so a failure only shows up
    // later as a write error.
    QDir().mkpath(directory);

    const Icon icons[] = {
        {"quorbel_color.png", 64, [](QPainter& p) { Product(p, true); }},
        {"quorbel.png", 64, [](QPainter& p) { Product(p, false); }},
        {"login.png", 32, Login},
        {"logout.png", 32, Logout},
        {"seek.png", 32, Seek},
        {"stats.png", 32, Stats},
        {"open.png", 32, Open},
        {"save.png", 32, Save},
        {"center.png", 32, Center},
        {"up_arrow.png", 32, Up_arrow},
        {"down_arrow.png", 32, Down_arrow},
        {"pass.png", 32, Pass},
        {"pass_all.png", 32, Pass_all},
        {"resign.png", 32, Resign},
        {"new.png", 32, New},
        {"copy.png", 32, Copy},
        {"cut.png", 32, Cut},
        {"paste.png", 32, Paste},
    };

    for (const Icon& icon : icons) {
        // The transparent fill keeps everything outside the shapes see-through in the PNG.
        QImage image(icon.size, icon.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps the grid onto the file's size. For a 64-pixel icon the factor is 2, so
        // (16, 16) lands on pixel (32, 32) and pen widths double as well.
        painter.scale(icon.size / 32.0, icon.size / 32.0);
        icon.draw(painter);
        // Painting is ended before the image is saved.
        painter.end();
        const QString path = directory + QLatin1Char('/') + QLatin1String(icon.file);
        // The loop stops at the first file it cannot write and returns 1; files already written
        // are left in place.
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
