// SQLite storage. The schema version lives in the database's user_version, so a
// later server can tell which tables it finds and upgrade them.
#include "storage.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr int schema_version = 2;

// The tables of the first version; a new database gets them and then every upgrade.
const char* const schema[] = {
    "CREATE TABLE accounts ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " password_hash BLOB NOT NULL,"
    " salt BLOB NOT NULL,"
    " iterations INTEGER NOT NULL,"
    " rating INTEGER NOT NULL,"
    " created TEXT NOT NULL)",
    "CREATE TABLE games ("
    " id INTEGER PRIMARY KEY,"
    " board_index INTEGER NOT NULL,"
    " time_limit INTEGER NOT NULL,"
    " shape TEXT NOT NULL,"
    " players INTEGER NOT NULL,"
    " result TEXT NOT NULL,"
    " ended TEXT NOT NULL)",
    "CREATE TABLE game_seats ("
    " game_id INTEGER NOT NULL REFERENCES games(id),"
    " seat INTEGER NOT NULL,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " rating_before INTEGER NOT NULL,"
    " rating_after INTEGER NOT NULL,"
    " outcome TEXT NOT NULL,"
    " PRIMARY KEY (game_id, seat))",
    "CREATE INDEX game_seats_by_account ON game_seats(account_id, game_id)",
    "CREATE TABLE client_errors ("
    " id INTEGER PRIMARY KEY,"
    " account_id INTEGER,"
    " reported TEXT NOT NULL,"
    " report TEXT NOT NULL)",
};

// Version 2: names are unique without regard to case in every script, not only in
// ASCII (which is all that NOCASE folds). The key is filled in by the server.
const char* const upgrade_to_2[] = {
    "ALTER TABLE accounts ADD COLUMN name_key TEXT",
    "CREATE UNIQUE INDEX accounts_by_name_key ON accounts(name_key)",
};

QString Now_text()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

}  // namespace

Storage::Storage() : connection_name_(QStringLiteral("quorbel-server")) {}

Storage::~Storage()
{
    Close();
}

bool Storage::Open(const QString& file_name, QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
    db.setDatabaseName(file_name);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("cannot switch the database to WAL mode");
        return false;
    }
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    query.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    return Create_schema(error) && Check_writable(error);
}

void Storage::Close()
{
    if (!QSqlDatabase::contains(connection_name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_name_);
}

bool Storage::Create_schema(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error = query.lastError().text();
        return false;
    }
    const int version = query.value(0).toInt();
    if (version == schema_version)
        return true;
    if (version < 0 || version > schema_version) {
        *error = QStringLiteral("the database has schema version %1, this server knows %2")
                     .arg(version).arg(schema_version);
        return false;
    }
    db.transaction();
    QStringList statements;
    if (version < 1)
        for (const char* statement : schema)
            statements << QString::fromLatin1(statement);
    for (const char* statement : upgrade_to_2)
        statements << QString::fromLatin1(statement);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!Fill_name_keys(error)) {
        db.rollback();
        return false;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(schema_version)) || !db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool Storage::Fill_name_keys(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("SELECT id, name FROM accounts ORDER BY id"))) {
        *error = names.lastError().text();
        return false;
    }
    while (names.next()) {
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE accounts SET name_key = ? WHERE id = ?"));
        update.addBindValue(Name_key(names.value(1).toString()));
        update.addBindValue(names.value(0));
        // An older account whose name equals an earlier one but for case keeps its
        // name without a key; no new account can take either form.
        if (!update.exec())
            qWarning("account %d: its name differs from an older one only in case", names.value(0).toInt());
    }
    return true;
}

bool Storage::Check_writable(QString* error)
{
    // SQLite opens a file it may not write read-only without a word, and a WAL
    // database reads without writing; only a write tells.
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(schema_version))) {
        *error = QStringLiteral("the database is not writable: %1").arg(query.lastError().text());
        return false;
    }
    return true;
}

QString Name_key(const QString& name)
{
    return name.toCaseFolded();
}

namespace {

Account Account_from(const QSqlQuery& query)
{
    Account account;
    account.id = query.value(0).toInt();
    account.name = query.value(1).toString();
    account.email = query.value(2).toString();
    account.password.hash = query.value(3).toByteArray();
    account.password.salt = query.value(4).toByteArray();
    account.password.iterations = query.value(5).toInt();
    account.rating = query.value(6).toInt();
    return account;
}

const QString account_columns = QStringLiteral(
    "SELECT id, name, email, password_hash, salt, iterations, rating FROM accounts ");

}  // namespace

std::optional<Account> Storage::Account_by_email(const QString& email)
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(account_columns + QStringLiteral("WHERE email = ?"));
    query.addBindValue(email);
    if (query.exec() && query.next())
        return Account_from(query);
    return std::nullopt;
}

std::optional<Account> Storage::Account_by_id(int id)
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(account_columns + QStringLiteral("WHERE id = ?"));
    query.addBindValue(id);
    if (query.exec() && query.next())
        return Account_from(query);
    return std::nullopt;
}

bool Storage::Name_taken(const QString& name)
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(QStringLiteral("SELECT 1 FROM accounts WHERE name_key = ? OR name = ?"));
    query.addBindValue(Name_key(name));
    query.addBindValue(name);
    return query.exec() && query.next();
}

int Storage::Rating(int account_id)
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(QStringLiteral("SELECT rating FROM accounts WHERE id = ?"));
    query.addBindValue(account_id);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

