/*
 * Seeds and reads the service's SQLite-style tables directly through api().db(), so a test can set
 * up or check state without sending requests. The inserts return what later steps need, a token or
 * the new rows' ids, and useToken() then decides which account the program acts as. The base
 * fixture must have started before these helpers are called.
 */
#include "ent_folder_fixture.h"

#include "core/utils/system_ability.h"
#include "test_support.h"

#include <QUuid>

EntFolderFixture::EntFolderFixture() {
    if (started())
        demoToken_ =
            SystemAbility::getLocalStorage<QString>(QStringLiteral("token")).value_or(QString());
}

// The phone number is padded to stay distinct per user: id 2 gives 1390000 followed by 0002.
QString EntFolderFixture::addSecondUser(qint64 userId) {
    api().db().exec(QStringLiteral("INSERT INTO users (id, nickname, phone, create_time,"
                                   " update_time) VALUES (?, '第二位', ?, '', '')"),
                    {userId, QStringLiteral("1390000%1").arg(userId, 4, 10, QLatin1Char('0'))});
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    api().db().exec(QStringLiteral("INSERT INTO tokens (token, user_id, device_id, device_name)"
                                   " VALUES (?, ?, 'pc-2', 'Desk')"),
                    {token, userId});
    return token;
}

// Waits for the save to finish, so a request made right after this call already carries the new
// token.
void EntFolderFixture::useToken(const QString &token) {
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("token"), token));
}

// The user's own preference wins over the category's default. The join condition holds the user
// id, so a category without a preference row is kept and COALESCE falls back to its own values.
QList<qint64> EntFolderFixture::serverCategories(qint64 userId, bool shown) {
    QList<qint64> found;
    for (const QJsonObject &row : api().db().select(
             QStringLiteral("SELECT c.id AS id FROM categories c LEFT JOIN category_prefs p"
                            " ON p.category_id = c.id AND p.user_id = ?"
                            " WHERE (c.user_id = 0 OR c.user_id = ?)"
                            " AND COALESCE(p.is_show, c.is_show) = ?"
                            " ORDER BY COALESCE(p.weigh, c.weigh) DESC, c.id"),
             {userId, userId, shown ? 1 : 0}))
        found.append(row.value(QStringLiteral("id")).toInteger());
    return found;
}

qint64 EntFolderFixture::addOwnCategory(const QString &title, qint64 userId) {
    return api().db().exec(
        QStringLiteral("INSERT INTO categories (user_id, title, description, weigh, icon,"
                       " detail_icon, is_system, is_show, create_time, update_time)"
                       " VALUES (?, ?, '', -100, '', '', 0, 1, '', '')"),
        {userId, title});
}

// Weights fall from 999 as n grows, so each line weighs less than the one before.
QList<qint64> EntFolderFixture::addOwnLines(qint64 categoryId, int count) {
    QList<qint64> added;
    for (int n = 1; n <= count; ++n)
        added.append(api().db().exec(
            QStringLiteral("INSERT INTO lines (category_id, user_id, content, search, weigh,"
                           " create_time, update_time) VALUES (?, 1, ?, '', ?, '', '')"),
            {categoryId, QStringLiteral("自己的第 %1 句").arg(n), 1000 - n}));
    return added;
}

// A category without an id becomes -1, which keeps positions and length comparable.
QList<qint64> EntFolderFixture::ids(const QList<FolderItem> &categories) {
    QList<qint64> out;
    for (const FolderItem &category : categories)
        out.append(category.id.value_or(-1));
    return out;
}
