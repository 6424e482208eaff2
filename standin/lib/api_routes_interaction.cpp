// Interaction categories and lines.
#include "api_server.h"

#include <QJsonArray>

#include <limits>

using Method = QHttpServerRequest::Method;
using Access = StandinApiServer::Access;

namespace {
const QString kLineColumns =
    QStringLiteral("SELECT id, category_id, search, weigh, status, create_time, update_time, "
                   "content, user_id FROM lines");

QHttpServerResponse badParameter(const QString &key) {
    return StandinApiServer::failure(QStringLiteral("参数错误: ") + key);
}

QJsonObject categoryOf(StandinDb &db, qint64 id) {
    return db.selectOne(
        QStringLiteral("SELECT '正常' AS status_text, id, title,"
                       " description AS desc, weigh, 1 AS status, create_time, update_time, icon,"
                       " detail_icon, is_system, user_id FROM categories WHERE id = ?"),
        {id});
}

bool visibleCategory(StandinDb &db, qint64 userId, qint64 id) {
    return db.scalar(
               QStringLiteral(
                   "SELECT COUNT(*) FROM categories WHERE id = ? AND (user_id = 0 OR user_id = ?)"),
               {id, userId}) == 1;
}

QJsonArray lines(StandinDb &db, const QString &where, const QVariantList &values,
                 bool withCategory) {
    QJsonArray items;
    QHash<qint64, QJsonObject> categories;
    for (QJsonObject row : db.select(kLineColumns + where, values)) {
        if (withCategory) {
            const qint64 id = row.value(QStringLiteral("category_id")).toInteger();
            if (!categories.contains(id))
                categories.insert(id, categoryOf(db, id));
            row.insert(QStringLiteral("category"), categories.value(id));
        }
        items.append(row);
    }
    return items;
}
} // namespace

