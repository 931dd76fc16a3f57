// Nothing finished is lost when the database refuses it: while another connection
// holds the database's write lock (as a full disk would refuse the write), a game
// that ends stays in the server's memory, its players are told that its result is
// pending and get a "game_over" that changes no rating; the write is tried again
// until it succeeds, when they learn their new ratings; a SIGTERM tries once more,
// and what still cannot be stored is logged whole.
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "game_steps.h"
#include "protocol_client.h"
#include "server_process.h"
#include "stand_in_referee.h"

namespace {

QString Move(int id, const QString& move) { return QStringLiteral("player_move::%1=").arg(id) + move; }

// The database's write lock, taken by a connection of the test's own.
class Write_lock {
public:
    explicit Write_lock(const QString& file) : name_(QStringLiteral("lock %1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(file);
        if (db.open())
            locked_ = QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~Write_lock()
    {
        Release();
        QSqlDatabase::removeDatabase(name_);
    }
    bool Locked() const { return locked_; }
    void Release()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (locked_)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        locked_ = false;
    }

private:
    QString name_;
    bool locked_ = false;
};

// Ann and Bob play a game that Bob resigns, while the database is locked; both are
// told the result is pending and get a "game_over" without a rating change.
bool Play_while_locked(Server_process& server, Protocol_client& ann, Protocol_client& bob, int* id)
{
    if (!ann.Register_and_login(QStringLiteral("ann"), server.Port())
        || !bob.Register_and_login(QStringLiteral("bob"), server.Port()))
        return false;
    *id = Start_game({&ann, &bob});
    if (*id == 0)
        return false;
    Write_lock lock(server.Database_file());
    if (!lock.Locked())
        return false;
    ann.Send(Move(*id, QStringLiteral("pass,0,")));
    if (!bob.Next(QStringLiteral("player_move")))
        return false;
    bob.Send(Move(*id, QStringLiteral("resign,1,")));
    for (Protocol_client* player : {&ann, &bob}) {
        QString message;
        if (!player->Next(QStringLiteral("message"), &message, 20000)
            || !message.contains(QStringLiteral("The result of game %1 could not be stored yet").arg(*id)))
            return false;
    }
    return ann.Take(QStringLiteral("game_over")) == QStringLiteral("%1,12,12,1600,1600").arg(*id)
        && bob.Take(QStringLiteral("game_over")) == QStringLiteral("%1,0,12,1600,1600").arg(*id);
}

}  // namespace

class Unstored_games_test : public QObject {
    Q_OBJECT
private slots:
    void a_refused_game_is_kept_and_stored_when_the_database_takes_it();
    void sigterm_tries_once_more_and_logs_what_is_lost_data();
    void sigterm_tries_once_more_and_logs_what_is_lost();
};

void Unstored_games_test::a_refused_game_is_kept_and_stored_when_the_database_takes_it()
{
    const Stand_in_referee referee;
    QVERIFY(referee.Decide({12, 0}));
    Server_process server;
    QVERIFY(server.Start(referee.Arguments() + QStringList{QStringLiteral("--store-retry-interval"), QStringLiteral("0.2")}));
    Protocol_client ann, bob;
    int id = 0;
    QVERIFY2(Play_while_locked(server, ann, bob, &id), server.Log().constData());
    QVERIFY(server.Log().contains("the database refused its result; kept in memory"));
    // The lock is gone: the next try stores it, and the players learn their ratings.
    QString message;
    QVERIFY(ann.Next(QStringLiteral("message"), &message, 10000));
    QCOMPARE(message, QStringLiteral("The result of game %1 is stored now; your rating is 1616.").arg(id));
    QVERIFY(bob.Next(QStringLiteral("message"), &message, 10000));
    QCOMPARE(message, QStringLiteral("The result of game %1 is stored now; your rating is 1584.").arg(id));
    // Their rows show it to everyone.
    const auto row_shows = [&bob](const QString& rating) {
        for (const QString& text : bob.Received())
            if (text.startsWith(QLatin1String("player_add::")) && text.contains(rating))
                return true;
        return false;
    };
    QTRY_VERIFY(row_shows(QStringLiteral(",ann,1616,")));
    QCOMPARE(Stats_summary(server.Port(), QStringLiteral("ann")), QStringLiteral("Games 1, won 1, lost 0, tied 0, rating 1616"));
    QCOMPARE(Stats_summary(server.Port(), QStringLiteral("bob")), QStringLiteral("Games 1, won 0, lost 1, tied 0, rating 1584"));
    QCOMPARE(server.Stop(), 0);
    QVERIFY(!server.Log().contains("is lost"));
}

void Unstored_games_test::sigterm_tries_once_more_and_logs_what_is_lost_data()
{
    QTest::addColumn<bool>("lock_held_at_sigterm");
    QTest::newRow("the database takes it at the end") << false;
    QTest::newRow("the database still refuses it") << true;
}

void Unstored_games_test::sigterm_tries_once_more_and_logs_what_is_lost()
{
    QFETCH(bool, lock_held_at_sigterm);
    QTemporaryDir directory;
    const QString database = directory.filePath(QStringLiteral("kept.db"));
    const Stand_in_referee referee;
    QVERIFY(referee.Decide({12, 0}));
    // No try but the one at the end.
    const QStringList arguments = referee.Arguments() + QStringList{QStringLiteral("--store-retry-interval"), QStringLiteral("3600")};
    {
        Server_process server;
        QVERIFY(server.Start(arguments, database));
        Protocol_client ann, bob;
        int id = 0;
        QVERIFY2(Play_while_locked(server, ann, bob, &id), server.Log().constData());
        std::unique_ptr<Write_lock> lock;
        if (lock_held_at_sigterm) {
            lock = std::make_unique<Write_lock>(database);
            QVERIFY(lock->Locked());
        }
        QCOMPARE(server.Stop(), 0);
        const QByteArray lost = QStringLiteral("game %1 could not be stored and is lost: board 0, 600 s, Hex, result").arg(id).toUtf8();
        QCOMPARE(server.Log().contains(lost), lock_held_at_sigterm);
        if (lock_held_at_sigterm)
            QVERIFY2(server.Log().contains(") score 12, rating 1600 change 16; account "), server.Log().constData());
    }
    Server_process again;
    QVERIFY(again.Start(arguments, database));
    QCOMPARE(Stats_summary(again.Port(), QStringLiteral("ann")),
             lock_held_at_sigterm ? QStringLiteral("Games 0, won 0, lost 0, tied 0, rating 1600")
                                  : QStringLiteral("Games 1, won 1, lost 0, tied 0, rating 1616"));
    QCOMPARE(again.Stop(), 0);
}

QTEST_GUILESS_MAIN(Unstored_games_test)
#include "tst_unstored_games.moc"
