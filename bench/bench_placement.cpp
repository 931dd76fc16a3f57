// Cost of the drop test, which the input handler asks on every mouse move of a drag:
// one large piece over every tile of the largest shipped board, in every rotation
// and held by every one of its tiles. Target: well under a microsecond per call.
//
// Run from the build directory's bench/ so that ../boards.txt is the shipped file,
// for instance: bench/bench_placement -median 9
#include <QtTest>

#include <algorithm>

#include "bench/shipped_boards.h"
#include "frontend/renderarea.h"
#include "tests/support/game_fixture.h"

class BenchPlacement : public QObject {
    Q_OBJECT

private slots:
    void drop_test_on_the_largest_shipped_board();
};

void BenchPlacement::drop_test_on_the_largest_shipped_board()
{
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/../boards.txt");
    if (!QFile::exists(shipped))
        QSKIP("The shipped boards file is not next to the build's program.");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QFileInfo(shipped).absolutePath());
    RenderArea area;
    game_fixture::Stay_offline(area);
    QDir::setCurrent(previous);
    QVERIFY(area.boards.size() > 1);

    // The largest board is the one that grows the most tiles.
    const int largest = shipped_boards::Largest(area);
    area.Set_board(largest);
    QVERIFY(area.Generate_tiling_and_player_pieces(false));

    // The piece with the longest walk.
    TilingSequence* piece = *std::max_element(
        area.player_pieces[0].begin(), area.player_pieces[0].end(),
        [](const TilingSequence* a, const TilingSequence* b) {
            return a->sequences[0].size() < b->sequences[0].size();
        });
    area.dragged_piece = piece;
    const int anchors = int(piece->sequences[0].size()) + 1;
    // Enough rounds per measured iteration that the timer's resolution does not matter.
    constexpr int rounds = 20;
    const qint64 calls = rounds * qint64(area.tiles.size()) * piece->sides * anchors;
    static bool described = false;
    if (!described)
        qInfo("%s: %lld tiles, %s: %lld calls per iteration; divide the time by it",
              qPrintable(area.current_board->name.trimmed()), qint64(area.tiles.size()),
              qPrintable(piece->name), calls);
    described = true;

    auto one_round = [&] {
        int legal = 0;
        for (Tile* tile : std::as_const(area.tiles)) {
            area.hover_tile = tile;
            for (int anchor = 0; anchor < anchors; ++anchor) {
                piece->anchor_index = anchor;
                for (int rotation = 0; rotation < piece->sides; ++rotation) {
                    piece->rotation = rotation;
                    legal += area.Dragged_piece_can_be_played();
                }
            }
        }
        return legal;
    };
    int legal = 0;
    QBENCHMARK {
        for (int round = 0; round < rounds; ++round)
            legal = one_round();
    }
    QVERIFY(legal > 0);
    area.dragged_piece = nullptr;
    area.hover_tile = nullptr;
}

QTEST_MAIN(BenchPlacement)
#include "bench_placement.moc"
