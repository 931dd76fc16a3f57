// The console: one escaped, coloured line per message, nothing for an unknown
// kind, and the blocks that open and close a game, offline and online.
#include <QtTest>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "frontend/renderarea.h"
#include "tests/engine/game_fixture.h"
#include "tests/test_main.h"

namespace {

// The colours of the characters of the console's text, in order; a line break
// has no colour of its own and is skipped.
QList<QColor> Colors_of_text(const QTextDocument* document)
{
    QList<QColor> colors;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            for (QChar c : text) {
                if (c != QChar::LineSeparator)
                    colors << fragment.charFormat().foreground().color();
            }
        }
    }
    return colors;
}

}  // namespace

class TestConsole : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void each_kind_has_its_colour_data();
    void each_kind_has_its_colour();
    void unknown_kind_shows_nothing();
    void empty_text_is_a_bare_line_break();
    void markup_in_chat_shows_as_typed();
    void line_goes_where_the_user_clicked();
    void each_line_is_a_block_of_its_own();
    void lines_are_as_high_as_line_breaks_made_them();
    void the_view_is_not_scrolled();
    void without_a_console_nothing_happens();
    void result_block_offline();
    void result_block_online_with_a_tie_of_three();
    void new_game_block_offline();
    void new_game_block_online();
    void new_game_block_when_observing();
    void time_limit_shows_whole_minutes();

private:
    QStringList Lines() const;

    RenderArea* area = nullptr;
    QTextEdit* console = nullptr;
};

void TestConsole::initTestCase()
{
    QVERIFY(QDir::setCurrent(QStringLiteral(QUORBEL_SOURCE_DIR)));
}

void TestConsole::init()
{
    area = new RenderArea;
    console = new QTextEdit;
    area->console = console;
}

void TestConsole::cleanup()
{
    delete area;
    area = nullptr;
    delete console;
    console = nullptr;
}

QStringList TestConsole::Lines() const
{
    QStringList lines = console->toPlainText().split(QRegularExpression(QStringLiteral("[\n\u2028]")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TestConsole::each_kind_has_its_colour_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("color");
    QTest::newRow("server message is black") << "server_message" << QColor("black");
    QTest::newRow("chat message is blue") << "chat_message" << QColor("blue");
    QTest::newRow("game info is red") << "game_info_message" << QColor("red");
    QTest::newRow("second game info is dark magenta")
        << "game_info_message_type2" << QColor("darkmagenta");
    QTest::newRow("login message is dark magenta as well")
        << "registration_login_message" << QColor("darkmagenta");
}

void TestConsole::each_kind_has_its_colour()
{
    QFETCH(QString, kind);
    QFETCH(QColor, color);
    area->Append_console_message(kind, QStringLiteral("Welcome"));
    QCOMPARE(Lines(), QStringList{"Welcome"});
    const QList<QColor> colors = Colors_of_text(console->document());
    QCOMPARE(colors.size(), 7);
    for (const QColor& c : colors)
        QCOMPARE(c, color);
}

void TestConsole::unknown_kind_shows_nothing()
{
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("first"));
    const QString before = console->toHtml();
    area->Append_console_message(QStringLiteral("debug::playable_tiles_count"),
                                 QStringLiteral("842"));
    area->Append_console_message(QStringLiteral("Chat_Message"), QStringLiteral("case matters"));
    QCOMPARE(console->toHtml(), before);
    QCOMPARE(Lines(), QStringList{"first"});
}

void TestConsole::empty_text_is_a_bare_line_break()
{
    area->Append_console_message(QStringLiteral("chat_message"), QString());
    area->Append_console_message(QStringLiteral("chat_message"), QStringLiteral("after"));
    QCOMPARE(Lines(), (QStringList{"", "after"}));
}

void TestConsole::markup_in_chat_shows_as_typed()
{
    const QString typed = QStringLiteral("<b>bold</b></font> & \"quoted\" <font color=red>x");
    area->Append_console_message(QStringLiteral("chat_message"), typed);
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("next"));
    QCOMPARE(Lines(), (QStringList{typed, "next"}));
    const QList<QColor> colors = Colors_of_text(console->document());
    QCOMPARE(colors.size(), int(typed.size()) + 4);
    // The whole typed line is in the chat colour, and the next line keeps its own.
    for (int i = 0; i < typed.size(); ++i)
        QCOMPARE(colors[i], QColor("blue"));
    for (int i = int(typed.size()); i < colors.size(); ++i)
        QCOMPARE(colors[i], QColor("black"));
    QTextCursor cursor(console->document());
    cursor.setPosition(2);
    QVERIFY(!cursor.charFormat().font().bold());
}

void TestConsole::line_goes_where_the_user_clicked()
{
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("one"));
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("two"));
    QTextCursor cursor = console->textCursor();
    cursor.movePosition(QTextCursor::Start);
    console->setTextCursor(cursor);
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("zero"));
    QCOMPARE(Lines(), (QStringList{"zero", "one", "two"}));
}

