// quorbel-referee BOARDS_FILE: reads a finished game from standard input as an
// observer receives it (the "game_begin_observe" message, then one "player_move"
// message per line), replays it with the client's engine and prints one line per
// seat, "seat score". A game it cannot replay: a line on standard error and exit
// status 1 (2 for a wrong command line).
// Assumption: it runs as a child of the server, one game per process, so a replay
// that crashes or hangs costs the server nothing but that game's verdict.
#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

#include "frontend/renderarea.h"
#include "observed_replay.h"

namespace {

// Far above the text of the longest game the server lets a game record.
constexpr qint64 max_input_bytes = 16 * 1024 * 1024;

int Fail(const QString& why)
{
    fprintf(stderr, "quorbel-referee: %s\n", qUtf8Printable(why));
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Headless whatever the environment says: the referee shows nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        fprintf(stderr, "usage: quorbel-referee BOARDS_FILE < game\n");
        return 2;
    }

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read standard input"));
    const QByteArray text = input.read(max_input_bytes + 1);
    if (text.size() > max_input_bytes)
        return Fail(QStringLiteral("the game is longer than %1 bytes").arg(max_input_bytes));
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    RenderArea area(nullptr, RenderArea::Connection_steps::skip);
    // No window shows a box: a boards file it cannot read is a failed replay.
    QString boards_problem;
    area.report_warning = [&boards_problem](QWidget*, const QString&, const QString& text) {
        boards_problem = text;
    };
    area.boards_file_name = arguments[1];
    area.Load_boards();
    if (!boards_problem.isEmpty())
        return Fail(boards_problem.simplified());
    // A name the server never gives a player: the observer holds no seat.
    area.player_name.clear();

    const Replay_verdict verdict = Replay_observed_game(area, lines);
    if (!verdict.failure.isEmpty())
        return Fail(verdict.failure);
    QTextStream out(stdout);
    for (int seat = 0; seat < verdict.scores.size(); ++seat)
        out << seat << ' ' << verdict.scores[seat] << '\n';
    return 0;
}
