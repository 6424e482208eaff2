#include "features/recover_page/recover_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

RecoverVm::RecoverVm(QObject *parent)
    : QObject(parent) {}

Future<Unit> RecoverVm::refresh() {
    return loadPage(1);
}

Future<Unit> RecoverVm::loadPage(int page) {
    if (loading_)
        return Future<Unit>::ready(Unit{});
    loading_ = true;
    removedDuringLoad_.clear();
    Q_EMIT changed();
    Future<Unit> done;
    Api::apiGetRecentDeleteDialogue(page).then(
        this, [this, page, done](const Result<ModelWordList> &reply) {
            if (reply.ok()) {
                page_ = page;
                lastPage_ = int(std::max<qint64>(1, reply->lastPage.value_or(1)));
                scripts_ = reply->data.value_or(QList<WordItem>{});
                for (qint64 id : std::as_const(removedDuringLoad_))
                    scripts_.removeIf([id](const WordItem &row) { return row.id == id; });
            } else {
                LogUtils::e(QStringLiteral("加载已删除台词失败 ") + reply.error());
            }
            loading_ = false;
            removedDuringLoad_.clear();
            Q_EMIT changed();
            done.complete(Unit{});
            if (reply.ok())
                showNeighbourPageWhenEmptied(false);
        });
    return done;
}

Future<bool> RecoverVm::restore(qint64 id) {
    return removeThrough(Api::apiRecoverDialogue(id), id, QStringLiteral("恢复失败 "));
}

Future<bool> RecoverVm::destroy(qint64 id) {
    return removeThrough(Api::apiDeleteDialogue(id), id, QStringLiteral("彻底删除失败 "));
}

Future<bool> RecoverVm::removeThrough(Future<Unit> call, qint64 id, const QString &failurePrefix) {
    Future<bool> done;
    call.then(this, [this, id, failurePrefix, done](const Result<Unit> &reply) {
        if (!reply.ok()) {
            LogUtils::e(failurePrefix + reply.error());
            done.complete(false);
            return;
        }
        removeRows(id);
        done.complete(true);
        showNeighbourPageWhenEmptied(true);
    });
    return done;
}

void RecoverVm::removeRows(qint64 id) {
    scripts_.removeIf([id](const WordItem &row) { return row.id == id; });
    if (loading_)
        removedDuringLoad_.insert(id);
    Q_EMIT changed();
}

// An emptied page would say the bin is empty while other pages still hold scripts: show the
// page before it or, after the last row of page 1 went, page 1 again with the rows that moved
// up. Only an action reloads page 1, so a service that keeps answering an empty page 1 with
// more pages cannot make it load for ever.
void RecoverVm::showNeighbourPageWhenEmptied(bool afterAction) {
    if (loading_ || !scripts_.isEmpty())
        return;
    if (page_ > 1)
        loadPage(page_ - 1);
    else if (afterAction && lastPage_ > 1)
        loadPage(1);
}

bool RecoverVm::isUnnamed(const WordItem &script) {
    return script.title.trimmed().isEmpty();
}

QString RecoverVm::displayName(const WordItem &script) {
    return isUnnamed(script) ? QStringLiteral("未命名台词") : script.title.trimmed();
}

QString RecoverVm::deletedAt(const WordItem &script) {
    const QString deleted = script.deleteTime.trimmed();
    return deleted.isEmpty() ? script.updateTime.trimmed() : deleted;
}
