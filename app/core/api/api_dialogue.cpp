// Script and folder endpoints.
#include "core/api/api.h"
#include "core/api/api_reading.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"

using namespace ApiReading;

namespace {
// For query parameters: an absent number is an invalid QVariant, so its key stays in the map
// without a value. Zero is a real value and is passed as 0.
QVariant orNull(std::optional<qint64> value) {
    return value ? QVariant(*value) : QVariant();
}
// For request bodies: an absent number is sent as JSON null under its key, while 0 is sent as 0.
QJsonValue jsonOrNull(std::optional<qint64> value) {
    return value ? QJsonValue(*value) : QJsonValue();
}
// Keeps "no title" (null) apart from an empty title ("").
QJsonValue jsonOrNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

DioManager &dio() {
    return DioManager::getInstance();
}

// Shared path for the changes made by POST, whose callers learn just success or failure.
Future<Unit> postNone(const QString &path, const QJsonObject &body) {
    return none(dio().post(path, body));
}
// The same for the operations that the service takes as GET with query parameters, deletions among
// them.
Future<Unit> getNone(const QString &path, const QVariantMap &params) {
    return none(dio().get(path, {params, {}}));
}
} // namespace

// Without a type the parameter carries no value; the id alone then names the script.
Future<WordItem> Api::apiWordDetail(qint64 id, std::optional<qint64> type) {
    return record<WordItem>(
        dio().get(QStringLiteral("/api/dialogue/find"),
                  {{{QStringLiteral("id"), id}, {QStringLiteral("type"), orNull(type)}}, {}}));
}

// Fetches the script before or after the given one. The texts from switchWordTypeName go out as
// `type`, a different use of that key from the numeric one in apiWordDetail.
Future<WordItem> Api::apiWordFindOne(qint64 id, SwitchWordType direction,
                                     std::optional<qint64> folderId) {
    // Without a chosen folder the neighbours come from all of the user's scripts.
    const std::optional<qint64> folderIndex =
        SystemAbility::getLocalStorage<qint64>(QStringLiteral("folderIndex"));
    // The stored folderIndex overrules the caller's folder. With folderId 7 and a stored index of
    // 0, or none stored, the request names no folder; with a stored index of 2 it sends 7. The
    // index is just a switch here and is not sent itself.
    if (!folderIndex || *folderIndex == 0)
        folderId.reset();
    return record<WordItem>(dio().get(QStringLiteral("/api/dialogue/findOne"),
                                      {{{QStringLiteral("id"), id},
                                        {QStringLiteral("type"), switchWordTypeName(direction)},
                                        {QStringLiteral("folderId"), orNull(folderId)}},
                                       {}}));
}

// The number is an integer, so it can be written straight into the path without escaping.
Future<WordItem> Api::apiFindByNum(qint64 number) {
    return record<WordItem>(
        dio().get(QStringLiteral("/api/dialogue/findByNum?num=%1").arg(number)));
}

// Saving the reading position is a side matter, so the future completes with success even when the
// request failed. Callers can't detect a lost position from it.
Future<Unit> Api::apiUpdatePosition(qint64 id, qint64 lastPosition) {
    Future<Unit> result;
    postNone(QStringLiteral("/api/dialogue/updatePosition"),
             {{QStringLiteral("id"), id}, {QStringLiteral("last_position"), lastPosition}})
        .then(context(), [result](const Result<Unit> &outcome) {
            // The log is the one place where this method reports the failure.
            if (!outcome.ok())
                LogUtils::e(QStringLiteral("记保存忆未知失败") + outcome.error() +
                            QStringLiteral(" Api::apiUpdatePosition"));
            result.complete(Unit{});
        });
    return result;
}

// The result is one page. An absent folder or keyword is passed without a value, while an empty
// keyword is passed as an empty text.
Future<ModelWordList> Api::apiWordList(qint64 page, qint64 limit, std::optional<qint64> folderId,
                                       const std::optional<QString> &keyword) {
    return record<ModelWordList>(
        dio().get(QStringLiteral("/api/dialogue/index"),
                  {{{QStringLiteral("page"), page},
                    {QStringLiteral("limit"), limit},
                    {QStringLiteral("folder_id"), orNull(folderId)},
                    {QStringLiteral("keyword"), keyword ? QVariant(*keyword) : QVariant()}},
                   {}}));
}

Future<Unit> Api::apiAddWord(const std::optional<QString> &title, const QString &content,
                             std::optional<qint64> folderId) {
    return postNone(QStringLiteral("/api/dialogue/add"),
                    {{QStringLiteral("title"), jsonOrNull(title)},
                     {QStringLiteral("content"), content},
                     {QStringLiteral("folder_id"), jsonOrNull(folderId)}});
}

