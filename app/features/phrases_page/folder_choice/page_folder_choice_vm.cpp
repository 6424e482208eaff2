/*
 * Holds the folder list, the selection and the loading flag of a folder picker, and turns user
 * actions into service requests. Changes of that state are announced through changed(), after
 * which the view reads it again. Adding, renaming and deleting go through changeThenRefresh(),
 * which sends the change and then reloads the list. Reordering and deleting also edit the list
 * locally, so the result shows before a reload answers.
 */
#include "features/phrases_page/folder_choice/page_folder_choice_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

namespace {
void logError(const QString &prefix, const QString &error, const char *where) {
    LogUtils::e(prefix + error + QLatin1Char(' ') + QLatin1String(where));
}
} // namespace

PageFolderChoiceVm::PageFolderChoiceVm(QObject *parent)
    : QObject(parent) {}

Future<Unit> PageFolderChoiceVm::refresh() {
    // Each call takes the next number, and an answer counts only while its number is still the
    // latest. If loads 1 and 2 overlap, answer 1 completes its own future but touches neither
    // folders_ nor loading_, whichever arrives first.
    const int load = ++latestLoad_;
    loading_ = true;
    Q_EMIT changed();
    Future<Unit> done;
    Api::apiFolderList(1, folderLimit)
        .then(this, [this, done, load](const Result<QList<ModelFolder>> &r) {
            if (load != latestLoad_) {
                done.complete(Unit{});
                return;
            }
            // A failed load keeps the previous folders and still completes the future with Unit,
            // so callers waiting on it are not stuck.
            if (r.ok())
                folders_ = r.value();
            else
                logError(QStringLiteral("加载文件夹失败 "), r.error(),
                         "PageFolderChoiceVm::refresh");
            loading_ = false;
            Q_EMIT changed();
            done.complete(Unit{});
        });
    return done;
}

void PageFolderChoiceVm::select(const ModelFolder &folder) {
    selected_ = folder;
    Q_EMIT changed();
}

Future<Unit> PageFolderChoiceVm::reorder(int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= folders_.size() || newIndex < 0 || newIndex > folders_.size())
        return Future<Unit>::ready(Unit{});
    // Taking the folder out shifts later positions down by one. In A B C D, moving B with oldIndex
    // 1 and newIndex 3 gives final 2, so A C B D, and D's id is sent as the next one. A folder
    // moved to the end sends 0.
    const int final = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (final == oldIndex)
        return Future<Unit>::ready(Unit{});
    folders_.move(oldIndex, final);
    Q_EMIT changed();
    const std::optional<qint64> currentId = folders_[final].id;
    const std::optional<qint64> nextId =
        final + 1 < folders_.size() ? folders_[final + 1].id : std::optional<qint64>(0);
    Future<Unit> done;
    // A move the service did not take shows the order the service has.
    const auto failed = [this, done](const QString &error) {
        logError(QStringLiteral("更新排序失败 "), error, "PageFolderChoiceVm::reorder");
        // The returned future completes only after the reload, so the caller finds the service's
        // order if that reload succeeds.
        refresh().then(this, [done](const Result<Unit> &) { done.complete(Unit{}); });
    };
    if (!currentId || !nextId) {
        failed(QStringLiteral("文件夹没有编号"));
        return done;
    }
    Api::apiUpdateFolderWeight(*currentId, *nextId)
        .then(this, [done, failed](const Result<Unit> &r) {
            if (r.ok())
                done.complete(Unit{});
            else
                failed(r.error());
        });
    return done;
}

// The result tells only whether the change was taken. The reload is started but not awaited, so
// folders() may still be old when true arrives.
Future<bool> PageFolderChoiceVm::changeThenRefresh(Future<Unit> change, const char *where) {
    Future<bool> done;
    change.then(this, [this, done, where](const Result<Unit> &r) {
        if (!r.ok()) {
            logError(QString(), r.error(), where);
            done.complete(false);
            return;
        }
        refresh();
        done.complete(true);
    });
    return done;
}

Future<bool> PageFolderChoiceVm::addFolder(const QString &title) {
    const QString name = title.trimmed();
    if (name.isEmpty())
        return Future<bool>::ready(false);
    return changeThenRefresh(Api::apiFolderAdd(name), "PageFolderChoiceVm::addFolder");
}

Future<bool> PageFolderChoiceVm::renameFolder(qint64 id, const QString &title) {
    const QString name = title.trimmed();
    if (name.isEmpty())
        return Future<bool>::ready(false);
    return changeThenRefresh(Api::apiFolderEdit(id, name), "PageFolderChoiceVm::renameFolder");
}

Future<bool> PageFolderChoiceVm::deleteFolder(qint64 id) {
    Future<bool> done;
    changeThenRefresh(Api::apiFolderDelete(id), "PageFolderChoiceVm::deleteFolder")
        .then(this, [this, done, id](const Result<bool> &deleted) {
            // Gone from the list at once, even when the reload after it fails.
            if (deleted.ok() && deleted.value()) {
                folders_.removeIf([id](const ModelFolder &folder) { return folder.id == id; });
                // refresh() leaves selected_ alone, so a deleted selection has to be cleared here.
                if (selected_ && selected_->id == id)
                    selected_.reset();
                Q_EMIT changed();
            }
            done.complete(deleted);
        });
    return done;
}

QString PageFolderChoiceVm::deleteQuestion(const ModelFolder &folder) {
    // A missing count is treated as 0 and gets the plain question.
    const qint64 scripts = folder.dialogueCount.value_or(0);
    if (scripts <= 0)
        return QStringLiteral("删除后无法恢复，确定删除这个文件夹吗？");
    return QStringLiteral("文件夹中的 %1 条台词会一起删除（移入回收站），确定删除吗？")
        .arg(scripts);
}
