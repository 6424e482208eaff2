#pragma once

#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

// The stand-in service's state: one SQLite database (a file, or in memory for tests). Every
// statement takes its values through bound parameters, never through the SQL text.
class StandinDb {
public:
    // path empty: a private in-memory database.
    explicit StandinDb(const QString &path = {});
    ~StandinDb();
    StandinDb(const StandinDb &) = delete;
    StandinDb &operator=(const StandinDb &) = delete;

    bool open(QString *error);

    // Rows as JSON objects: integer columns as numbers, text as strings, NULL as null.
    QList<QJsonObject> select(const QString &sql, const QVariantList &values = {}) const;
    QJsonObject selectOne(const QString &sql, const QVariantList &values = {}) const;
    qint64 scalar(const QString &sql, const QVariantList &values = {}) const;
    // The new row's id for an INSERT, the number of changed rows otherwise; -1 on failure.
    qint64 exec(const QString &sql, const QVariantList &values = {});

    // Runs the statements of work as one transaction: committed when it returns true.
    bool transaction(const std::function<bool()> &work);

    static QString now();

private:
    QString connectionName_;
    QString path_;
};
