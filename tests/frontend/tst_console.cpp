// The console: one plain, coloured line per message, nothing for an unknown kind,
// each new line at the end wherever the user clicked, the view following new lines
// only from its bottom, the last lines kept, the server's texts bounded and kept from reordering the client's
// words, and the blocks that open and close a game, offline and online.
#include <QtTest>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

#include "frontend/renderarea.h"
#include "frontend/server_text.h"
#include "tests/support/game_fixture.h"
#include "tests/test_main.h"

namespace {

// The colours of the characters of the console's text, in order; a line break
// has no colour of its own and is skipped.
QList<QColor> Colors_of_text(const QTextDocument* document)
{
    // Colours are read fragment by fragment, one per character, using the fragment's foreground
    // brush.
    QList<QColor> colors;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            for (QChar c : text) {
                // Blocks are walked one by one, and a block's own end is not part of its fragment
                // text, so only a line separator inside a block has to be skipped.
                if (c != QChar::LineSeparator)
                    colors << fragment.charFormat().foreground().color();
            }
        }
    }
    return colors;
}

// True when the characters [first, end) of the block stand left to right on screen,
// each after the one before, and right of every character before `first`: the
// client's words after a name read as written, whatever the name holds.
bool Read_left_to_right_after(const QTextBlock& block, int first, int end)
{
    // Only a block that lays out as one line can be compared by x positions alone; anything else
    // counts as a failure.
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() != 1)
        return false;
    const QTextLine line = layout->lineAt(0);
    // The rightmost edge of every character before `first`, taken from both cursor positions
    // around each character.
    qreal rightmost_before = 0;
    for (int i = 0; i < first; ++i)
        rightmost_before = std::max({rightmost_before, line.cursorToX(i), line.cursorToX(i + 1)});
    qreal previous = line.cursorToX(first);
    // Half a pixel of slack before the range is taken to start left of what comes before it.
    if (previous + 0.5 < rightmost_before)
        return false;
    for (int i = first + 1; i <= end; ++i) {
        const qreal x = line.cursorToX(i);
        // Each cursor position must lie strictly right of the one before it, so one character
        // drawn backwards fails the check.
        if (x <= previous)
            return false;
        previous = x;
    }
    return true;
}

}  // namespace

// init and cleanup give every test function a fresh widget and its own console.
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
    void a_new_line_goes_at_the_end_data();
    void a_new_line_goes_at_the_end();
    void each_line_is_a_block_of_its_own();
    void lines_are_as_high_as_line_breaks_made_them();
    void the_view_follows_new_lines_from_its_bottom_data();
    void the_view_follows_new_lines_from_its_bottom();
    void the_last_lines_are_kept();
    void dropping_old_lines_keeps_the_place_read();
    void server_texts_are_bounded_data();
    void server_texts_are_bounded();
    void names_cannot_reorder_the_clients_words_data();
    void names_cannot_reorder_the_clients_words();
    void without_a_console_nothing_happens();
    void result_block_offline();
    void result_block_online_with_a_tie_of_three();
    void new_game_block_offline();
    void new_game_block_online();
    void new_game_block_when_observing();
    void time_limit_shows_whole_minutes();
    void board_name_shows_without_the_readers_blank();

private:
    // The console's plain text split into lines, with the empty line after the last message
    // dropped.
    QStringList Lines() const;

    // Owned by the test: the console is not a child of the widget, so each of the two is deleted
    // on its own.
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
    // The widget, which points to the console, is deleted first, and only then the console.
    delete area;
    area = nullptr;
    delete console;
    console = nullptr;
}

QStringList TestConsole::Lines() const
{
    // Either a newline or a line separator ends a line, so messages are counted the same whichever
    // way they were broken.
    QStringList lines = console->toPlainText().split(QRegularExpression(QStringLiteral("[\n\u2028]")));
    // The empty block that waits after the last message would otherwise show up as an empty last
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TestConsole::each_kind_has_its_colour_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("color");
    // The five known kinds and their colours; two kinds share dark magenta.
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
    // Seven colours, one for each character of "Welcome", and all of them the kind's colour.
    QCOMPARE(colors.size(), 7);
    for (const QColor& c : colors)
        QCOMPARE(c, color);
}