void StandinApiServer::installInteractionRoutes() {
    addRoute(
        QStringLiteral("/api/interaction/cateList"), Method::Get, Access::SignedIn,
        [this](StandinCall &call) {
            QJsonArray shown, hidden;
            for (const QJsonObject &row : db_->select(
                     QStringLiteral("SELECT id, title, weigh, icon, detail_icon, is_system, "
                                    "is_show FROM categories"
                                    " WHERE user_id = 0 OR user_id = ? ORDER BY weigh DESC, id"),
                     {call.userId})) {
                QJsonObject item = row;
                item.remove(QStringLiteral("is_show"));
                (row.value(QStringLiteral("is_show")).toInt() == 1 ? shown : hidden).append(item);
            }
            return ok(QJsonObject{{QStringLiteral("showList"), shown},
                                  {QStringLiteral("hiddenList"), hidden}});
        });
    addRoute(QStringLiteral("/api/interaction/reportSearch"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 db_->exec(QStringLiteral(
                               "INSERT INTO reports (user_id, keyword, content) VALUES (?, ?, ?)"),
                           {call.userId, StandinParams::text(call, QStringLiteral("keyword")),
                            StandinParams::text(call, QStringLiteral("content"))});
                 return ok();
             });
    addRoute(QStringLiteral("/api/interaction/highEqSearch"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 const QString keyword = StandinParams::text(call, QStringLiteral("keyword"));
                 if (keyword.isEmpty())
                     return failure(QStringLiteral("请输入关键词"));
                 const QString match =
                     QStringLiteral(" AND (instr(content, ?) > 0 OR instr(search, ?) > 0) ORDER BY "
                                    "weigh DESC LIMIT 10");
                 return ok(QJsonObject{{QStringLiteral("sysList"),
                                        lines(*db_, QStringLiteral(" WHERE user_id = 0") + match,
                                              {keyword, keyword}, false)},
                                       {QStringLiteral("userList"),
                                        lines(*db_, QStringLiteral(" WHERE user_id = ?") + match,
                                              {call.userId, keyword, keyword}, false)},
                                       {QStringLiteral("system_pop"), 0},
                                       {QStringLiteral("user_pop"), 0}});
             });
    // type 1: the service's lines of the category, type 2: the user's own; without a type both.
    const auto content = [this](StandinCall &call, bool ownOnly) {
        qint64 categoryId = 0, page = 1, limit = 10, type = 0;
        if (!StandinParams::integer(call, QStringLiteral("categoryId"), &categoryId, 0, true) ||
            !visibleCategory(*db_, call.userId, categoryId))
            return badParameter(QStringLiteral("categoryId"));
        if (!StandinParams::integer(call, QStringLiteral("page"), &page, 1) ||
            !StandinParams::integer(call, QStringLiteral("limit"), &limit, 10))
            return badParameter(QStringLiteral("page"));
        if (!StandinParams::integer(call, QStringLiteral("type"), &type, 0) || type < 0 || type > 2)
            return badParameter(QStringLiteral("type"));
        page = qMax<qint64>(1, page);
        // The user's own lines of a category come in one reply, however many there are.
        limit = ownOnly ? std::numeric_limits<int>::max() : std::clamp<qint64>(limit, 1, 100);
        QString where = QStringLiteral(" WHERE category_id = ?");
        QVariantList values{categoryId};
        if (ownOnly || type == 2) {
            where += QStringLiteral(" AND user_id = ?");
            values << call.userId;
        } else if (type == 1) {
            where += QStringLiteral(" AND user_id = 0");
        } else {
            where += QStringLiteral(" AND (user_id = 0 OR user_id = ?)");
            values << call.userId;
        }
        values << limit << (page - 1) * limit;
        const QJsonObject category = categoryOf(*db_, categoryId);
        return ok(QJsonObject{
            {QStringLiteral("list"),
             lines(*db_, where + QStringLiteral(" ORDER BY weigh DESC, id LIMIT ? OFFSET ?"),
                   values, true)},
            {QStringLiteral("is_system"), category.value(QStringLiteral("is_system"))},
            {QStringLiteral("system_pop"), 0},
            {QStringLiteral("user_pop"), 0}});
    };
    addRoute(QStringLiteral("/api/interaction/dataList"), Method::Post, Access::SignedIn,
             [content](StandinCall &call) { return content(call, false); });
    addRoute(QStringLiteral("/api/interaction/getUserList"), Method::Post, Access::SignedIn,
             [content](StandinCall &call) { return content(call, true); });
    addRoute(QStringLiteral("/api/interaction/deleteCustomize"), Method::Get, Access::SignedIn,
             [this](StandinCall &call) {
                 qint64 id = 0;
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
                     return badParameter(QStringLiteral("id"));
                 return db_->exec(QStringLiteral("DELETE FROM lines WHERE id = ? AND user_id = ?"),
                                  {id, call.userId}) == 1
                            ? ok()
                            : failure(QStringLiteral("内容不存在"));
             });
    addRoute(
        QStringLiteral("/api/interaction/showHide"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 id = 0, show = 0;
            if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true) ||
                !StandinParams::integer(call, QStringLiteral("is_show"), &show, 0, true) ||
                (show != 0 && show != 1) || !visibleCategory(*db_, call.userId, id))
                return badParameter(QStringLiteral("is_show"));
            db_->exec(QStringLiteral("UPDATE categories SET is_show = ? WHERE id = ?"), {show, id});
            return ok();
        });
    addRoute(
        QStringLiteral("/api/interaction/updateWeigh"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 current = 0, next = 0;
            if (!StandinParams::integer(call, QStringLiteral("currentId"), &current, 0, true) ||
                !StandinParams::integer(call, QStringLiteral("nextId"), &next, 0, true) ||
                !visibleCategory(*db_, call.userId, current) ||
                !visibleCategory(*db_, call.userId, next))
                return badParameter(QStringLiteral("currentId"));
            const qint64 weigh =
                db_->scalar(QStringLiteral("SELECT weigh FROM categories WHERE id = ?"), {next});
            db_->exec(QStringLiteral(
                          "UPDATE categories SET weigh = weigh - 1 WHERE weigh <= ? AND id <> ?"),
                      {weigh, current});
            db_->exec(QStringLiteral("UPDATE categories SET weigh = ? WHERE id = ?"),
                      {weigh, current});
            return ok();
        });
    const auto saveLine = [this](StandinCall &call, bool edit) {
        qint64 categoryId = 0, id = 0;
        if (!StandinParams::integer(call, QStringLiteral("category_id"), &categoryId, 0, true) ||
            !visibleCategory(*db_, call.userId, categoryId))
            return badParameter(QStringLiteral("category_id"));
        if (edit && !StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
            return badParameter(QStringLiteral("id"));
        const QString text = StandinParams::text(call, QStringLiteral("content"));
        if (text.trimmed().isEmpty())
            return failure(QStringLiteral("请输入内容"));
        const QString search = StandinParams::text(call, QStringLiteral("search"));
        if (edit)
            return db_->exec(QStringLiteral("UPDATE lines SET category_id = ?, content = ?, search "
                                            "= ?, update_time = ?"
                                            " WHERE id = ? AND user_id = ?"),
                             {categoryId, text, search, StandinDb::now(), id, call.userId}) == 1
                       ? ok()
                       : failure(QStringLiteral("内容不存在"));
        db_->exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content, search, weigh, "
                                 "create_time, update_time)"
                                 " VALUES (?, ?, ?, ?, 200, ?, ?)"),
                  {categoryId, call.userId, text, search, StandinDb::now(), StandinDb::now()});
        return ok();
    };
    addRoute(QStringLiteral("/api/interaction/addCustomize"), Method::Post, Access::SignedIn,
             [saveLine](StandinCall &call) { return saveLine(call, false); });
    addRoute(QStringLiteral("/api/interaction/editCustomize"), Method::Post, Access::SignedIn,
             [saveLine](StandinCall &call) { return saveLine(call, true); });
    addRoute(
        QStringLiteral("/api/interaction/addCate"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            const QString title = StandinParams::text(call, QStringLiteral("title")).trimmed();
            if (title.isEmpty())
                return failure(QStringLiteral("请输入分类名称"));
            db_->exec(
                QStringLiteral(
                    "INSERT INTO categories (user_id, title, description, weigh, icon, "
                    "detail_icon, is_system,"
                    " is_show, create_time, update_time) VALUES (?, ?, '', 0, '', '', 0, 1, ?, ?)"),
                {call.userId, title, StandinDb::now(), StandinDb::now()});
            return ok();
        });
    addRoute(QStringLiteral("/api/interaction/editCate"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 qint64 id = 0;
                 const QString title = StandinParams::text(call, QStringLiteral("title")).trimmed();
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true) ||
                     title.isEmpty())
                     return badParameter(QStringLiteral("title"));
                 return db_->exec(
                            QStringLiteral(
                                "UPDATE categories SET title = ? WHERE id = ? AND user_id = ?"),
                            {title, id, call.userId}) == 1
                            ? ok()
                            : failure(QStringLiteral("只能修改自己的分类"));
             });
    addRoute(
        QStringLiteral("/api/interaction/delCate"), Method::Get, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 id = 0;
            if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
                return badParameter(QStringLiteral("id"));
            if (db_->exec(QStringLiteral("DELETE FROM categories WHERE id = ? AND user_id = ?"),
                          {id, call.userId}) != 1)
                return failure(QStringLiteral("只能删除自己的分类"));
            db_->exec(QStringLiteral("DELETE FROM lines WHERE category_id = ? AND user_id = ?"),
                      {id, call.userId});
            return ok();
        });
}
