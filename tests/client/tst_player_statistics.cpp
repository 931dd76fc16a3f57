// Player statistics: the request for the player selected in the lobby, refused
// with a box without a login or without a selected player; and the console lines
// of the server's answer, record by record, with a board the boards file does not
// hold shown as unknown.
#include <QtTest>

#include "tests/client/lobby_fixture.h"
#include "tests/test_main.h"

namespace {

// Only the name is set, because the statistics lines read nothing else of a board.
BoardPiecesSpec* New_board(const QString& name)
{
    auto* definition = new BoardPiecesSpec;
    definition->name = name;
    return definition;
}

// The working copy at position 0, then three boards of the boards file, named as its
// reader stores names: a blank before each word.
void Use_boards(RenderArea& area)
{
    // Clearing first leaves exactly the working copy and these three boards, at positions 0 to 3.
    area.Delete_all_boards();
    area.Create_default_board();
    // The console shows the names without the leading blank: " Quad Two" is written as "Quad Two".
    area.boards << New_board(" Hex One") << New_board(" Quad Two") << New_board(" Tri Three");
}

}  // namespace

class TestPlayerStatistics : public QObject {
    Q_OBJECT

private slots:
    void the_request_data()
    {
        QTest::addColumn<bool>("logged_in");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("information");
        // The selected id is sent followed by ",0".
        QTest::newRow("a selected player") << true << 7 << "player_stats::7,0" << "" << "";
        QTest::newRow("not logged in")
            << false << 7 << "" << "You must login to view player statistics." << "";
        // The login check comes first, so with neither login nor selection only the warning
        // appears.
        QTest::newRow("not logged in, nobody selected")
            << false << 0 << "" << "You must login to view player statistics." << "";
        QTest::newRow("nobody selected")
            << true << 0 << "" << "" << "First select a player whose game statistics you want to see.";
        // An id of 0 or below counts as no selection.
        QTest::newRow("a negative id selects nobody")
            << true << -3 << "" << "" << "First select a player whose game statistics you want to see.";
    }
    void the_request()
    {
        QFETCH(bool, logged_in);
        QFETCH(int, selected);
        QFETCH(QString, sent);
        QFETCH(QString, warning);
        QFETCH(QString, information);
        lobby_fixture::Online_widget online;
        QVERIFY(online.Connect());
        if (logged_in)
            lobby_fixture::Log_in_as_ann(*online.area);
        online.area->selected_player_id = selected;
        online.area->Player_statistics();
        // Nothing is sent when a box is shown instead.
        QCOMPARE(online.Sent(), sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(online.boxes.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(online.boxes.information,
                 information.isEmpty() ? QStringList() : QStringList{information});
    }

    // The selected id survives the logout and the new login, even though the player list is empty
    // again.
    void the_selection_outlives_a_new_login()
    {
        lobby_fixture::Online_widget online;
        QVERIFY(online.Connect());
        lobby_fixture::Log_in_as_ann(*online.area);
        online.area->Add_remove_player(true, 3, 7, "3,7,Bob,1600,yes");
        online.area->selected_player_id = 7;
        online.area->Logout();
        lobby_fixture::Log_in_as_ann(*online.area);
        QCOMPARE(online.players.rowCount(), 0);
        online.area->Player_statistics();
        // Logout sends "logout::" first; the request then still names player 7.
        QCOMPARE(online.Sent(), QStringList({"logout::", "player_stats::7,0"}));
    }

    // Records are split at "<>", and parts at "><". The text after the last "<>" is written as its
    // own line. In the game part, "300,x,2" reads as 300 seconds, which is 5 min, a field that is
    // not shown, and board position 2, which is Quad Two.
    void the_answer_in_the_console_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("lines");
        const QStringList head{"", "Statistics for selected player:"};
        QTest::newRow("one record on the board at position 2, then the sum")
            << "won><12><Bob><300,x,2><2026-12-01<>T"
            << head + QStringList{"* won (12) against Bob on [5 min, Quad Two] at 2026-12-01", "T"};
        // 90 seconds shows as 1 min, because the seconds are divided by 60 without rounding.
        QTest::newRow("two records")
            << "won><12><Bob><300,Hex,1><d1<>lost><3><Cyd, Dan><90,Tri,3><d2<>Games 2, won 1"
            << head + QStringList{"* won (12) against Bob on [5 min, Hex One] at d1",
                                  "* lost (3) against Cyd, Dan on [1 min, Tri Three] at d2",
                                  "Games 2, won 1"};
        // There are only three boards at positions 1 to 3, so position 4 is unknown.
        QTest::newRow("a board past the boards file is unknown")
            << "tied><5><Bob><600,x,4><d<>"
            << head + QStringList{"* tied (5) against Bob on [10 min, unknown board] at d", ""};
        QTest::newRow("a negative board is unknown")
            << "tied><5><Bob><600,x,-1><d<>"
            << head + QStringList{"* tied (5) against Bob on [10 min, unknown board] at d", ""};
        // A record with only four parts is dropped, and the next one is still written.
        QTest::newRow("a record of four parts is skipped")
            << "won><12><Bob><300,x,2<>won><1><Cyd><60,x,1><d<>T"
            << head + QStringList{"* won (1) against Cyd on [1 min, Hex One] at d", "T"};
        QTest::newRow("a record whose game part has two fields is skipped")
            << "won><12><Bob><300,x><d<>T" << head + QStringList{"T"};
        QTest::newRow("an empty body writes the empty last part") << "" << head + QStringList{""};
        // The date part is "<b>d</b>". It reaches the plain text with its tags intact, because it
        // is not read as HTML.
        QTest::newRow("markup from the server is shown as text")
            << "won><1><Bob><60,x,1><<b>d</b><>T"
            << head + QStringList{"* won (1) against Bob on [1 min, Hex One] at <b>d</b>", "T"};
    }
    void the_answer_in_the_console()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, lines);
        lobby_fixture::Online_widget online;
        Use_boards(*online.area);
        online.area->Write_player_statistics(body);
        // Every line ends with a break, so the text ends with an empty line.
        QCOMPARE(online.Console_lines(), lines + QStringList{""});
    }

    void the_answer_through_the_dispatcher()
    {
        lobby_fixture::Online_widget online;
        Use_boards(*online.area);
        // The dispatcher sends the "player_stats::" answer to the same writer, so the lines match
        // those of the first console row.
        online.area->Handle_server_message("player_stats::won><12><Bob><300,x,2><2026-12-01<>T");
        QVERIFY2(!online.console.toPlainText().isEmpty(),
                 "the dispatcher wrote nothing for the statistics answer");
        QCOMPARE(online.Console_lines(),
                 QStringList({"", "Statistics for selected player:",
                              "* won (12) against Bob on [5 min, Quad Two] at 2026-12-01", "T", ""}));
    }
};

QUORBEL_TEST_MAIN(TestPlayerStatistics)
#include "tst_player_statistics.moc"