void TestConsole::unknown_kind_shows_nothing()
{
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("first"));
    const QString before = console->toHtml();
    // An unknown kind, and a known kind written with different capitals, leave the document
    // unchanged down to its HTML.
    area->Append_console_message(QStringLiteral("debug::playable_tiles_count"),
                                 QStringLiteral("842"));
    area->Append_console_message(QStringLiteral("Chat_Message"), QStringLiteral("case matters"));
    QCOMPARE(console->toHtml(), before);
    QCOMPARE(Lines(), QStringList{"first"});
}

void TestConsole::empty_text_is_a_bare_line_break()
{
    // An empty text still makes a line of its own, so the next message starts on a new line.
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
    // Four more characters, the ones of "next".
    QCOMPARE(colors.size(), int(typed.size()) + 4);
    // The whole typed line is in the chat colour, and the next line keeps its own.
    for (int i = 0; i < typed.size(); ++i)
        QCOMPARE(colors[i], QColor("blue"));
    for (int i = int(typed.size()); i < colors.size(); ++i)
        QCOMPARE(colors[i], QColor("black"));
    QTextCursor cursor(console->document());
    // The character before position 2 is the typed text's "b" after "<"; it is not bold, so the
    // tag shows up as characters and is not applied as markup.
    cursor.setPosition(2);
    QVERIFY(!cursor.charFormat().font().bold());
}

void TestConsole::a_new_line_goes_at_the_end_data()
{
    // The console holds "one" and "two"; the user clicks into line `line` at
    // character `offset` (-1: no click, the point waits after the last line).
    // Wherever the click, later lines follow the earlier ones in order.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("offset");
    QTest::newRow("no click") << 0 << -1;
    QTest::newRow("start of the first line") << 0 << 0;
    QTest::newRow("inside the first line") << 0 << 1;
    QTest::newRow("end of the first line") << 0 << 3;
    QTest::newRow("start of the second line") << 1 << 0;
    QTest::newRow("inside the last line") << 1 << 2;
}

void TestConsole::a_new_line_goes_at_the_end()
{
    QFETCH(int, line);
    QFETCH(int, offset);
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("one"));
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("two"));
    // With no click, the point stays where the console left it after the last message.
    int clicked = console->textCursor().position();
    if (offset >= 0) {
        // The click is imitated by putting the cursor into block `line`, `offset` characters in.
        QTextCursor cursor(console->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, offset);
        console->setTextCursor(cursor);
        clicked = cursor.position();
    }
    area->Append_console_message(QStringLiteral("game_info_message"), QStringLiteral("new 1"));
    area->Append_console_message(QStringLiteral("game_info_message"), QStringLiteral("new 2"));
    QCOMPARE(Lines(), (QStringList{"one", "two", "new 1", "new 2"}));
    // The user's point stays where it was clicked.
    if (offset >= 0)
        QCOMPARE(console->textCursor().position(), clicked);
    // Every line keeps its own colour: a new line took nothing of an old one.
    QTextCursor in_two(console->document()->findBlockByNumber(1));
    in_two.movePosition(QTextCursor::Right);
    QCOMPARE(in_two.charFormat().foreground().color(), QColor("black"));
    QTextCursor in_new(console->document()->findBlockByNumber(2));
    in_new.movePosition(QTextCursor::Right);
    QCOMPARE(in_new.charFormat().foreground().color(), QColor("red"));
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
    // The visible cursor sits at the start of that last, empty block.
    QCOMPARE(console->textCursor().position(), document->lastBlock().position());
}

