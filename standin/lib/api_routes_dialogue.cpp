// Scripts, folders, official speeches and the sensitive-word check.
#include "api_server.h"

#include <QJsonArray>
#include <QRegularExpression>

using Method = QHttpServerRequest::Method;
using Access = StandinApiServer::Access;

namespace {
// Shared by the script lookups and lists, so a script has the same fields in each. The text stops
// after the join: callers append a WHERE that uses the alias d. The LEFT JOIN keeps scripts whose
// folder_id is null; an inner join would drop them.
const QString kWordColumns = QStringLiteral(
    "SELECT d.id, d.title, d.content, d.user_id, d.folder_id, d.weigh, d.status, d.create_time,"
    " d.update_time, d.delete_time, d.description, f.title AS folder_title, d.last_position, "
    "d.type,"
    " d.is_top FROM dialogues d LEFT JOIN folders f ON f.id = d.folder_id");
// An interaction line in the shape of a script: its category's title, no folder, no position.
const QString kLineAsWordColumns = QStringLiteral(
    "SELECT l.id, c.title, l.content, l.user_id, 0 AS folder_id, l.weigh, l.status, l.create_time,"
    " l.update_time, NULL AS delete_time, l.search AS description, '' AS folder_title,"
    " 0 AS last_position, 2 AS type, 0 AS is_top FROM lines l LEFT JOIN categories c ON"
    " c.id = l.category_id");
// Pinned scripts come first, then the heavier, then the higher id among equal weights. findOne and
// the lists share it, so previous and next follow the listed order; without the final id, rows of
// equal weight could change places between two pages.
const QString kWordOrder = QStringLiteral(" ORDER BY d.is_top DESC, d.weigh DESC, d.id DESC");

// The service's short description of a script: the start of its text, as plain text. Every
// "<…>" of a manuscript is a tag and shows nothing, so the tags are left out.
QString descriptionOf(const QString &content) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    constexpr qsizetype kChars = 30;
    // Tags go before the text is cut, so they use up none of the 30 characters: a 5-letter word
    // between a 3-character and a 4-character tag counts as 5, not 12.
    const QString text = QString(content).remove(tag);
    qsizetype keep = qMin(kChars, text.size());
    // Lengths count UTF-16 units, and an emoji takes two. If a 40-unit text has one at indexes 29
    // and 30, cutting after 30 units would keep half of it, so keep becomes 29. An empty text must
    // skip the test, since at(-1) is out of range.
    if (keep > 0 && keep < text.size() && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

// Gives refused parameters one wording. Its return type also matters to the lambdas below, whose
// return statements must agree on a single type.
QHttpServerResponse badParameter(const QString &key) {
    return StandinApiServer::failure(QStringLiteral("参数错误: ") + key);
}

// Puts `current` just before `next` in a list ordered by descending weight, or last when next is
// 0, and renumbers the rows whose weight changes.
// order: how the table's list breaks ties of weight.
void moveBefore(StandinDb &db, const QString &table, const QString &order, qint64 userId,
                qint64 current, qint64 next) {
    QList<qint64> ids;
    QList<qint64> weights;
    // Table and order are put into the text because SQL cannot bind names or sort terms; the
    // routes below pass them as literals. The order must break ties the way the table's list does,
    // or equal weights would be renumbered in another sequence.
    for (const QJsonObject &row :
         db.select(QStringLiteral("SELECT id, weigh FROM %1 WHERE user_id = ? ORDER BY %2")
                       .arg(table, order),
                   {userId})) {
        ids.append(row.value(QStringLiteral("id")).toInteger());
        weights.append(row.value(QStringLiteral("weigh")).toInteger());
    }
    // Changes nothing for an unknown id, a row of another user or a row put before itself. Since
    // ids holds the user's own rows, this check also keeps the updates below, which go by id
    // alone, within them.
    if (!ids.contains(current) || current == next || (next != 0 && !ids.contains(next)))
        return;
    QList<qint64> moved = ids;
    moved.removeAll(current);
    // The place of next is looked up after current is taken out, since that shifts the rows behind
    // it. In [5, 3, 8], moving 5 before 8 leaves [3, 8] with 8 at index 1, giving [3, 5, 8]; its
    // old index 2 would put 5 last.
    moved.insert(next == 0 ? moved.size() : moved.indexOf(next), current);
    db.transaction([&] {
        for (int i = 0; i < moved.size(); ++i) {
            // Weights run from the row count down to 1. For [5, 3, 8] weighing 3, 2, 1, moving 8
            // before 3 gives [5, 8, 3]: 5 keeps 3 and is skipped, 8 gets 2 and 3 gets 1.
            const qint64 weigh = moved.size() - i;
            // weights[i] belongs to ids[i], so it is compared only for a row that kept its place;
            // a row that moved is written in any case.
            if (moved[i] != ids[i] || weights[i] != weigh)
                db.exec(QStringLiteral("UPDATE %1 SET weigh = ? WHERE id = ?").arg(table),
                        {weigh, moved[i]});
        }
        return true;
    });
}

// True for a live folder of this user. The save lambda asks before writing, so a script cannot be
// filed under another user's folder or a deleted one.
bool ownsFolder(StandinDb &db, qint64 userId, qint64 folderId) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM folders WHERE id = ? AND user_id = ? AND "
                                    "delete_time IS NULL"),
                     {folderId, userId}) == 1;
}
} // namespace

