// SQLite storage. The schema version lives in the database's user_version, so a
// later server can tell which tables it finds and upgrade them.
#include "storage.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

namespace {

// The number Create_schema compares with the database's user_version and writes back once the
// upgrades succeed, and Check_writable writes it again; it must equal the step reached by the last
// upgrade list, here upgrade_to_3.
constexpr int schema_version = 3;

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

// Version 3: a game is stored as it ends, with what the referee replays, and is
// completed by its verdict; until then its seats are "pending" and count nowhere.
const char* const upgrade_to_3[] = {
    "ALTER TABLE games ADD COLUMN pending INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE games ADD COLUMN server_game_id INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE games ADD COLUMN replay TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE game_seats ADD COLUMN out_of_play INTEGER NOT NULL DEFAULT 0",
    "CREATE INDEX games_pending ON games(pending) WHERE pending <> 0",
};

// What a seat's outcome column holds until its game's verdict: no outcome yet, so
// the statistics pass over it.
const QString pending_outcome = QStringLiteral("pending");

// The current UTC time in ISO 8601 text, used for every stored timestamp; Recent_games parses the
// ended column back with the same Qt::ISODate format.
QString Now_text()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

}  // namespace

Storage::Storage(const QString& connection_name) : connection_name_(connection_name) {}

Storage::~Storage()
{
    // Close first checks whether the connection is registered, so destroying a Storage that was
    // never opened, or one already closed, does nothing.
    Close();
}

bool Storage::Open(const QString& file_name, QString* error, int busy_timeout_ms)
{
    // The connection is registered under connection_name_, and every later method finds it again
    // through QSqlDatabase::database with that name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
    db.setDatabaseName(file_name);
    // The busy timeout makes SQLite wait up to this many milliseconds for another connection's
    // lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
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
    // The schema is created or upgraded before the write test; when the database was already
    // current, Create_schema writes nothing, so only Check_writable shows whether writes work.
    return Create_schema(error) && Check_writable(error);
}

void Storage::Close()
{
    if (!QSqlDatabase::contains(connection_name_))
        return;
    {
        // The handle lives in its own block so that it is destroyed before removeDatabase, which
        // expects no QSqlDatabase object to refer to the connection any more; passing false avoids
        // opening the connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(connection_name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_name_);
}

bool Storage::Create_schema(QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QSqlQuery query(db);
    // A new SQLite file reports user_version 0, which is how an empty database is told apart from
    // one created by this code.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error = query.lastError().text();
        return false;
    }
    const int version = query.value(0).toInt();
    if (version == schema_version)
        return true;
    // A negative version or one above schema_version comes from something other than this code, so
    // the file is left untouched.
    if (version < 0 || version > schema_version) {
        *error = QStringLiteral("the database has schema version %1, this server knows %2")
                     .arg(version).arg(schema_version);
        return false;
    }
    // Tables, upgrades, name keys and the new user_version are committed together, so a failure at
    // any step leaves the database at its old version and the next start tries again.
    db.transaction();
    QStringList statements;
    // The lists are cumulative: version 0 gets the first schema plus both upgrades, version 1 gets
    // upgrade_to_2 and upgrade_to_3, and version 2 gets upgrade_to_3 alone.
    if (version < 1)
        for (const char* statement : schema)
            statements << QString::fromLatin1(statement);
    if (version < 2)
        for (const char* statement : upgrade_to_2)
            statements << QString::fromLatin1(statement);
    // Version 3 is the last step, so any version below schema_version that reaches this point
    // needs these statements.
    for (const char* statement : upgrade_to_3)
        statements << QString::fromLatin1(statement);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    // The keys are filled only after the name_key column and its unique index exist, that is,
    // within the same transaction that added them.
    if (version < 2 && !Fill_name_keys(error)) {
        db.rollback();
        return false;
    }
    // Writing user_version inside the transaction ties the version to the tables: either both
    // change or neither does.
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
    // Ordering by id hands the key to the oldest of any accounts whose names fold alike, because
    // the unique index is already in place and refuses every later duplicate.
    if (!names.exec(QStringLiteral("SELECT id, name FROM accounts ORDER BY id"))) {
        *error = names.lastError().text();
        return false;
    }
    // Each update uses its own query object because names is still being stepped through.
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
    // Writing the current version back changes nothing in the schema, yet it is a real write that
    // fails on a file that can only be read.
    if (!query.exec(QStringLiteral("PRAGMA user_version=%1").arg(schema_version))) {
        *error = QStringLiteral("the database is not writable: %1").arg(query.lastError().text());
        return false;
    }
    return true;
}