void TestConsole::lines_are_as_high_as_line_breaks_made_them()
{
    // The same lines as line breaks inside one paragraph, in a view of the same width.
    QTextEdit line_breaks;
    line_breaks.resize(300, 200);
    console->resize(300, 200);
    const QString long_line = QStringLiteral("a line long enough to wrap ").repeated(4);
    // The long line repeats its phrase four times, enough to wrap in a 300-pixel view.
    for (const QString& line : {QStringLiteral("one"), long_line, QString(), QStringLiteral("four")}) {
        area->Append_console_message(QStringLiteral("chat_message"), line);
        line_breaks.insertHtml(QStringLiteral("<font color=blue>") + line.toHtmlEscaped() +
                               QStringLiteral("</font><br>"));
    }
    QCOMPARE(console->document()->size(), line_breaks.document()->size());
}

void TestConsole::the_view_follows_new_lines_from_its_bottom_data()
{
    QTest::addColumn<int>("clicked");      // the character clicked into, -1: none
    QTest::addColumn<bool>("scrolled_up"); // the user scrolled to the top first
    QTest::newRow("at the bottom: follows") << -1 << false;
    QTest::newRow("at the bottom after a click into the first line: follows") << 1 << false;
    QTest::newRow("scrolled up: keeps the place") << -1 << true;
    QTest::newRow("scrolled up after a click: keeps the place") << 1 << true;
}

void TestConsole::the_view_follows_new_lines_from_its_bottom()
{
    QFETCH(int, clicked);
    QFETCH(bool, scrolled_up);
    game_fixture::Stay_offline(*area);
    console->resize(300, 120);
    console->show();
    // The console must be on screen for its layout and scroll bar to have real sizes.
    QVERIFY(QTest::qWaitForWindowExposed(console));
    QScrollBar* vertical = console->verticalScrollBar();
    // Enough lines that the view scrolls, then the user's click.
    for (int line = 0; line < 50; ++line)
        area->Append_console_message(QStringLiteral("chat_message"), QString::number(line));
    QCoreApplication::processEvents();
    // Fifty lines overflow the view, and appending them kept it at the bottom.
    QVERIFY(vertical->maximum() > 0);
    QCOMPARE(vertical->value(), vertical->maximum());
    if (clicked >= 0) {
        QTextCursor cursor(console->document());
        cursor.setPosition(clicked);
        console->setTextCursor(cursor);
    }
    // Setting the point scrolls to it; the user then scrolls up, or back down.
    vertical->setValue(scrolled_up ? 0 : vertical->maximum());
    // The range must grow with the next fifty lines, so a view that stays at 0 really kept its
    // place and did not just stay where a short document would put it.
    const int maximum_before = vertical->maximum();

    for (int line = 50; line < 100; ++line)
        area->Append_console_message(QStringLiteral("chat_message"), QString::number(line));
    QCoreApplication::processEvents();
    QVERIFY(vertical->maximum() > maximum_before);
    QCOMPARE(vertical->value(), scrolled_up ? 0 : vertical->maximum());
    // The new lines are all appended at the end, in order, wherever the click was.
    QCOMPARE(Lines().value(50), QStringLiteral("50"));
    QCOMPARE(Lines().value(99), QStringLiteral("99"));
}

void TestConsole::the_last_lines_are_kept()
{
    // At least the last 10,000 lines, and never more than a thousand beyond them.
    for (int line = 0; line < 25000; ++line) {
        area->Append_console_message(QStringLiteral("chat_message"), QString::number(line));
        // Checked every 997th line and at a few chosen lines; splitting the whole text after every
        // one of 25,000 lines would be slow.
        if (line % 997 != 0 && line != 10004 && line != 24999)
            continue;
        const QStringList lines = Lines();
        QVERIFY(lines.size() >= std::min(line + 1, 10000));
        QVERIFY(lines.size() <= 11000);
        QCOMPARE(lines.last(), QString::number(line));
        QCOMPARE(lines.first(), QString::number(line + 1 - lines.size()));
    }
    // The point still waits after the last line.
    area->Append_console_message(QStringLiteral("chat_message"), QStringLiteral("next"));
    QCOMPARE(Lines().last(), QStringLiteral("next"));
}

