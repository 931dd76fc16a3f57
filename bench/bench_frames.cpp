// Cost of the client's receiving side: the frame reader's decode throughput over a
// buffer of many small frames, and one received move from its bytes to the applied
// position (frame, dispatch, decoding, the legality check, the move and its capture)
// on the largest shipped board.
//
// Run from the build directory's bench/ so that ../boards.txt is the shipped file,
// for instance: bench/bench_frames -median 5
#include <QtTest>

#include <QBuffer>
#include <QRandomGenerator>

#include "bench/shipped_boards.h"
#include "engine/player_move.h"
#include "frontend/renderarea.h"
#include "protocol/frame.h"
#include "tests/support/game_fixture.h"

class BenchFrames : public QObject {
    Q_OBJECT

private slots:
    void decode_many_small_frames();
    void one_received_move_on_the_largest_shipped_board();
};

void BenchFrames::decode_many_small_frames()
{
    // The traffic of a game: mostly moves, some chat and keep-alive probes.
    const QByteArray frames[] = {
        protocol::Encode_frame(QStringLiteral("player_move::57=piece,0,14,0,2,37")),
        protocol::Encode_frame(QStringLiteral("chat_message::Ann: well played")),
        protocol::Encode_frame(QStringLiteral("verify_alive::")),
    };
    QByteArray stream;
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i)
        stream += frames[i % 3];

    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    int decoded = 0;
    QElapsedTimer clock;
    qint64 total_ns = 0;
    int runs = 0;
    QBENCHMARK {
        clock.start();
        buffer.seek(0);
        qint64 pending = 0;
        QString message;
        decoded = 0;
        while (protocol::Read_frame(&buffer, &pending, &message) == protocol::Frame_result::Complete)
            ++decoded;
        total_ns += clock.nsecsElapsed();
        ++runs;
    }
    QCOMPARE(decoded, count);
    // The benchmark runs this function several times; the figure covers them all.
    qInfo("%d frames, %lld bytes per iteration: %.1f MB/s", count, qint64(stream.size()),
          double(stream.size()) * runs / (double(total_ns) / 1e9) / 1e6);
}

void BenchFrames::one_received_move_on_the_largest_shipped_board()
{
    const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/../boards.txt");
    if (!QFile::exists(shipped))
        QSKIP("The shipped boards file is not next to the build's program.");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QFileInfo(shipped).absolutePath());
    RenderArea player;
    RenderArea receiver;
    QDir::setCurrent(previous);
    game_fixture::Stay_offline(player);
    game_fixture::Stay_offline(receiver);
    QVERIFY(player.boards.size() > 1);

    const int largest = shipped_boards::Largest(player);
    auto start = [largest](RenderArea& area) {
        area.Delete_player_moves();
        area.widget_rect = QRect(0, 0, 1000, 700);
        area.board_rect = QRect(0, 0, 700, 700);
        area.player_count = 2;
        area.Set_board(largest);
        return area.Generate_tiling_and_player_pieces(false);
    };

    // One whole game's moves, as the frames the server relays.
    QVERIFY(start(player));
    QByteArray stream;
    int moves = 0;
    QRandomGenerator random(5);
    while (player.game_state == GAME_PLAYING && moves < 400) {
        PlayerMove* move = game_fixture::Random_legal_piece_move(player, random);
        if (!move)
            move = New_move_without_piece(player.player_to_move, MOVE_PASS);
        stream += protocol::Encode_frame(player.Get_player_move_as_string(move));
        player.Game_make_next_move(move, true, false);
        ++moves;
    }
    qInfo("%s: %lld tiles, %d moves per game", qPrintable(player.current_board->name.trimmed()),
          qint64(player.tiles.size()), moves);

    // The growth is not timed: each round replays the game into a fresh board.
    constexpr int rounds = 5;
    qint64 total_ns = 0;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(start(receiver));
        receiver.local_seat = -1;
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        qint64 pending = 0;
        QString message;
        QElapsedTimer clock;
        clock.start();
        while (protocol::Read_frame(&buffer, &pending, &message) == protocol::Frame_result::Complete)
            receiver.Handle_server_message(message);
        total_ns += clock.nsecsElapsed();
        QCOMPARE(receiver.moves.size(), qsizetype(moves));
        QCOMPARE(game_fixture::Position(receiver), game_fixture::Position(player));
    }
    const double per_move_us = double(total_ns) / rounds / moves / 1000.0;
    qInfo("one received move, bytes to applied position: %.1f us on average", per_move_us);
    QTest::setBenchmarkResult(per_move_us * 1000.0, QTest::WalltimeNanoseconds);
}

QTEST_MAIN(BenchFrames)
#include "bench_frames.moc"
