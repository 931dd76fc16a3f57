// What a finished game was for each seat survives the database: every outcome reads
// back as it was stored, a player's totals count each once, and a game still
// awaiting its verdict counts nowhere.
#include <QtTest>

#include <QTemporaryDir>

#include "server/storage.h"

namespace {

struct Played_seat {
    QString name;
    Outcome outcome;
};

// Ann, Bob and Cyd played four games, in this order: a three-seat game tied between
// Ann and Bob, a game Ann won against Bob, a game of Ann and Cyd without a verdict,
// and a game of Ann and Bob still awaiting its verdict.
const QList<QList<Played_seat>> played{
    {{"Ann", Outcome::Tied}, {"Bob", Outcome::Tied}, {"Cyd", Outcome::Lost}},
    {{"Ann", Outcome::Won}, {"Bob", Outcome::Lost}},
    {{"Ann", Outcome::Unrated}, {"Cyd", Outcome::Unrated}},
};
const QStringList pending_players{"Ann", "Bob"};

}  // namespace

class StorageOutcomesTest : public QObject {
    Q_OBJECT

private slots:
    void outcomes_read_back_and_count_once_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("outcomes");  // the player's games, the latest first
        QTest::addColumn<QList<int>>("totals");  // games, won, lost, tied

        QTest::newRow("Ann") << "Ann" << "unrated,won,tied" << QList<int>{3, 1, 0, 1};
        QTest::newRow("Bob") << "Bob" << "lost,tied" << QList<int>{2, 0, 1, 1};
        QTest::newRow("Cyd") << "Cyd" << "unrated,lost" << QList<int>{2, 0, 1, 0};
    }

    void outcomes_read_back_and_count_once()
    {
        QFETCH(QString, player);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Storage storage;
        QString error;
        QVERIFY2(storage.Open(dir.filePath(QStringLiteral("outcomes.db")), &error), qPrintable(error));
        QHash<QString, int> accounts;
        for (const QString name : {"Ann", "Bob", "Cyd"}) {
            const int id = storage.Create_account(name, name.toLower() + "@example.org",
                                                  Password_hash{"hash", "salt", 1}, 1600);
            QVERIFY(id > 0);
            accounts[name] = id;
        }
        auto ended_game = [&](const QStringList& names) {
            Ended_game ended;
            ended.board_index = 0;
            ended.time_limit = 300;
            ended.shape = QStringLiteral("Hex");
            ended.description = QStringLiteral("game_begin_observe::1,0,300,Hex,0,0,2");
            for (const QString& name : names)
                ended.seats << Ended_seat{accounts[name], name, 1600, false};
            return ended;
        };
        for (const QList<Played_seat>& game : played) {
            QStringList names;
            for (const Played_seat& seat : game)
                names << seat.name;
            const Ended_game ended = ended_game(names);
            const qint64 record_id = storage.Record_ended_game(ended, Replay_text(ended));
            QVERIFY(record_id > 0);
            Finished_game finished;
            finished.result = QStringLiteral("recorded by the test");
            for (const Played_seat& seat : game)
                finished.seats << Finished_seat{accounts[seat.name], seat.name, 10, 1600, 0, 1600, seat.outcome};
            QVERIFY(storage.Complete_game(record_id, finished));
        }
        const Ended_game pending = ended_game(pending_players);
        QVERIFY(storage.Record_ended_game(pending, Replay_text(pending)) > 0);

        QStringList outcomes;
        for (const Game_record& record : storage.Recent_games(accounts[player], 20))
            outcomes << Outcome_text(record.outcome);
        QTEST(outcomes.join(','), "outcomes");
        const Player_totals totals = storage.Totals(accounts[player]);
        QTEST((QList<int>{totals.games, totals.won, totals.lost, totals.tied}), "totals");
    }
};

QTEST_GUILESS_MAIN(StorageOutcomesTest)
#include "tst_storage_outcomes.moc"
