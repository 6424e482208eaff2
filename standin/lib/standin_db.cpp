/*
 * Runs SQL on one SQLite database, reached through a named Qt connection, and returns rows as JSON
 * objects. open must succeed first, since the query methods look the connection up by its name.
 * select, scalar and exec all go through run, which binds the values and logs failures; callers
 * see only an empty result or -1. transaction uses the same connection, so calls made inside its
 * work function belong to it.
 */
#include "standin_db.h"

#include <QDateTime>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QtDebug>

namespace {
// open runs these in order each time, so an index must come after its table. IF NOT EXISTS keeps
// existing data, but it also means that a column added here does not reach a table already present
// in a database file.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, nickname TEXT, phone TEXT UNIQUE,"
    " avatar TEXT, gender INTEGER DEFAULT 0, status INTEGER DEFAULT 1, password TEXT,"
    " create_time TEXT, update_time TEXT, login_time TEXT)",
    "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, user_id INTEGER,"
    " replaced INTEGER DEFAULT 0, device_id TEXT, device_name TEXT)",
    "CREATE TABLE IF NOT EXISTS captchas (captcha_key TEXT PRIMARY KEY, code TEXT)",
    "CREATE TABLE IF NOT EXISTS sms_codes (phone TEXT PRIMARY KEY, code TEXT)",
    "CREATE TABLE IF NOT EXISTS folders (id INTEGER PRIMARY KEY, user_id INTEGER, title TEXT,"
    " weigh INTEGER, create_time TEXT, update_time TEXT, delete_time TEXT)",
    "CREATE TABLE IF NOT EXISTS dialogues (id INTEGER PRIMARY KEY, user_id INTEGER,"
    " folder_id INTEGER, title TEXT, content TEXT, description TEXT, weigh INTEGER,"
    " status INTEGER DEFAULT 1, is_top INTEGER DEFAULT 0, last_position INTEGER DEFAULT 0,"
    " type INTEGER DEFAULT 1, num INTEGER, create_time TEXT, update_time TEXT, delete_time TEXT)",
    // The script list filters by user and folder: 10,000 scripts still page at once.
    "CREATE INDEX IF NOT EXISTS dialogues_user_folder ON dialogues (user_id, folder_id)",
    "CREATE TABLE IF NOT EXISTS scripts (id INTEGER PRIMARY KEY, cate TEXT, cate_text TEXT,"
    " title TEXT, content TEXT, description TEXT, weigh INTEGER, status INTEGER DEFAULT 1,"
    " scannum INTEGER DEFAULT 0, create_time TEXT, update_time TEXT)",
    "CREATE TABLE IF NOT EXISTS categories (id INTEGER PRIMARY KEY, user_id INTEGER, title TEXT,"
    " description TEXT, weigh INTEGER, icon TEXT, detail_icon TEXT, is_system INTEGER,"
    " is_show INTEGER DEFAULT 1, create_time TEXT, update_time TEXT)",
    // Each user's own order and visibility of the categories they see (the service's
    // categories are shared, so these never live on the category itself).
    "CREATE TABLE IF NOT EXISTS category_prefs (user_id INTEGER, category_id INTEGER,"
    " is_show INTEGER, weigh INTEGER, PRIMARY KEY (user_id, category_id))",
    "CREATE TABLE IF NOT EXISTS lines (id INTEGER PRIMARY KEY, category_id INTEGER,"
    " user_id INTEGER, content TEXT, search TEXT, weigh INTEGER, status INTEGER DEFAULT 1,"
    " create_time TEXT, update_time TEXT)",
    "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY, user_id INTEGER, keyword TEXT,"
    " content TEXT)",
    "CREATE TABLE IF NOT EXISTS usage (id INTEGER PRIMARY KEY, user_id INTEGER, app_function TEXT)",
    "CREATE TABLE IF NOT EXISTS courses (id INTEGER PRIMARY KEY, title TEXT, poseter_url TEXT,"
    " scannum INTEGER, times TEXT, video_url TEXT, cate TEXT, weigh INTEGER, status INTEGER,"
    " create_time TEXT)",
    "CREATE TABLE IF NOT EXISTS transcriptions (id INTEGER PRIMARY KEY, user_id INTEGER,"
    " file_no TEXT UNIQUE, title TEXT, filename TEXT, file_size INTEGER, status INTEGER,"
    " polls INTEGER DEFAULT 0, upload_time TEXT, complete_time TEXT)",
};