// Registers the handlers, all for signed-in users. Queries on dialogues and folders carry
// call.userId, so another user's id behaves like one that does not exist; the speeches in scripts
// are common to all users. Routes that differ in a flag, a table or a statement share the lambdas
// list, save, move and byId. Those are locals, so the routes hold copies: a reference would dangle
// once this function returns.
void StandinApiServer::installDialogueRoutes() {
    addRoute(QStringLiteral("/api/dialogue/find"), Method::Get, Access::SignedIn,
             [this](StandinCall &call) {
                 // The type falls back to 0, the plain script case. That lookup has no delete_time
                 // test, so it finds recycled scripts too, unlike findByNum and findOne.
                 qint64 id = 0, type = 0;
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
                     return badParameter(QStringLiteral("id"));
                 if (!StandinParams::integer(call, QStringLiteral("type"), &type, 0))
                     return badParameter(QStringLiteral("type"));
                 // Type 2: an interaction line (the service's or the user's own) as a script.
                 const QJsonObject row =
                     type == 2
                         ? db_->selectOne(kLineAsWordColumns +
                                              QStringLiteral(" WHERE l.id = ? AND (l.user_id "
                                                             "= 0 OR l.user_id = ?)"),
                                          {id, call.userId})
                         : db_->selectOne(kWordColumns +
                                              QStringLiteral(" WHERE d.id = ? AND d.user_id = ?"),
                                          {id, call.userId});
                 return row.isEmpty() ? failure(QStringLiteral("话术不存在")) : ok(row);
             });
    addRoute(
        QStringLiteral("/api/dialogue/findByNum"), Method::Get, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 num = 0;
            if (!StandinParams::integer(call, QStringLiteral("num"), &num, 0, true))
                return badParameter(QStringLiteral("num"));
            // The number is the user's own count, given out by save, and not the row id; two users
            // can both have a script number 1.
            const QJsonObject row = db_->selectOne(
                kWordColumns +
                    QStringLiteral(" WHERE d.num = ? AND d.user_id = ? AND d.delete_time IS NULL"),
                {num, call.userId});
            return row.isEmpty() ? failure(QStringLiteral("没有这个编号的话术")) : ok(row);
        });
    addRoute(QStringLiteral("/api/dialogue/findOne"), Method::Get, Access::SignedIn,
             [this](StandinCall &call) {
                 qint64 id = 0, folderId = 0;
                 const QString direction = StandinParams::text(call, QStringLiteral("type"));
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
                     return badParameter(QStringLiteral("id"));
                 if (!StandinParams::integer(call, QStringLiteral("folderId"), &folderId, 0))
                     return badParameter(QStringLiteral("folderId"));
                 if (direction != QStringLiteral("pre") && direction != QStringLiteral("next"))
                     return badParameter(QStringLiteral("type"));
                 // The WHERE text and the values grow together, and the values must stay in the
                 // order of the question marks. Without a folder the neighbours come from all live
                 // scripts of the user.
                 QString where = QStringLiteral(" WHERE d.user_id = ? AND d.delete_time IS NULL");
                 QVariantList values{call.userId};
                 if (folderId > 0) {
                     where += QStringLiteral(" AND d.folder_id = ?");
                     values << folderId;
                 }
                 const QList<QJsonObject> rows =
                     db_->select(kWordColumns + where + kWordOrder, values);
                 for (int i = 0; i < rows.size(); ++i) {
                     if (rows[i].value(QStringLiteral("id")).toInteger() != id)
                         continue;
                     // The neighbour is one place away in the ordered list: with ids 9, 4, 7 and
                     // id 4, pre gives 9 and next gives 7.
                     const int other = direction == QStringLiteral("pre") ? i - 1 : i + 1;
                     // At the ends other becomes -1 or rows.size(), so this test has to come
                     // before rows[other] is read.
                     if (other < 0 || other >= rows.size())
                         return failure(direction == QStringLiteral("pre")
                                            ? QStringLiteral("已经是第一篇了")
                                            : QStringLiteral("已经是最后一篇了"));
                     return ok(rows[other]);
                 }
                 // Reached when the script is not in the filtered list, for instance because it is
                 // recycled or lies in another folder than the one asked for.
                 return failure(QStringLiteral("话术不存在"));
             });
    addRoute(
        QStringLiteral("/api/dialogue/updatePosition"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 id = 0, position = 0;
            if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true) ||
                !StandinParams::integer(call, QStringLiteral("last_position"), &position, 0, true))
                return badParameter(QStringLiteral("last_position"));
            // Leaves update_time alone, so saving the place reached does not count as an edit. An
            // id that matches no row is still answered with ok.
            db_->exec(QStringLiteral(
                          "UPDATE dialogues SET last_position = ? WHERE id = ? AND user_id = ?"),
                      {position, id, call.userId});
            return ok();
        });
    // Serves the script list and the recycle bin, which differ only in the delete_time test. One
    // WHERE text and one value list feed both the count and the page query, so the total fits the
    // rows. Conditions may use only columns of d, as the count does not join folders.
    const auto list = [this](StandinCall &call, bool deleted) {
        qint64 page = 1, limit = 10, folderId = 0;
        if (!StandinParams::integer(call, QStringLiteral("page"), &page, 1))
            return badParameter(QStringLiteral("page"));
        if (!StandinParams::integer(call, QStringLiteral("limit"), &limit, 10))
            return badParameter(QStringLiteral("limit"));
        if (!StandinParams::integer(call, QStringLiteral("folder_id"), &folderId, 0))
            return badParameter(QStringLiteral("folder_id"));
        QString where = deleted
                            ? QStringLiteral(" WHERE d.user_id = ? AND d.delete_time IS NOT NULL")
                            : QStringLiteral(" WHERE d.user_id = ? AND d.delete_time IS NULL");
        QVariantList values{call.userId};
        if (folderId > 0) {
            where += QStringLiteral(" AND d.folder_id = ?");
            values << folderId;
        }
        const QString keyword = StandinParams::text(call, QStringLiteral("keyword"));
        if (!keyword.isEmpty()) {
            where +=
                QStringLiteral(" AND (d.title LIKE ? ESCAPE '\\' OR d.content LIKE ? ESCAPE '\\')");
            QString escaped = keyword;
            // The backslash must be doubled first; done last, it would double the ones just added
            // before % and _. So 5%_a is searched as 5\%\_a and matches those characters
            // literally, not as wildcards.
            escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                .replace(QLatin1Char('_'), QStringLiteral("\\_"));
            values << QStringLiteral("%") + escaped + QStringLiteral("%")
                   << QStringLiteral("%") + escaped + QStringLiteral("%");
        }
        return ok(StandinParams::page(*db_,
                                      QStringLiteral("SELECT COUNT(*) FROM dialogues d") + where,
                                      kWordColumns + where + kWordOrder, values, page, limit));
    };
    addRoute(QStringLiteral("/api/dialogue/index"), Method::Get, Access::SignedIn,
             [list](StandinCall &call) { return list(call, false); });
    addRoute(QStringLiteral("/api/dialogue/delIndex"), Method::Get, Access::SignedIn,
             [list](StandinCall &call) { return list(call, true); });
    const auto save = [this](StandinCall &call, bool edit) {
        qint64 id = 0, folderId = 0;
        if (edit && !StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
            return badParameter(QStringLiteral("id"));
        if (!StandinParams::integer(call, QStringLiteral("folder_id"), &folderId, 0) ||
            (folderId > 0 && !ownsFolder(*db_, call.userId, folderId)))
            return badParameter(QStringLiteral("folder_id"));
        const QString title = StandinParams::text(call, QStringLiteral("title"));
        // Trims for the test alone: a title of spaces is refused, but an accepted one is stored as
        // typed, while folder titles are stored trimmed.
        if (title.trimmed().isEmpty())
            return failure(QStringLiteral("请输入标题"));
        // A default QVariant is bound as NULL, so a script without a folder has a null folder_id
        // and the folder join finds nothing for it.
        const QVariant folder = folderId > 0 ? QVariant(folderId) : QVariant();
        const QString content = StandinParams::text(call, QStringLiteral("content"));
        if (edit) {
            // The description is derived from the content, so both are written together; weigh,
            // num and is_top stay, and the script keeps its place.
            const qint64 changed = db_->exec(
                QStringLiteral(
                    "UPDATE dialogues SET title = ?, content = ?, description = ?, folder_id = ?,"
                    " update_time = ? WHERE id = ? AND user_id = ?"),
                {title, content, descriptionOf(content), folder, StandinDb::now(), id,
                 call.userId});
            return changed == 1 ? ok() : failure(QStringLiteral("话术不存在"));
        }
        // One above the user's heaviest, so a new script heads the unpinned ones: with weights 3,
        // 2, 1 it gets 4. COALESCE turns the null of a user without scripts into 0, and the first
        // script gets 1.
        const qint64 weigh = db_->scalar(
            QStringLiteral("SELECT COALESCE(MAX(weigh), 0) + 1 FROM dialogues WHERE user_id = ?"),
            {call.userId});
        // Recycled scripts count too, as they keep their num and can come back with it: with 1, 2
        // and 3 given out and 3 in the bin, the next is 4.
        const qint64 num = db_->scalar(
            QStringLiteral("SELECT COALESCE(MAX(num), 0) + 1 FROM dialogues WHERE user_id = ?"),
            {call.userId});
        db_->exec(QStringLiteral("INSERT INTO dialogues (user_id, folder_id, title, content, "
                                 "description, weigh, num,"
                                 " create_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {call.userId, folder, title, content, descriptionOf(content), weigh, num,
                   StandinDb::now(), StandinDb::now()});
        return ok();
    };
    addRoute(QStringLiteral("/api/dialogue/add"), Method::Post, Access::SignedIn,
             [save](StandinCall &call) { return save(call, false); });
    addRoute(QStringLiteral("/api/dialogue/edit"), Method::Post, Access::SignedIn,
             [save](StandinCall &call) { return save(call, true); });
    // Builds a handler for one table. The inner lambda copies table and order, since both refer to
    // temporaries that are gone when a request arrives.
    const auto move = [this](const QString &table, const QString &order) {
        return [this, table, order](StandinCall &call) {
            qint64 current = 0, next = 0;
            if (!StandinParams::integer(call, QStringLiteral("currentId"), &current, 0, true) ||
                !StandinParams::integer(call, QStringLiteral("nextId"), &next, 0, true))
                return badParameter(QStringLiteral("currentId"));
            // A nextId of 0 moves the row to the end. moveBefore reports nothing, so ids it turns
            // away are answered with ok as well.
            moveBefore(*db_, table, order, call.userId, current, next);
            return ok();
        };
    };
    addRoute(QStringLiteral("/api/dialogue/updateWeigh"), Method::Post, Access::SignedIn,
             move(QStringLiteral("dialogues"), QStringLiteral("weigh DESC, id DESC")));
    addRoute(QStringLiteral("/api/folder/updateWeigh"), Method::Post, Access::SignedIn,
             move(QStringLiteral("folders"), QStringLiteral("weigh DESC, id")));
    addRoute(QStringLiteral("/api/dialogue/setTop"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 qint64 id = 0, top = 0;
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true) ||
                     !StandinParams::integer(call, QStringLiteral("is_top"), &top, 0, true) ||
                     (top != 0 && top != 1))
                     return badParameter(QStringLiteral("is_top"));
                 // The weight is left as it is, so a script that is unpinned goes back to its
                 // place by weight.
                 db_->exec(
                     QStringLiteral("UPDATE dialogues SET is_top = ? WHERE id = ? AND user_id = ?"),
                     {top, id, call.userId});
                 return ok();
             });
    // Turns a statement into a handler. The statement must take the id as its first question mark
    // and the user as its second, and must change exactly one row to succeed, so a delete_time
    // condition in it also decides when the answer is a failure.
    const auto byId = [this](const QString &sql) {
        return [this, sql](StandinCall &call) {
            qint64 id = 0;
            if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
                return badParameter(QStringLiteral("id"));
            return db_->exec(sql, {id, call.userId}) == 1 ? ok()
                                                          : failure(QStringLiteral("记录不存在"));
        };
    };
    // Marks the row instead of removing it. A second del matches no row and fails, which keeps the
    // first deletion time. The time is made in SQL because byId binds just the id and the user.
    addRoute(QStringLiteral("/api/dialogue/del"), Method::Get, Access::SignedIn,
             byId(QStringLiteral("UPDATE dialogues SET delete_time = datetime('now', 'localtime') "
                                 "WHERE id = ? AND user_id = ?"
                                 " AND delete_time IS NULL")));
    // Leaves folder_id untouched, so the script returns to its folder, or to none if folder/del
    // has cleared it.
    addRoute(QStringLiteral("/api/dialogue/restore"), Method::Get, Access::SignedIn,
             byId(QStringLiteral("UPDATE dialogues SET delete_time = NULL WHERE id = ? AND user_id "
                                 "= ? AND delete_time IS NOT NULL")));
    addRoute(QStringLiteral("/api/dialogue/destroy"), Method::Get, Access::SignedIn,
             byId(QStringLiteral("DELETE FROM dialogues WHERE id = ? AND user_id = ?")));

    addRoute(
        QStringLiteral("/api/folder/index"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            qint64 page = 1, limit = 100;
            if (!StandinParams::integer(call, QStringLiteral("page"), &page, 1) ||
                !StandinParams::integer(call, QStringLiteral("limit"), &limit, 100))
                return badParameter(QStringLiteral("page"));
            // Both statements take the user id as their single value. The subquery counts live
            // scripts per folder, so recycled ones do not show in dialogue_count.
            const QJsonObject paged = StandinParams::page(
                *db_,
                QStringLiteral(
                    "SELECT COUNT(*) FROM folders WHERE user_id = ? AND delete_time IS NULL"),
                QStringLiteral(
                    "SELECT f.id, f.title, f.user_id, f.create_time, f.update_time, f.delete_time,"
                    " (SELECT COUNT(*) FROM dialogues d WHERE d.folder_id = f.id AND d.delete_time "
                    "IS NULL)"
                    " AS dialogue_count FROM folders f WHERE f.user_id = ? AND f.delete_time IS "
                    "NULL"
                    " ORDER BY f.weigh DESC, f.id"),
                {call.userId}, page, limit);
            // Sends just the data array, where the script list sends the whole page object.
            return ok(paged.value(QStringLiteral("data")));
        });
    addRoute(
        QStringLiteral("/api/folder/add"), Method::Post, Access::SignedIn,
        [this](StandinCall &call) {
            const QString title = StandinParams::text(call, QStringLiteral("title")).trimmed();
            if (title.isEmpty())
                return failure(QStringLiteral("请输入文件夹名称"));
            const qint64 weigh = db_->scalar(
                QStringLiteral("SELECT COALESCE(MAX(weigh), 0) + 1 FROM folders WHERE user_id = ?"),
                {call.userId});
            db_->exec(QStringLiteral("INSERT INTO folders (user_id, title, weigh, create_time, "
                                     "update_time) VALUES (?, ?, ?, ?, ?)"),
                      {call.userId, title, weigh, StandinDb::now(), StandinDb::now()});
            return ok();
        });
    addRoute(QStringLiteral("/api/folder/edit"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 qint64 id = 0;
                 const QString title = StandinParams::text(call, QStringLiteral("title")).trimmed();
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true) ||
                     title.isEmpty())
                     return badParameter(QStringLiteral("title"));
                 return db_->exec(QStringLiteral("UPDATE folders SET title = ?, update_time = ? "
                                                 "WHERE id = ? AND user_id = ?"),
                                  {title, StandinDb::now(), id, call.userId}) == 1
                            ? ok()
                            : failure(QStringLiteral("文件夹不存在"));
             });
    addRoute(QStringLiteral("/api/folder/del"), Method::Get, Access::SignedIn,
             [this](StandinCall &call) {
                 qint64 id = 0;
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
                     return badParameter(QStringLiteral("id"));
                 // The folder goes first: the row count shows that it exists and belongs to the
                 // user before any script is touched. The update then passes over scripts already
                 // in the bin, so they keep their deletion time.
                 if (db_->exec(QStringLiteral("DELETE FROM folders WHERE id = ? AND user_id = ?"),
                               {id, call.userId}) != 1)
                     return failure(QStringLiteral("文件夹不存在"));
                 // The folder's scripts go to the recycle bin rather than vanishing.
                 db_->exec(
                     QStringLiteral("UPDATE dialogues SET folder_id = NULL, delete_time = "
                                    "datetime('now', 'localtime')"
                                    " WHERE folder_id = ? AND user_id = ? AND delete_time IS NULL"),
                     {id, call.userId});
                 return ok();
             });

    // Copied into both speech handlers, so find and index send the same fields. The state text is
    // worked out from status: 1 reads 正常, anything else 隐藏.
    const QString speechColumns =
        QStringLiteral("SELECT cate_text, CASE status WHEN 1 THEN '正常' ELSE '隐藏' END AS "
                       "status_text, id, title, content,"
                       " scannum, cate, create_time, update_time, NULL AS delete_time, weigh, "
                       "status, description FROM scripts");
    addRoute(QStringLiteral("/api/script/find"), Method::Get, Access::SignedIn,
             [this, speechColumns](StandinCall &call) {
                 qint64 id = 0;
                 if (!StandinParams::integer(call, QStringLiteral("id"), &id, 0, true))
                     return badParameter(QStringLiteral("id"));
                 // There is no status test, so a hidden speech can still be fetched by its id,
                 // while index lists only those with status 1.
                 const QJsonObject row =
                     db_->selectOne(speechColumns + QStringLiteral(" WHERE id = ?"), {id});
                 return row.isEmpty() ? failure(QStringLiteral("文稿不存在")) : ok(row);
             });
    addRoute(QStringLiteral("/api/script/index"), Method::Get, Access::SignedIn,
             [this, speechColumns](StandinCall &call) {
                 qint64 page = 1, limit = 10;
                 if (!StandinParams::integer(call, QStringLiteral("page"), &page, 1) ||
                     !StandinParams::integer(call, QStringLiteral("limit"), &limit, 10))
                     return badParameter(QStringLiteral("page"));
                 QString where = QStringLiteral(" WHERE status = 1");
                 QVariantList values;
                 const QString cate = StandinParams::text(call, QStringLiteral("cate"));
                 if (!cate.isEmpty()) {
                     where += QStringLiteral(" AND cate = ?");
                     values << cate;
                 }
                 // The keyword is matched with instr as plain text, so % and _ need no escaping as
                 // they do with LIKE. Unlike SQLite's default LIKE, it also tells upper from lower
                 // case.
                 const QString keyword = StandinParams::text(call, QStringLiteral("keyword"));
                 if (!keyword.isEmpty()) {
                     where += QStringLiteral(" AND instr(title, ?) > 0");
                     values << keyword;
                 }
                 return ok(StandinParams::page(
                     *db_, QStringLiteral("SELECT COUNT(*) FROM scripts") + where,
                     speechColumns + where + QStringLiteral(" ORDER BY weigh DESC, id"), values,
                     page, limit));
             });
    addRoute(QStringLiteral("/api/sensitive/check"), Method::Post, Access::SignedIn,
             [this](StandinCall &call) {
                 // Copies the list under the lock, which is released when the lambda returns, so
                 // scanning a long text does not hold the mutex. QStringList shares its data,
                 // which keeps the copy cheap.
                 const QStringList banned = [this] {
                     QMutexLocker lock(&mutex_);
                     return sensitiveWords_;
                 }();
                 const QString text = StandinParams::text(call, QStringLiteral("text"));
                 QJsonArray found;
                 // A word is reported once however often it occurs, in the order of the list: for
                 // the words a, b and the text "b a b" the answer is a, b. Case matters.
                 for (const QString &word : banned)
                     if (text.contains(word))
                         found.append(word);
                 return ok(QJsonObject{{QStringLiteral("words"), found}});
             });
}