// Sends title, content and folder together, so a caller changing just one of them must pass the
// current values of the others. An absent title or folder goes out as null and is not left out of
// the body.
Future<Unit> Api::apiUpdateWord(qint64 id, const std::optional<QString> &title,
                                const QString &content, std::optional<qint64> folderId) {
    return postNone(QStringLiteral("/api/dialogue/edit"),
                    {{QStringLiteral("id"), id},
                     {QStringLiteral("title"), jsonOrNull(title)},
                     {QStringLiteral("content"), content},
                     {QStringLiteral("folder_id"), jsonOrNull(folderId)}});
}

// Reordering sends the ids of two scripts and no weight. Their order matters: swapping the
// arguments compiles but makes a different request.
Future<Unit> Api::apiUpdateFileWeight(qint64 currentId, qint64 nextId) {
    return postNone(QStringLiteral("/api/dialogue/updateWeigh"),
                    {{QStringLiteral("currentId"), currentId}, {QStringLiteral("nextId"), nextId}});
}

// The flag is sent as the number 1 or 0, not as a JSON boolean.
Future<Unit> Api::apiTopWord(qint64 id, bool isTop) {
    return postNone(QStringLiteral("/api/dialogue/setTop"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("is_top"), isTop ? 1 : 0}});
}

// Not to be confused with apiDeleteDialogue: this one calls `del`, that one `destroy`, and both
// take just an id.
Future<Unit> Api::apiDeleteWord(qint64 id) {
    return getNone(QStringLiteral("/api/dialogue/del"), {{QStringLiteral("id"), id}});
}

// The page size is fixed at 10, so a list of 25 entries takes three requests, the last one giving
// 5. The record is the same as for apiWordList, with no folder or keyword set.
Future<ModelWordList> Api::apiGetRecentDeleteDialogue(qint64 page) {
    return record<ModelWordList>(dio().get(QStringLiteral("/api/dialogue/delIndex"),
                                           {{{QStringLiteral("page"), page},
                                             {QStringLiteral("limit"), 10},
                                             {QStringLiteral("folder_id"), QVariant()},
                                             {QStringLiteral("keyword"), QVariant()}},
                                            {}}));
}

// Takes the id of an entry listed by apiGetRecentDeleteDialogue.
Future<Unit> Api::apiRecoverDialogue(qint64 id) {
    return getNone(QStringLiteral("/api/dialogue/restore"), {{QStringLiteral("id"), id}});
}

Future<Unit> Api::apiDeleteDialogue(qint64 id) {
    return getNone(QStringLiteral("/api/dialogue/destroy"), {{QStringLiteral("id"), id}});
}

// Returns one page in the order of the reply. With the default limit of 100, a user with more
// folders needs further calls with a higher page.
Future<QList<ModelFolder>> Api::apiFolderList(qint64 page, qint64 limit) {
    return map<QList<ModelFolder>>(
        dio().post(QStringLiteral("/api/folder/index"),
                   QJsonObject{{QStringLiteral("page"), page}, {QStringLiteral("limit"), limit}}),
        [](const HttpResponse &response) -> Result<QList<ModelFolder>> {
            const Result<QJsonArray> list = dataList(response);
            if (!list.ok())
                return fail(list.error());
            QList<ModelFolder> folders;
            for (qsizetype i = 0; i < list->size(); ++i) {
                // One bad entry fails the whole list instead of being left out, so a caller never
                // gets a shortened list that looks complete. The index in the message counts from
                // 0.
                if (!list->at(i).isObject())
                    return fail(QStringLiteral("folder/index: data[%1] expected object").arg(i));
                // Not const, so that the parsed folder can be moved into the list below instead of
                // copied.
                Result<ModelFolder> folder = ModelFolder::fromJson(list->at(i).toObject());
                if (!folder.ok())
                    return fail(folder.error());
                folders.append(std::move(folder).value());
            }
            return folders;
        });
}

Future<Unit> Api::apiFolderAdd(const QString &title) {
    return postNone(QStringLiteral("/api/folder/add"), {{QStringLiteral("title"), title}});
}

Future<Unit> Api::apiFolderEdit(qint64 id, const QString &title) {
    return postNone(QStringLiteral("/api/folder/edit"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}});
}

Future<Unit> Api::apiFolderDelete(qint64 id) {
    return getNone(QStringLiteral("/api/folder/del"), {{QStringLiteral("id"), id}});
}

// Has the same body as apiUpdateFileWeight but takes folder ids; both are plain numbers, so the
// compiler can't tell a folder id from a script id.
Future<Unit> Api::apiUpdateFolderWeight(qint64 currentId, qint64 nextId) {
    return postNone(QStringLiteral("/api/folder/updateWeigh"),
                    {{QStringLiteral("currentId"), currentId}, {QStringLiteral("nextId"), nextId}});
}
