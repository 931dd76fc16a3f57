// Cost of one mouse move while a piece is dragged over the largest shipped board:
// the tile under the mouse, the legality of the drop there, and the repaint request
// (not the paint itself). It runs at the mouse's own rate, so it must stay far
// below a frame; the target is under 0.1 ms.
#include <QtTest>

#include <QMouseEvent>

#include "engine/tiling_sequence.h"
#include "frontend/renderarea.h"
#include "tests/support/game_fixture.h"

class BenchInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mouse_move_during_a_drag();

private:
    RenderArea* area = nullptr;
    QList<QPoint> points;
};

void BenchInput::initTestCase()
{
    area = new RenderArea;
    game_fixture::Stay_offline(*area);
    // The build copies the boards file next to the program, one level above this.
    area->boards_file_name = QCoreApplication::applicationDirPath() + QStringLiteral("/../boards.txt");
    area->report_warning = [](QWidget*, const QString&, const QString& text) {
        qWarning("%s", qPrintable(text));
    };
    area->Load_boards();

    const QSize size(1600, 1000);
    area->resize(size);
    QResizeEvent resize(size, QSize());
    QCoreApplication::sendEvent(area, &resize);

    // The board that grows the most tiles; the built-in one when the file has none.
    int largest = 0;
    qsizetype most_tiles = -1;
    for (int i = 0; i < area->boards.size(); ++i) {
        area->Set_board(i);
        if (area->Generate_tiling_and_player_pieces(false) && area->tiles.size() > most_tiles) {
            most_tiles = area->tiles.size();
            largest = i;
        }
    }
    area->Set_board(largest);
    QVERIFY(area->Generate_tiling_and_player_pieces(false));
    QTRY_VERIFY(!area->board_appearance_running);
    qInfo("board \"%s\", %d tiles", qPrintable(area->current_board->name), int(area->tiles.size()));

    TilingSequence* piece = area->player_pieces[0].first();
    const QPointF grab = piece->tiles[0]->center;
    QMouseEvent press(QEvent::MouseButtonPress, grab, area->mapToGlobal(grab), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &press);
    QVERIFY(area->dragging);

    // Every tile drawn inside the board area, so legal and illegal drops both count.
    const QPoint origin(area->board_rect.width() / 2, area->board_rect.height() / 2);
    for (const Tile* tile : std::as_const(area->tiles)) {
        const QPoint point = origin + tile->center.toPoint();
        if (area->board_rect.contains(point))
            points << point;
    }
    QVERIFY(!points.isEmpty());
}

void BenchInput::cleanupTestCase()
{
    delete area;
    area = nullptr;
}

void BenchInput::mouse_move_during_a_drag()
{
    int next = 0;
    QBENCHMARK {
        const QPointF point = points[next];
        next = (next + 1) % int(points.size());
        QMouseEvent move(QEvent::MouseMove, point, area->mapToGlobal(point), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
    }
    QVERIFY(area->dragging);
}

QTEST_MAIN(BenchInput)
#include "bench_input.moc"