QString Name_key(const QString& name)
{
    // Full Unicode case folding, so names that differ only in the case of non-ASCII letters get
    // the same key, which NOCASE alone would not match.
    return name.toCaseFolded();
}

namespace {

// Reads the columns in the order account_columns selects them; the two must be changed together.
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

// The trailing space lets each caller append its WHERE clause directly.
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
    // Matching on the plain name as well covers older accounts whose name_key stayed NULL in
    // Fill_name_keys; the name column's NOCASE collation makes that comparison ignore ASCII case.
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
    // MAX over an empty table yields NULL, which toInt turns into 0, the value the header promises
    // without accounts.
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
    // lastInsertId is the new row's INTEGER PRIMARY KEY, that is, the account's id.
    if (query.exec())
        return query.lastInsertId().toInt();
    // The unique columns refuse a name or e-mail registered meanwhile; anything
    // else is a failed write.
    if (Name_taken(name) || Email_taken(email))
        return 0;
    qCritical("the database refused a new account: %s", qPrintable(query.lastError().text()));
    return -1;
}

namespace {

// Runs the statements of one transaction: each returns false (with `error` set)
// on a refused write, and nothing of it is kept.
bool Transaction(QSqlDatabase& db, const char* what, const std::function<bool(QString*)>& statements)
{
    // The lambda reports its failure through this string, which is logged together with the what
    // text before the rollback.
    QString error;
    if (!db.transaction()) {
        qCritical("the database refused %s: %s", what, qPrintable(db.lastError().text()));
        return false;
    }
    bool ok = statements(&error);
    // A failed commit counts as a refusal too, so its error is logged and the transaction rolled
    // back like a failed statement.
    if (ok && !db.commit()) {
        ok = false;
        error = db.lastError().text();
    }
    if (!ok) {
        qCritical("the database refused %s: %s", what, qPrintable(error));
        db.rollback();
    }
    return ok;
}

// Runs an already prepared and bound query, copying its error text for Transaction to log.
bool Run(QSqlQuery& query, QString* error)
{
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

}  // namespace

QString Replay_text(const Ended_game& game)
{
    // The size is counted first so the text is allocated once: a description of 10 characters and
    // moves of 3 and 4 give 10 + 4 + 5 = 19, one newline before each move.
    qsizetype size = game.description.size();
    for (const QString& move : game.moves)
        size += 1 + move.size();
    QString text;
    text.reserve(size);
    text += game.description;
    for (const QString& move : game.moves) {
        text += QLatin1Char('\n');
        text += move;
    }
    return text;
}

qint64 Storage::Record_ended_game(const Ended_game& game, const QString& replay_text)
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    qint64 record_id = 0;
    const bool ok = Transaction(db, "an ended game", [&](QString* error) {
        // The game row is written with an empty result and pending = 1; Complete_game fills the
        // result and clears the flag.
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT INTO games (board_index, time_limit, shape, players, result, ended, pending, server_game_id, replay)"
            " VALUES (?, ?, ?, ?, '', ?, 1, ?, ?)"));
        query.addBindValue(game.board_index);
        query.addBindValue(game.time_limit);
        query.addBindValue(game.shape);
        // The players column holds the seat count as stored at the end; seat numbers below are the
        // positions in game.seats, and Complete_game addresses the same seats by those positions.
        query.addBindValue(int(game.seats.size()));
        query.addBindValue(Now_text());
        query.addBindValue(game.game_id);
        query.addBindValue(replay_text);
        if (!Run(query, error))
            return false;
        // The new row id becomes each seat's game_id, which is why the seats are inserted after
        // the game row and in the same transaction.
        record_id = query.lastInsertId().toLongLong();
        for (int seat = 0; seat < game.seats.size(); ++seat) {
            const Ended_seat& s = game.seats[seat];
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "INSERT INTO game_seats (game_id, seat, account_id, name, score, rating_before,"
                " rating_after, outcome, out_of_play) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)"));
            insert.addBindValue(record_id);
            insert.addBindValue(seat);
            insert.addBindValue(s.account_id);
            insert.addBindValue(s.name);
            insert.addBindValue(s.rating_before);
            // rating_after starts equal to rating_before and score at 0 until the verdict brings
            // the real values.
            insert.addBindValue(s.rating_before);
            // The pending outcome keeps these seats out of Recent_games and Totals until
            // Complete_game overwrites it.
            insert.addBindValue(pending_outcome);
            insert.addBindValue(s.out_of_play ? 1 : 0);
            if (!Run(insert, error))
                return false;
        }
        return true;
    });
    // record_id may already be set when a later seat insert fails, so the result is taken from ok,
    // not from record_id.
    return ok ? record_id : 0;
}

