// Interaction categories and lines.
#include "api_server.h"

#include <QJsonArray>

#include <limits>

using Method = QHttpServerRequest::Method;
using Access = StandinApiServer::Access;

namespace {
// Uses plain column names without an alias, so the conditions appended to it must do the same.
const QString kLineColumns =
    QStringLiteral("SELECT id, category_id, search, weigh, status, create_time, update_time, "
                   "content, user_id FROM lines");

// The unnamed namespace makes this private to the file, so it does not clash with the helper of
// the same name among the script routes.
QHttpServerResponse badParameter(const QString &key) {
    return StandinApiServer::failure(QStringLiteral("参数错误: ") + key);
}

// Pictures kept as a path on the stand-in are handed out as addresses on it.
QJsonObject withIconOrigin(QJsonObject row, const QString &origin) {
    // row is a copy, so the caller's object keeps its stored paths.
    for (const QString &key : {QStringLiteral("icon"), QStringLiteral("detail_icon")}) {
        const QString icon = row.value(key).toString();
        // Only values starting with a slash are changed: /img/a.png becomes the origin followed by
        // /img/a.png. Empty values and full addresses pass through, and a missing key reads as an
        // empty string and is not added.
        if (icon.startsWith(QLatin1Char('/')))
            row.insert(key, origin + icon);
    }
    return row;
}

// Does not ask who owns the category, so callers must have checked access or take the id from a
// line they may show. An unknown id gives an empty object. The status fields are constants, not
// stored values.
QJsonObject categoryOf(StandinDb &db, qint64 id, const QString &origin) {
    return withIconOrigin(
        db.selectOne(
            QStringLiteral("SELECT '正常' AS status_text, id, title,"
                           " description AS desc, weigh, 1 AS status, create_time, update_time,"
                           " icon, detail_icon, is_system, user_id FROM categories WHERE id = ?"),
            {id}),
        origin);
}

// The categories a user sees, in that user's order, with that user's visibility.
QList<QJsonObject> userCategories(StandinDb &db, qint64 userId) {
    // The user's settings are joined with the user id in the ON clause; in the WHERE clause it
    // would remove every category without settings. COALESCE then prefers the user's value: a
    // category of weight 10 with a personal weight of 3 sorts as 3. ORDER BY 3 means the third
    // selected column, that resulting weight, so a column added before it would change the
    // sorting.
    return db.select(
        QStringLiteral("SELECT c.id AS id, c.title AS title, COALESCE(p.weigh, c.weigh) AS weigh,"
                       " c.icon AS icon, c.detail_icon AS detail_icon, c.is_system AS is_system,"
                       " COALESCE(p.is_show, c.is_show) AS is_show FROM categories c"
                       " LEFT JOIN category_prefs p ON p.category_id = c.id AND p.user_id = ?"
                       " WHERE c.user_id = 0 OR c.user_id = ? ORDER BY 3 DESC, c.id"),
        {userId, userId});
}

// Moves `current` before `next` (to the end for 0) in the user's order and stores the order.
bool moveCategory(StandinDb &db, qint64 userId, qint64 current, qint64 next) {
    // Works on the full order, hidden categories included. current is inserted without a check
    // that it was in the list, so callers must first make sure the user may see it.
    QList<qint64> order;
    for (const QJsonObject &row : userCategories(db, userId))
        order.append(row.value(QStringLiteral("id")).toInteger());
    order.removeAll(current);
    // next is looked up after current is gone, so the index is right for the insert. It is -1 for
    // a next outside the user's list, and also when next equals current; the move is then refused
    // before anything is written.
    const qsizetype at = next == 0 ? order.size() : order.indexOf(next);
    if (at < 0)
        return false;
    order.insert(at, current);
    return db.transaction([&] {
        // Every category gets a personal weight, not just the moved one, because default and
        // personal weights would otherwise mix in one sort. Three categories get 3, 2 and 1. On
        // conflict only weigh is replaced, so the user's show or hide choice survives. A negative
        // result from exec stops the loop and makes the transaction's function return false.
        for (qsizetype i = 0; i < order.size(); ++i)
            if (db.exec(QStringLiteral("INSERT INTO category_prefs (user_id, category_id, weigh)"
                                       " VALUES (?, ?, ?) ON CONFLICT (user_id, category_id)"
                                       " DO UPDATE SET weigh = excluded.weigh"),
                        {userId, order[i], order.size() - i}) < 0)
                return false;
        return true;
    });
}

// Visible means belonging to the service (user 0) or to this user. It has nothing to do with
// is_show: a hidden category passes, which is what allows it to be shown again.
bool visibleCategory(StandinDb &db, qint64 userId, qint64 id) {
    return db.scalar(
               QStringLiteral(
                   "SELECT COUNT(*) FROM categories WHERE id = ? AND (user_id = 0 OR user_id = ?)"),
               {id, userId}) == 1;
}

// where may carry the ordering and limit as well, as it is simply appended. With an empty
// categoryOrigin the rows go out without their category object.
QJsonArray lines(StandinDb &db, const QString &where, const QVariantList &values,
                 const QString &categoryOrigin = {}) {
    QJsonArray items;
    // Keeps each category after its first lookup, so ten lines of one category cost one category
    // query and not ten.
    QHash<qint64, QJsonObject> categories;
    for (QJsonObject row : db.select(kLineColumns + where, values)) {
        if (!categoryOrigin.isEmpty()) {
            const qint64 id = row.value(QStringLiteral("category_id")).toInteger();
            if (!categories.contains(id))
                categories.insert(id, categoryOf(db, id, categoryOrigin));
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
            // Both lists are filled in one pass over the sorted rows, so each keeps the user's
            // order. The flag is read from row because it has already been removed from item; the
            // list a category is in replaces it.
            for (const QJsonObject &row : userCategories(*db_, call.userId)) {
                QJsonObject item = withIconOrigin(row, origin());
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
                 // An empty keyword has to be refused, since instr finds an empty string in every
                 // text and all lines would match.
                 if (keyword.isEmpty())
                     return failure(QStringLiteral("请输入关键词"));
                 // The parentheses keep the OR inside the user condition that precedes it; without
                 // them a hit in search would return other users' lines. The limit applies to each
                 // list separately, so a reply holds up to 20 lines.
                 const QString match =
                     QStringLiteral(" AND (instr(content, ?) > 0 OR instr(search, ?) > 0) ORDER BY "
                                    "weigh DESC LIMIT 10");
                 // The keyword is bound twice for the two instr calls. The user's list has one
                 // more placeholder in front, so the user id must come first.
                 return ok(QJsonObject{{QStringLiteral("sysList"),
                                        lines(*db_, QStringLiteral(" WHERE user_id = 0") + match,
                                              {keyword, keyword})},
                                       {QStringLiteral("userList"),
                                        lines(*db_, QStringLiteral(" WHERE user_id = ?") + match,
                                              {call.userId, keyword, keyword})},
                                       {QStringLiteral("system_pop"), 0},
                                       {QStringLiteral("user_pop"), 0}});
             });
    // type 1: the service's lines of the category, type 2: the user's own; without a type both.
    const auto content = [this](StandinCall &call, bool ownOnly) {
        qint64 categoryId = 0, page = 1, limit = 10, type = 0;
        // Access to the category is checked before anything is read, because the category lookup
        // further down does not check it.
        if (!StandinParams::integer(call, QStringLiteral("categoryId"), &categoryId, 0, true) ||
            !visibleCategory(*db_, call.userId, categoryId))
            return badParameter(QStringLiteral("categoryId"));
        if (!StandinParams::integer(call, QStringLiteral("page"), &page, 1) ||
            !StandinParams::integer(call, QStringLiteral("limit"), &limit, 10))
            return badParameter(QStringLiteral("page"));
        if (!StandinParams::integer(call, QStringLiteral("type"), &type, 0) || type < 0 || type > 2)
            return badParameter(QStringLiteral("type"));
        // Keeps the offset from going negative when the page is 0 or less.
        page = qMax<qint64>(1, page);
        // The user's own lines of a category come in one reply, however many there are.
        limit = ownOnly ? std::numeric_limits<int>::max() : std::clamp<qint64>(limit, 1, 100);
        QString where = QStringLiteral(" WHERE category_id = ?");
        QVariantList values{categoryId};
        // ownOnly wins over type, so the user's own list stays the same whatever type was sent.
        // Each branch adds a value only if its condition has a placeholder.
        if (ownOnly || type == 2) {
            where += QStringLiteral(" AND user_id = ?");
            values << call.userId;
        } else if (type == 1) {
            where += QStringLiteral(" AND user_id = 0");
        } else {
            where += QStringLiteral(" AND (user_id = 0 OR user_id = ?)");
            values << call.userId;
        }
        // Limit and offset are bound last because their placeholders end the statement. Page 3
        // with a limit of 10 skips 20 rows.
        values << limit << (page - 1) * limit;
        // Read separately from the lines, so that is_system is in the reply even when the category
        // has no lines.
        const QJsonObject category = categoryOf(*db_, categoryId, origin());
        return ok(QJsonObject{
            {QStringLiteral("list"),
             lines(*db_, where + QStringLiteral(" ORDER BY weigh DESC, id LIMIT ? OFFSET ?"),
                   values, origin())},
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
                 // The user condition keeps the service's lines out of reach: they belong to user
                 // 0, so trying to delete one changes no row and is reported as missing.
                 return db_->exec(QStringLiteral("DELETE FROM lines WHERE id = ? AND user_id = ?"),
                                  {id, call.userId}) == 1
                            ? ok()
                            : failure(QStringLiteral("内容不存在"));
             });
    addRoute(QStringLiteral("/api/interaction/showHide"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 qint64 id = 0, show = 0;
                 // The category must be one the user may see, since the upsert below would
                 // otherwise store a setting for any id.
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true) ||
                     !StandinParams::integer(call, QStringLiteral("is_show"), &show, 0, true) ||
                     (show != 0 && show != 1) || !visibleCategory(*db_, call.userId, id))
                     return badParameter(QStringLiteral("is_show"));
                 // Creates the user's setting or replaces only is_show in it, so hiding a category
                 // leaves its stored weight alone.
                 db_->exec(
                     QStringLiteral("INSERT INTO category_prefs (user_id, category_id, is_show)"
                                    " VALUES (?, ?, ?) ON CONFLICT (user_id, category_id)"
                                    " DO UPDATE SET is_show = excluded.is_show"),
                     {call.userId, id, show});
                 // Shown again, it comes last, as the list on screen shows it.
                 if (show == 1 && !moveCategory(*db_, call.userId, id, 0))
                     return failure(QStringLiteral("排序失败"));
                 return ok();
             });
    addRoute(
        QStringLiteral("/api/interaction/updateWeigh"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 current = 0, next = 0;
            // Both ids are checked against what the user may see, with next 0 allowed as "to the
            // end". Moving a category before itself is refused here as a bad parameter, while the
            // script and folder lists quietly ignore it.
            if (!StandinParams::integer(call, QStringLiteral("currentId"), &current, 0, true) ||
                !StandinParams::integer(call, QStringLiteral("nextId"), &next, 0, true) ||
                !visibleCategory(*db_, call.userId, current) ||
                (next != 0 && !visibleCategory(*db_, call.userId, next)) || next == current)
                return badParameter(QStringLiteral("currentId"));
            return moveCategory(*db_, call.userId, current, next)
                       ? ok()
                       : failure(QStringLiteral("排序失败"));
        });
    // Adding and editing share the checks. The target category may be the service's own, so users
    // can add their lines to it; the line itself is stored under the user's id.
    const auto saveLine = [this](StandinCall &call, bool edit) {
        qint64 categoryId = 0, id = 0;
        if (!StandinParams::integer(call, QStringLiteral("category_id"), &categoryId, 0, true) ||
            !visibleCategory(*db_, call.userId, categoryId))
            return badParameter(QStringLiteral("category_id"));
        if (edit && !StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
            return badParameter(QStringLiteral("id"));
        const QString text = StandinParams::text(call, QStringLiteral("content"));
        // Blanks alone are refused, but the text is stored untrimmed.
        if (text.trimmed().isEmpty())
            return failure(QStringLiteral("请输入内容"));
        const QString search = StandinParams::text(call, QStringLiteral("search"));
        // Can also move the line to another category. Its weight is not changed, and a line that
        // belongs to the service or to another user counts as missing.
        if (edit)
            return db_->exec(QStringLiteral("UPDATE lines SET category_id = ?, content = ?, search "
                                            "= ?, update_time = ?"
                                            " WHERE id = ? AND user_id = ?"),
                             {categoryId, text, search, StandinDb::now(), id, call.userId}) == 1
                       ? ok()
                       : failure(QStringLiteral("内容不存在"));
        // New lines all get the same weight, so the category list, which falls back to ascending
        // id, shows them in the order they were added.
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
            // Weight 0 puts the new category behind those with a positive weight. Stored orders
            // number from 1 upwards, so after a user has sorted the list a new category appears at
            // its end. is_show 1 places it among the shown ones.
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
                 // Only the user's own categories match; one of the service's changes no row and
                 // leads to the refusal.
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
            // The category goes first, because its row count is the ownership check for the two
            // deletes that follow. If it is not the user's, neither lines nor settings are
            // touched.
            if (db_->exec(QStringLiteral("DELETE FROM categories WHERE id = ? AND user_id = ?"),
                          {id, call.userId}) != 1)
                return failure(QStringLiteral("只能删除自己的分类"));
            db_->exec(QStringLiteral("DELETE FROM lines WHERE category_id = ? AND user_id = ?"),
                      {id, call.userId});
            // No user condition is needed: the settings are tied to a category that has just been
            // removed.
            db_->exec(QStringLiteral("DELETE FROM category_prefs WHERE category_id = ?"), {id});
            return ok();
        });
}