// Null is tested first, because a null variant can still carry a type. Integers and doubles stay
// numbers and everything else becomes text: a stored integer 7 gives 7, a stored text "7" gives
// "7".
QJsonValue toJson(const QVariant &value) {
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    default:
        return QJsonValue(value.toString());
    }
}
} // namespace

// Qt's connection names are shared by the whole process, and adding a name twice replaces the
// first connection. A random name lets several of these objects exist side by side.
StandinDb::StandinDb(const QString &path)
    : connectionName_(QStringLiteral("standin-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces))
    , path_(path) {}

StandinDb::~StandinDb() {
    // Passing false avoids opening the connection just to close it. The handle is a temporary that
    // is gone before removeDatabase, which needs no handle to be left in use.
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool StandinDb::open(QString *error) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // An in-memory database lives only as long as its connection, so its data goes with this
    // object.
    db.setDatabaseName(path_.isEmpty() ? QStringLiteral(":memory:") : path_);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // Stops at the first statement that fails; tables made before it stay, as no transaction
    // surrounds the loop.
    for (const char *statement : kSchema) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(statement))) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

namespace {
// Values are bound by position, so they must follow the order of the question marks: "id = ? AND
// user_id = ?" with {7, 3} looks for id 7 of user 3.
bool run(QSqlQuery &query, const QString &sql, const QVariantList &values) {
    if (!query.prepare(sql)) {
        qWarning().noquote() << "[standin] SQL prepare failed:" << query.lastError().text() << sql;
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning().noquote() << "[standin] SQL failed:" << query.lastError().text() << sql;
        return false;
    }
    return true;
}
} // namespace

// An empty list means either no match or a failed query; only the log tells them apart. Column
// names become the keys, so two joined columns of the same name leave just the later value unless
// the SQL gives them aliases.
QList<QJsonObject> StandinDb::select(const QString &sql, const QVariantList &values) const {
    QSqlQuery query(QSqlDatabase::database(connectionName_));
    QList<QJsonObject> rows;
    if (!run(query, sql, values))
        return rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QJsonObject row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), toJson(query.value(i)));
        rows.append(row);
    }
    return rows;
}

// Reads every matching row before keeping the first, so a LIMIT in the SQL saves work on a large
// table. An empty object stands for no row.
QJsonObject StandinDb::selectOne(const QString &sql, const QVariantList &values) const {
    const QList<QJsonObject> rows = select(sql, values);
    return rows.isEmpty() ? QJsonObject() : rows.first();
}

// Gives -1 both for a failure and for no row. A NULL value gives 0: MAX(weigh) over an empty table
// still returns one row, holding NULL.
qint64 StandinDb::scalar(const QString &sql, const QVariantList &values) const {
    QSqlQuery query(QSqlDatabase::database(connectionName_));
    if (!run(query, sql, values) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// What comes back depends on the statement: the new row's id for an INSERT, otherwise the number
// of rows changed. An UPDATE that matches nothing therefore returns 0, which is not a failure.
qint64 StandinDb::exec(const QString &sql, const QVariantList &values) {
    QSqlQuery query(QSqlDatabase::database(connectionName_));
    if (!run(query, sql, values))
        return -1;
    // Only the start of the text is looked at, so a statement beginning with REPLACE or WITH
    // returns a row count instead of an id.
    if (sql.trimmed().startsWith(QStringLiteral("INSERT"), Qt::CaseInsensitive))
        return query.lastInsertId().toLongLong();
    return query.numRowsAffected();
}

// SQLite does not nest transactions: a call made inside work fails to begin and returns false
// without running its own work. A failed exec does not roll anything back by itself; work has to
// return false for that.
bool StandinDb::transaction(const std::function<bool()> &work) {
    QSqlDatabase db = QSqlDatabase::database(connectionName_);
    if (!db.transaction())
        return false;
    if (!work()) {
        db.rollback();
        return false;
    }
    return db.commit();
}

// Local time with fixed-width fields from year to second, so that comparing or sorting these texts
// in SQL follows the order of time. Two calls within one second give the same text.
QString StandinDb::now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