bool Storage::Complete_game(qint64 record_id, Finished_game& game)
{
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    return Transaction(db, "a finished game", [&](QString* error) {
        QSqlQuery query(db);
        // The pending = 1 condition lets a game be completed only once; a second call, or a wrong
        // record id, matches no row and makes the transaction roll back.
        query.prepare(QStringLiteral("UPDATE games SET result = ?, pending = 0 WHERE id = ? AND pending = 1"));
        query.addBindValue(game.result);
        query.addBindValue(record_id);
        if (!Run(query, error))
            return false;
        // Without this check a missing or already completed game would still add every seat's
        // rating change to its account.
        if (query.numRowsAffected() != 1) {
            *error = QStringLiteral("no game %1 awaits its verdict").arg(record_id);
            return false;
        }
        for (int seat = 0; seat < game.seats.size(); ++seat) {
            Finished_seat& s = game.seats[seat];
            // The change goes onto the rating the account has now: another game of
            // the same player may have ended since this one began.
            QSqlQuery rating(db);
            // Adding in SQL, rather than writing rating_before plus the change, keeps changes from
            // other games: with 1500 stored now and a change of +12, the account holds 1512
            // whatever rating the seat started from.
            rating.prepare(QStringLiteral("UPDATE accounts SET rating = rating + ? WHERE id = ?"));
            rating.addBindValue(s.rating_change);
            rating.addBindValue(s.account_id);
            QSqlQuery after(db);
            after.prepare(QStringLiteral("SELECT rating FROM accounts WHERE id = ?"));
            after.addBindValue(s.account_id);
            if (!Run(rating, error) || !Run(after, error))
                return false;
            if (!after.next()) {
                *error = QStringLiteral("no account %1").arg(s.account_id);
                return false;
            }
            // The rating read back is written into the caller's seat as well as into game_seats,
            // so the caller sees the stored figure.
            s.rating_after = after.value(0).toInt();
            QSqlQuery update(db);
            update.prepare(QStringLiteral(
                "UPDATE game_seats SET score = ?, rating_after = ?, outcome = ? WHERE game_id = ? AND seat = ?"));
            update.addBindValue(s.score);
            update.addBindValue(s.rating_after);
            update.addBindValue(Outcome_text(s.outcome));
            update.addBindValue(record_id);
            update.addBindValue(seat);
            if (!Run(update, error))
                return false;
        }
        return true;
    });
}

QList<Ended_game> Storage::Pending_games()
{
    QList<Ended_game> games;
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QSqlQuery query(db);
    // Only the columns needed to replay and re-judge a game are read; the result stays empty until
    // the verdict.
    if (!query.exec(QStringLiteral(
            "SELECT id, server_game_id, board_index, time_limit, shape, replay FROM games WHERE pending <> 0 ORDER BY id"))) {
        qCritical("the database cannot list the games awaiting a verdict: %s", qPrintable(query.lastError().text()));
        return games;
    }
    while (query.next()) {
        Ended_game game;
        game.record_id = query.value(0).toLongLong();
        game.game_id = query.value(1).toInt();
        game.board_index = query.value(2).toInt();
        game.time_limit = query.value(3).toInt();
        game.shape = query.value(4).toString();
        // Splitting on newlines undoes Replay_text: the first line is the description and the rest
        // are moves, so a game without moves comes back with an empty move list.
        QStringList replay = query.value(5).toString().split(QLatin1Char('\n'));
        // takeFirst is always possible here because split returns at least one element, even for
        // an empty string.
        game.description = replay.takeFirst();
        game.moves = std::move(replay);
        QSqlQuery seats(db);
        seats.prepare(QStringLiteral(
            "SELECT account_id, name, rating_before, out_of_play FROM game_seats WHERE game_id = ? ORDER BY seat"));
        seats.addBindValue(game.record_id);
        // Seats come back in seat order, matching the positions Record_ended_game gave them.
        if (seats.exec())
            while (seats.next())
                game.seats << Ended_seat{seats.value(0).toInt(), seats.value(1).toString(), seats.value(2).toInt(),
                                         seats.value(3).toInt() != 0};
        games << game;
    }
    return games;
}