void TestConsole::dropping_old_lines_keeps_the_place_read()
{
    game_fixture::Stay_offline(*area);
    console->resize(300, 120);
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    const QString chat = QStringLiteral("chat_message");
    for (int line = 0; line < 10500; ++line)
        area->Append_console_message(chat, QString::number(line));
    QCoreApplication::processEvents();
    // The user scrolls up until line 6000 stands at the top of the view.
    const QTextBlock read = console->document()->findBlockByNumber(6000);
    QCOMPARE(read.text(), QStringLiteral("6000"));
    // Scrolls so that the top of block 6000 is the top of the view, and the test checks this by
    // reading the text under a point just inside the view's corner.
    console->verticalScrollBar()->setValue(
        int(console->document()->documentLayout()->blockBoundingRect(read).top()));
    QCOMPARE(console->cursorForPosition(QPoint(4, 4)).block().text(), QStringLiteral("6000"));

    // More lines until the oldest are dropped.
    for (int line = 10500; line < 11500; ++line)
        area->Append_console_message(chat, QString::number(line));
    QCoreApplication::processEvents();
    QVERIFY(Lines().first() != QStringLiteral("0"));
    // The same line is still at the top of the view, even though every line before it has moved up
    // in the document.
    QCOMPARE(console->cursorForPosition(QPoint(4, 4)).block().text(), QStringLiteral("6000"));
}

void TestConsole::server_texts_are_bounded_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");
    // A name, a colon and 1,000 characters, shown whole.
    const QString longest_chat = QStringLiteral("Bob: ") + QString(1000, QLatin1Char('x'));
    QTest::newRow("our server's longest chat line stays whole")
        << QStringLiteral("chat_message::") + longest_chat << longest_chat;
    const QString word = QStringLiteral("Bob: ") + QString(320000, QLatin1Char('x'));
    QTest::newRow("a word of 320,000 characters is cut with an ellipsis")
        << QStringLiteral("chat_message::") + word
        << word.left(max_shown_server_text - 1) + QChar(0x2026);
    const QString faces = QString::fromUtf8("ð").repeated(2000);
    QTest::newRow("a character beyond the basic plane is not cut in two")
        << QStringLiteral("clock_expired::x") + faces
        << QStringLiteral("x") + faces.left(max_shown_server_text - 2) + QChar(0x2026);
    QTest::newRow("a line break in a text stays inside its line")
        << QStringLiteral("chat_message::Bob: one\ntwo\u2029three\u2028four")
        << QStringLiteral("Bob: one two three four");
}

void TestConsole::server_texts_are_bounded()
{
    QFETCH(QString, message);
    QFETCH(QString, line);
    area->Handle_server_message(message);
    // Two blocks: the single message line and the empty block after it.
    QCOMPARE(console->document()->blockCount(), 2);
    QCOMPARE(console->document()->firstBlock().text(), line);
}

void TestConsole::names_cannot_reorder_the_clients_words_data()
{
    QTest::addColumn<QString>("name");
    // Names with direction marks, isolates or embeddings left open, or right-to-left letters, all
    // of which could make the text that follows them display in another order.
    QTest::newRow("right-to-left override") << QStringLiteral("\u202Eevil");
    QTest::newRow("a pop before the override") << QStringLiteral("\u2069\u202Eevil");
    QTest::newRow("an isolate left open") << QStringLiteral("\u2067evil");
    QTest::newRow("right-to-left letters") << QStringLiteral("\u05E2\u05D3\u05DF");
    QTest::newRow("an embedding left open") << QStringLiteral("\u202Bevil 12");
}

