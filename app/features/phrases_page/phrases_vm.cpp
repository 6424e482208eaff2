/*
 * Keeps one page of scripts, the folder list and the chosen folder, and announces new state with
 * changed(). init, refresh and setFolder all lead to loadPage, whose answer reaches the rows
 * through applyPage. Request numbers tie this together: loadPage uses them to drop outdated
 * answers, and deleteWord stores the latest one so that applyPage can filter out deleted rows.
 * Failed calls are logged; apart from the false of setWordTop, the returned futures do not tell of
 * them.
 */
#include "features/phrases_page/phrases_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

#include <QJsonObject>

namespace {
ModelFolder allFoldersEntry() {
    const Result<ModelFolder> all =
        ModelFolder::fromJson({{QStringLiteral("id"), QJsonValue::Null},
                               {QStringLiteral("title"), QStringLiteral("全部")},
                               {QStringLiteral("dialogue_count"), 0}});
    return all.value();
}

void logError(const QString &prefix, const QString &error, const char *where) {
    LogUtils::e(prefix + error + QLatin1Char(' ') + QLatin1String(where));
}
} // namespace

PhrasesVm::PhrasesVm(QObject *parent)
    : QObject(parent) {}

// Page 1 is requested only after the folder call has answered, and also when that call failed,
// since _loadFolders completes the same way in both cases.
Future<Unit> PhrasesVm::init() {
    Future<Unit> done;
    _loadFolders().then(this, [this, done](const Result<Unit> &) {
        refresh().then(this, [done](const Result<Unit> &r) { done.complete(r); });
    });
    return done;
}

Future<Unit> PhrasesVm::_loadFolders() {
    Future<Unit> done;
    Api::apiFolderList(1, 100).then(this, [this, done](const Result<QList<ModelFolder>> &r) {
        if (!r.ok()) {
            logError(QStringLiteral("加载文件夹失败 "), r.error(), "PhrasesVm::_loadFolders");
            done.complete(Unit{});
            return;
        }
        folders_ = QList<ModelFolder>{allFoldersEntry()} + r.value();
        // Only the first successful load picks "全部"; a folder chosen before that stays chosen.
        if (!selectedFolder_)
            selectedFolder_ = folders_.first();
        Q_EMIT changed();
        done.complete(Unit{});
    });
    return done;
}

// page_ becomes 1 at once, before any answer, whereas a plain loadPage leaves page_ alone until
// its rows arrive.
Future<Unit> PhrasesVm::refresh() {
    ++refreshGeneration_;
    page_ = 1;
    Q_EMIT changed();
    return loadPage(1);
}

// The rows of the former folder stay in place until the new folder's first page arrives.
void PhrasesVm::setFolder(const ModelFolder &folder) {
    selectedFolder_ = folder;
    refresh();
}

// Every request is numbered; only the answer to the latest one is shown, so a folder chosen
// while another folder's page is on its way shows that folder's rows alone.
Future<Unit> PhrasesVm::loadPage(int page) {
    const int request = ++latestRequest_;
    loading_ = true;
    Q_EMIT changed();
    const std::optional<qint64> folderId = selectedFolder_ ? selectedFolder_->id : std::nullopt;
    Future<Unit> done;
    Api::apiWordList(page, pageSize, folderId, std::nullopt)
        .then(this, [this, done, page, request](const Result<ModelWordList> &r) {
            // An outdated answer must leave loading_ set, because the newer request is still
            // running and will clear it.
            if (request != latestRequest_) {
                done.complete(Unit{});
                return;
            }
            if (r.ok())
                applyPage(page, request, r.value());
            else
                logError(QString(), r.error(), "PhrasesVm::loadPage");
            loading_ = false;
            Q_EMIT changed();
            done.complete(Unit{});
        });
    return done;
}

void PhrasesVm::applyPage(int requested, int request, const ModelWordList &list) {
    QList<WordItem> rows = list.data.value_or(QList<WordItem>());
    const qsizetype before = rows.size();
    // If load 7 is on its way when row 42 is deleted, 7 is stored for 42. The answer to load 7
    // drops the row (7 >= 7), while load 8 would keep it. Request numbers start at 1, so the
    // default 0 never matches; rows without an id are kept.
    rows.removeIf([this, request](const WordItem &row) {
        return row.id && deletedBefore_.value(*row.id, 0) >= request;
    });
    page_ = requested;
    lastPage_ = int(list.lastPage.value_or(1));
    // Rows dropped above are still counted in the answer's total: 31 with one row dropped becomes
    // 30.
    total_ = qMax<qint64>(0, list.total.value_or(0) - (before - rows.size()));
    scripts_ = std::move(rows);
}

Future<Unit> PhrasesVm::reorder(int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= scripts_.size() || newIndex < 0 || newIndex > scripts_.size())
        return Future<Unit>::ready(Unit{});
    // Taking the row out shifts the later ones up. For A B C D, moving 0 to 3 becomes 0 to 2 and
    // gives B C A D. Dropping row 1 at 1 or at 2 changes nothing.
    if (oldIndex < newIndex)
        --newIndex;
    if (newIndex == oldIndex)
        return Future<Unit>::ready(Unit{});
    scripts_.move(oldIndex, newIndex);
    Q_EMIT changed();
    const std::optional<qint64> currentId = scripts_[newIndex].id;
    // The call names the row that now follows, or 0 when the moved row is last on the page. An
    // empty value means something else: that the following row has no id.
    const std::optional<qint64> nextId =
        newIndex + 1 < scripts_.size() ? scripts_[newIndex + 1].id : std::optional<qint64>(0);
    Future<Unit> done;
    // The move is already on display, so a failure reloads from page 1 to replace the local order.
    // The future completes only after that reload.
    const auto failed = [this, done](const QString &error) {
        logError(QStringLiteral("文件排序失败 "), error, "PhrasesVm::reorder");
        refresh().then(this, [done](const Result<Unit> &) { done.complete(Unit{}); });
    };
    if (!currentId || !nextId) {
        failed(QStringLiteral("台词没有编号"));
        return done;
    }
    Api::apiUpdateFileWeight(*currentId, *nextId).then(this, [done, failed](const Result<Unit> &r) {
        if (r.ok())
            done.complete(Unit{});
        else
            failed(r.error());
    });
    return done;
}

Future<bool> PhrasesVm::setWordTop(qint64 id, int isTop) {
    Future<bool> done;
    Api::apiTopWord(id, isTop == 1).then(this, [this, done](const Result<Unit> &r) {
        if (!r.ok()) {
            logError(QString(), r.error(), "PhrasesVm::setWordTop");
            done.complete(false);
            return;
        }
        // Completion does not wait for this reload, so the caller gets true while the old rows may
        // still be showing.
        refresh();
        done.complete(true);
    });
    return done;
}

Future<Unit> PhrasesVm::deleteWord(qint64 id) {
    Future<Unit> done;
    Api::apiDeleteWord(id).then(this, [this, done, id](const Result<Unit> &r) {
        if (!r.ok()) {
            logError(QString(), r.error(), "PhrasesVm::deleteWord");
            done.complete(Unit{});
            return;
        }
        // Answers to the loads already sent may still hold the row.
        deletedBefore_.insert(id, latestRequest_);
        // The row goes without a reload, so the page may hold fewer rows until the next load.
        scripts_.removeIf([id](const WordItem &row) { return row.id == id; });
        total_ = qMax<qint64>(0, total_ - 1);
        Q_EMIT changed();
        done.complete(Unit{});
    });
    return done;
}
