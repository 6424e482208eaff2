// Interaction board endpoints (the event streams have their own client).
#include "core/api/api.h"
#include "core/api/api_reading.h"
#include "core/utils/log_utils.h"

using namespace ApiReading;

namespace {
DioManager &dio() {
    return DioManager::getInstance();
}
// The unnamed namespace keeps this helper local, so it doesn't clash at link time with the one of
// the same name among the script endpoints.
Future<Unit> postNone(const QString &path, const QJsonObject &body) {
    return none(dio().post(path, body));
}
// An absent text keeps its key with the value null; an empty text is sent as "".
QJsonValue textOrNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
} // namespace

Future<ModelYuleFolder> Api::apiNewCategoryList() {
    return record<ModelYuleFolder>(dio().get(QStringLiteral("/api/interaction/cateList")));
}

// The future is already complete when the caller gets it, usually before the service has answered,
// so it says nothing about whether the report arrived.
Future<Unit> Api::apiYuleReportSearch(const QString &keyword, const QString &content) {
    // Not waited for: the toast of the HTTP layer tells the user where one applies; the rest
    // goes to the log like any uncaught failure.
    postNone(QStringLiteral("/api/interaction/reportSearch"),
             {{QStringLiteral("keyword"), keyword}, {QStringLiteral("content"), content}})
        .then(context(), [](const Result<Unit> &outcome) {
            // The handler captures nothing, so it doesn't matter if the calling screen has closed
            // by the time the reply comes.
            if (!outcome.ok())
                LogUtils::e(QStringLiteral("Uncaught Zone Error: ") + outcome.error() +
                            QStringLiteral(" Api::apiYuleReportSearch"));
        });
    return Future<Unit>::ready(Unit{});
}

// The keyword is the caller's; `type` is fixed at 1 and can't be chosen from outside.
Future<ModelInteractionGetRandList> Api::apiHighEqSearch(const QString &keyword) {
    return record<ModelInteractionGetRandList>(
        dio().post(QStringLiteral("/api/interaction/highEqSearch"),
                   QJsonObject{{QStringLiteral("keyword"), keyword}, {QStringLiteral("type"), 1}}));
}

// Each call brings at most one page of 10 entries: 25 entries need pages 1 to 3, the last with 5.
// The caller raises `page` itself and must keep categoryId and type the same while paging.
Future<ModelYuleFolderContent> Api::apiNewGetCategoryContent(qint64 categoryId, qint64 page,
                                                             qint64 type) {
    return record<ModelYuleFolderContent>(
        dio().post(QStringLiteral("/api/interaction/dataList"),
                   QJsonObject{{QStringLiteral("page"), page},
                               {QStringLiteral("limit"), 10},
                               {QStringLiteral("categoryId"), categoryId},
                               {QStringLiteral("type"), type}}));
}

// Gives the same record as apiNewGetCategoryContent but sends neither page nor limit, so the
// caller has no paging to steer. `type` is fixed at 2.
Future<ModelYuleFolderContent> Api::apiGetUserList(qint64 categoryId) {
    return record<ModelYuleFolderContent>(dio().post(
        QStringLiteral("/api/interaction/getUserList"),
        QJsonObject{{QStringLiteral("categoryId"), categoryId}, {QStringLiteral("type"), 2}}));
}

Future<Unit> Api::apiYuleDelete(qint64 id) {
    return none(dio().get(QStringLiteral("/api/interaction/deleteCustomize"),
                          {{{QStringLiteral("id"), id}}, {}}));
}

// Visibility is sent as the number 1 or 0, like the flag of apiTopWord.
Future<Unit> Api::apiNewShowOrHiddenFolder(qint64 id, bool isShow) {
    return postNone(QStringLiteral("/api/interaction/showHide"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("is_show"), isShow ? 1 : 0}});
}

// Takes two category ids, in this order, and sends no position or weight.
Future<Unit> Api::apiNewSortCategory(qint64 currentId, qint64 nextId) {
    return postNone(QStringLiteral("/api/interaction/updateWeigh"),
                    {{QStringLiteral("currentId"), currentId}, {QStringLiteral("nextId"), nextId}});
}

// The key here is `category_id`, while the two list requests above spell it `categoryId`. Each
// endpoint has its own spelling, so keys can't be copied from one to the other.
Future<Unit> Api::apiYuleAdd(qint64 categoryId, const std::optional<QString> &content,
                             const std::optional<QString> &search) {
    return postNone(QStringLiteral("/api/interaction/addCustomize"),
                    {{QStringLiteral("category_id"), categoryId},
                     {QStringLiteral("content"), textOrNull(content)},
                     {QStringLiteral("search"), textOrNull(search)}});
}

// Mind the argument order: the category comes first and the entry's own id third. Both are qint64,
// so swapping them compiles and addresses the wrong entry. Content and search are both sent each
// time, null when absent, so pass the current value of the one that isn't changing.
Future<Unit> Api::apiYuleEdit(qint64 categoryId, const std::optional<QString> &content, qint64 id,
                              const std::optional<QString> &search) {
    return postNone(QStringLiteral("/api/interaction/editCustomize"),
                    {{QStringLiteral("category_id"), categoryId},
                     {QStringLiteral("content"), textOrNull(content)},
                     {QStringLiteral("search"), textOrNull(search)},
                     {QStringLiteral("id"), id}});
}

Future<Unit> Api::apiNewAddCategory(const QString &title) {
    return postNone(QStringLiteral("/api/interaction/addCate"), {{QStringLiteral("title"), title}});
}

// The id is part of the path text; as an integer it needs no escaping.
Future<Unit> Api::apiNewDeleteCategory(qint64 id) {
    return none(dio().get(QStringLiteral("/api/interaction/delCate?id=%1").arg(id)));
}

// Sends the title as given, without trimming it or checking for an empty one, so such checks
// belong to the caller.
Future<Unit> Api::apiNewEditCategory(qint64 id, const QString &title) {
    return postNone(QStringLiteral("/api/interaction/editCate"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}});
}