int Storage::Highest_iterations()
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    if (query.exec(QStringLiteral("SELECT MAX(iterations) FROM accounts")) && query.next())
        return query.value(0).toInt();
    return 0;
}

bool Storage::Email_taken(const QString& email)
{
    return Account_by_email(email).has_value();
}

int Storage::Create_account(const QString& name, const QString& email, const Password_hash& password, int rating)
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(QStringLiteral(
        "INSERT INTO accounts (name, name_key, email, password_hash, salt, iterations, rating, created)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(name);
    query.addBindValue(Name_key(name));
    query.addBindValue(email);
    query.addBindValue(password.hash);
    query.addBindValue(password.salt);
    query.addBindValue(password.iterations);
    query.addBindValue(rating);
    query.addBindValue(Now_text());
    if (query.exec())
        return query.lastInsertId().toInt();
    // The unique columns refuse a name or e-mail registered meanwhile; anything
    // else is a failed write.
    if (Name_taken(name) || Email_taken(email))
        return 0;
    qCritical("the database refused a new account: %s", qPrintable(query.lastError().text()));
    return -1;
}

bool Storage::Record_game(Finished_game& game)
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QString error;
    auto run = [&error](QSqlQuery& query) {
        if (query.exec())
            return true;
        error = query.lastError().text();
        return false;
    };
    if (!db.transaction()) {
        qCritical("the database refused a finished game: %s", qPrintable(db.lastError().text()));
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO games (board_index, time_limit, shape, players, result, ended)"
        " VALUES (?, ?, ?, ?, ?, ?)"));
    query.addBindValue(game.board_index);
    query.addBindValue(game.time_limit);
    query.addBindValue(game.shape);
    query.addBindValue(int(game.seats.size()));
    query.addBindValue(game.result);
    query.addBindValue(Now_text());
    bool ok = run(query);
    const QVariant game_id = query.lastInsertId();
    for (int seat = 0; ok && seat < game.seats.size(); ++seat) {
        Finished_seat& s = game.seats[seat];
        // The change goes onto the rating the account has now: another game of the
        // same player may have ended since this one began.
        QSqlQuery rating(db);
        rating.prepare(QStringLiteral("UPDATE accounts SET rating = rating + ? WHERE id = ?"));
        rating.addBindValue(s.rating_change);
        rating.addBindValue(s.account_id);
        QSqlQuery after(db);
        after.prepare(QStringLiteral("SELECT rating FROM accounts WHERE id = ?"));
        after.addBindValue(s.account_id);
        ok = run(rating) && run(after) && after.next();
        if (!ok)
            break;
        s.rating_after = after.value(0).toInt();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO game_seats (game_id, seat, account_id, name, score, rating_before,"
            " rating_after, outcome) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(game_id);
        insert.addBindValue(seat);
        insert.addBindValue(s.account_id);
        insert.addBindValue(s.name);
        insert.addBindValue(s.score);
        insert.addBindValue(s.rating_before);
        insert.addBindValue(s.rating_after);
        insert.addBindValue(s.outcome);
        ok = run(insert);
    }
    if (ok && !db.commit()) {
        ok = false;
        error = db.lastError().text();
    }
    if (!ok) {
        qCritical("the database refused a finished game: %s", qPrintable(error));
        db.rollback();
    }
    return ok;
}

QList<Game_record> Storage::Recent_games(int account_id, int limit)
{
    QList<Game_record> records;
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT g.id, s.outcome, s.score, g.time_limit, g.shape, g.board_index, g.ended, s.seat"
        " FROM game_seats s JOIN games g ON g.id = s.game_id"
        " WHERE s.account_id = ? ORDER BY g.id DESC LIMIT ?"));
    query.addBindValue(account_id);
    query.addBindValue(limit);
    if (!query.exec())
        return records;
    while (query.next()) {
        Game_record record;
        record.outcome = query.value(1).toString();
        record.score = query.value(2).toInt();
        record.time_limit = query.value(3).toInt();
        record.shape = query.value(4).toString();
        record.board_index = query.value(5).toInt();
        record.ended = QDateTime::fromString(query.value(6).toString(), Qt::ISODate);
        QSqlQuery opponents(db);
        opponents.prepare(QStringLiteral(
            "SELECT name FROM game_seats WHERE game_id = ? AND seat <> ? ORDER BY seat"));
        opponents.addBindValue(query.value(0));
        opponents.addBindValue(query.value(7));
        if (opponents.exec())
            while (opponents.next())
                record.opponents << opponents.value(0).toString();
        records << record;
    }
    return records;
}

Player_totals Storage::Totals(int account_id)
{
    Player_totals totals;
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(QStringLiteral("SELECT outcome, COUNT(*) FROM game_seats WHERE account_id = ? GROUP BY outcome"));
    query.addBindValue(account_id);
    if (!query.exec())
        return totals;
    while (query.next()) {
        const QString outcome = query.value(0).toString();
        const int count = query.value(1).toInt();
        totals.games += count;
        if (outcome == QLatin1String("won"))
            totals.won += count;
        else if (outcome == QLatin1String("tied"))
            totals.tied += count;
        else
            totals.lost += count;
    }
    return totals;
}

void Storage::Record_client_error(int account_id, const QString& report)
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(QStringLiteral("INSERT INTO client_errors (account_id, reported, report) VALUES (?, ?, ?)"));
    query.addBindValue(account_id > 0 ? QVariant(account_id) : QVariant());
    query.addBindValue(Now_text());
    query.addBindValue(report);
    if (!query.exec())
        qCritical("the database refused a client error report: %s", qPrintable(query.lastError().text()));
}