void TestConsole::each_line_is_a_block_of_its_own()
{
    // A new line then lays out alone, whatever the console already holds.
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("one"));
    area->Append_console_message(QStringLiteral("chat_message"), QString());
    area->Append_console_message(QStringLiteral("game_info_message"), QStringLiteral("three"));
    const QTextDocument* document = console->document();
    QStringList blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        blocks << block.text();
    // The insertion point waits in an empty block after the last line.
    QCOMPARE(blocks, (QStringList{"one", "", "three", ""}));
    QCOMPARE(console->textCursor().position(), document->lastBlock().position());
}

void TestConsole::lines_are_as_high_as_line_breaks_made_them()
{
    // The same lines as line breaks inside one paragraph, in a view of the same width.
    QTextEdit line_breaks;
    line_breaks.resize(300, 200);
    console->resize(300, 200);
    const QString long_line = QStringLiteral("a line long enough to wrap ").repeated(4);
    for (const QString& line : {QStringLiteral("one"), long_line, QString(), QStringLiteral("four")}) {
        area->Append_console_message(QStringLiteral("chat_message"), line);
        line_breaks.insertHtml(QStringLiteral("<font color=blue>") + line.toHtmlEscaped() +
                               QStringLiteral("</font><br>"));
    }
    QCOMPARE(console->document()->size(), line_breaks.document()->size());
}

void TestConsole::the_view_is_not_scrolled()
{
    game_fixture::Stay_offline(*area);
    console->resize(300, 120);
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    for (int line = 0; line < 100; ++line)
        area->Append_console_message(QStringLiteral("chat_message"), QString::number(line));
    QCoreApplication::processEvents();
    QVERIFY(console->verticalScrollBar()->maximum() > 0);
    QCOMPARE(console->verticalScrollBar()->value(), 0);
}

void TestConsole::without_a_console_nothing_happens()
{
    area->console = nullptr;
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("lost"));
    area->Write_new_game_info_to_console();
    QVERIFY(console->toPlainText().isEmpty());
}

void TestConsole::result_block_offline()
{
    area->scores[0] = 40;
    area->scores[1] = 52;
    area->winners[0] = false;
    area->winners[1] = true;
    area->tied = false;
    area->Display_game_results_except_rank();
    QCOMPARE(Lines(), (QStringList{"=> Scoring game:", "Player 2 wins the game.",
                                   "Player 1 = 40", "Player 2 = 52"}));
    for (const QColor& c : Colors_of_text(console->document()))
        QCOMPARE(c, QColor("red"));
}

void TestConsole::result_block_online_with_a_tie_of_three()
{
    area->logged_in = true;
    area->game_id = 12;
    area->player_count = 3;
    area->player_names[0] = QStringLiteral("ann");
    area->player_names[1] = QStringLiteral("bob");
    area->player_names[2] = QStringLiteral("cy");
    const int scores[3] = {61, 30, 61};
    const bool winners[3] = {true, false, true};
    for (int seat = 0; seat < 3; ++seat) {
        area->scores[seat] = scores[seat];
        area->winners[seat] = winners[seat];
    }
    area->tied = true;
    area->Display_game_results_except_rank();
    QCOMPARE(Lines(), (QStringList{"=> Scoring game 12:", "ann and cy tied for the game win.",
                                   "ann = 61", "bob = 30", "cy = 61"}));
}

void TestConsole::new_game_block_offline()
{
    area->Write_new_game_info_to_console();
    QCOMPARE(Lines(), (QStringList{"=> Creating game: Player 1 vs. Player 2",
                                   "Game type: default, players = 2, time = 5 minutes",
                                   "Player 1 to move first."}));
    for (const QColor& c : Colors_of_text(console->document()))
        QCOMPARE(c, QColor("red"));
}

void TestConsole::new_game_block_online()
{
    area->logged_in = true;
    area->game_id = 12;
    area->player_count = 3;
    area->player_names[0] = QStringLiteral("ann");
    area->player_names[1] = QStringLiteral("bob");
    area->player_names[2] = QStringLiteral("cy");
    area->player_ratings[0] = 1700;
    area->player_ratings[1] = 1500;
    area->player_ratings[2] = 1612;
    area->player_to_move = 1;
    area->time_limit_seconds = 600;
    area->game_state = GAME_PLAYING;
    area->Write_new_game_info_to_console();
    QCOMPARE(Lines(),
             (QStringList{"=> Creating game 12: ann (1700) vs. bob (1500) vs. cy (1612)",
                          "Game type: default, players = 3, time = 10 minutes",
                          "Player bob to move first."}));
}

void TestConsole::new_game_block_when_observing()
{
    area->logged_in = true;
    area->game_id = 7;
    area->game_state = GAME_OBSERVING;
    area->Write_new_game_info_to_console();
    QCOMPARE(Lines().value(0),
             QStringLiteral("=> Observing game 7: Player 1 (1600) vs. Player 2 (1600)"));
}

void TestConsole::time_limit_shows_whole_minutes()
{
    area->time_limit_seconds = 150;
    area->Write_new_game_info_to_console();
    QCOMPARE(Lines().value(1), QStringLiteral("Game type: default, players = 2, time = 2 minutes"));
}

QUORBEL_TEST_MAIN(TestConsole)
#include "tst_console.moc"