void TestConsole::names_cannot_reorder_the_clients_words()
{
    QFETCH(QString, name);
    // The block that opens an offline game names the first to move first; a login
    // names the player between the client's words.
    area->player_names[0] = name;
    area->player_to_move = 0;
    area->Write_new_game_info_to_console();
    area->Handle_server_message(QStringLiteral("login_response::1,42,") + name
                                + QStringLiteral(",1500"));
    // Shown, so that the view lays its lines out.
    console->resize(1200, 400);
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    const QTextDocument* document = console->document();
    // Three lines from the new-game block, one for the login, and the empty block after them.
    QCOMPARE(document->blockCount(), 5);

    const QTextBlock to_move = document->findBlockByNumber(2);
    const QString first_words = QStringLiteral(" to move first.");
    QVERIFY(to_move.text().endsWith(first_words));
    // The words after the name must read left to right and stand right of everything before them.
    QVERIFY2(Read_left_to_right_after(to_move, int(to_move.text().size() - first_words.size()),
                                      int(to_move.text().size())),
             qPrintable(to_move.text()));

    const QTextBlock logged_in = document->findBlockByNumber(3);
    const QString logged_words = QStringLiteral(" is logged in.");
    QVERIFY(logged_in.text().startsWith(QStringLiteral("Player ")));
    QVERIFY(logged_in.text().endsWith(logged_words));
    // "Player " is seven characters, and with first at 0 there is nothing before them to compare
    // against.
    QVERIFY2(Read_left_to_right_after(logged_in, 0, 7), qPrintable(logged_in.text()));
    QVERIFY2(Read_left_to_right_after(logged_in,
                                      int(logged_in.text().size() - logged_words.size()),
                                      int(logged_in.text().size())),
             qPrintable(logged_in.text()));
}

void TestConsole::without_a_console_nothing_happens()
{
    // With no console attached, both writers return without writing; the console the test still
    // holds stays empty.
    area->console = nullptr;
    area->Append_console_message(QStringLiteral("server_message"), QStringLiteral("lost"));
    area->Write_new_game_info_to_console();
    QVERIFY(console->toPlainText().isEmpty());
}

void TestConsole::result_block_offline()
{
    // Offline, the header gives no game number and the players go by their default names.
    area->scores[0] = 40;
    area->scores[1] = 52;
    area->winners[0] = false;
    area->winners[1] = true;
    area->tied = false;
    area->Display_game_results_except_rank();
    QCOMPARE(Lines(), (QStringList{"=> Scoring game:", "Player 2 wins the game.",
                                   "Player 1 = 40", "Player 2 = 52"}));
    // Every character of the result block is red.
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
    // Two seats share the top score and both are marked as winners, and the tie line names both.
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
    // The default names, the built-in board, two players and 300 seconds shown as 5 minutes.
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
    // Online, each name is followed by its rating, the header carries the game number, and the
    // first to move is given by player_to_move.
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
    // While observing, the header says "Observing" where a player's game says "Creating".
    QCOMPARE(Lines().value(0),
             QStringLiteral("=> Observing game 7: Player 1 (1600) vs. Player 2 (1600)"));
}

void TestConsole::time_limit_shows_whole_minutes()
{
    // 150 seconds shows as 2 minutes, the half minute dropped.
    area->time_limit_seconds = 150;
    area->Write_new_game_info_to_console();
    QCOMPARE(Lines().value(1), QStringLiteral("Game type: default, players = 2, time = 2 minutes"));
}

void TestConsole::board_name_shows_without_the_readers_blank()
{
    // The boards file's reader puts a blank before each word of a name.
    area->current_board->name = QStringLiteral(" Hex Tiny");
    area->Write_new_game_info_to_console();
    QCOMPARE(Lines().value(1), QStringLiteral("Game type: Hex Tiny, players = 2, time = 5 minutes"));
    QCOMPARE(area->current_board->name, QStringLiteral(" Hex Tiny"));
}

QUORBEL_TEST_MAIN(TestConsole)
#include "tst_console.moc"