int Storage::Highest_game_id()
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    // Pending rows count too, because they are written with their server_game_id as soon as the
    // game ends.
    if (query.exec(QStringLiteral("SELECT MAX(server_game_id) FROM games")) && query.next())
        return query.value(0).toInt();
    return 0;
}

QList<Game_record> Storage::Recent_games(int account_id, int limit)
{
    QList<Game_record> records;
    QSqlDatabase db = QSqlDatabase::database(connection_name_);
    QSqlQuery query(db);
    // Pending seats are left out, and the newest stored games come first, cut off after limit
    // rows.
    query.prepare(QStringLiteral(
        "SELECT g.id, s.outcome, s.score, g.time_limit, g.shape, g.board_index, g.ended, s.seat"
        " FROM game_seats s JOIN games g ON g.id = s.game_id"
        " WHERE s.account_id = ? AND s.outcome <> ? ORDER BY g.id DESC LIMIT ?"));
    query.addBindValue(account_id);
    query.addBindValue(pending_outcome);
    query.addBindValue(limit);
    if (!query.exec())
        return records;
    while (query.next()) {
        Game_record record;
        record.outcome = Outcome_of_text(query.value(1).toString());
        record.score = query.value(2).toInt();
        record.time_limit = query.value(3).toInt();
        record.shape = query.value(4).toString();
        record.board_index = query.value(5).toInt();
        // The text was written by Now_text, so the same ISO format reads it back.
        record.ended = QDateTime::fromString(query.value(6).toString(), Qt::ISODate);
        QSqlQuery opponents(db);
        opponents.prepare(QStringLiteral(
            "SELECT name FROM game_seats WHERE game_id = ? AND seat <> ? ORDER BY seat"));
        // The other seats are told apart by seat number, not by account, so the player's own row
        // is left out however the accounts are seated.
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
    query.prepare(QStringLiteral(
        "SELECT outcome, COUNT(*) FROM game_seats WHERE account_id = ? AND outcome <> ? GROUP BY outcome"));
    query.addBindValue(account_id);
    query.addBindValue(pending_outcome);
    if (!query.exec())
        return totals;
    while (query.next()) {
        // Every group adds to games, so with 3 Won rows and 1 Unrated row the totals are 4 games,
        // 3 won, 0 lost and 0 tied.
        const int count = query.value(1).toInt();
        totals.games += count;
        switch (Outcome_of_text(query.value(0).toString())) {
        case Outcome::Won: totals.won += count; break;
        case Outcome::Tied: totals.tied += count; break;
        case Outcome::Lost: totals.lost += count; break;
        case Outcome::Unrated: break;  // counted among the games only
        }
    }
    return totals;
}

void Storage::Record_client_error(int account_id, const QString& report)
{
    QSqlQuery query(QSqlDatabase::database(connection_name_));
    query.prepare(QStringLiteral("INSERT INTO client_errors (account_id, reported, report) VALUES (?, ?, ?)"));
    // An account id of 0 or less is stored as NULL, which the nullable account_id column allows
    // for a report from a session that has no account.
    query.addBindValue(account_id > 0 ? QVariant(account_id) : QVariant());
    query.addBindValue(Now_text());
    query.addBindValue(report);
    if (!query.exec())
        qCritical("the database refused a client error report: %s", qPrintable(query.lastError().text()));
}
