/*
 * Keeps the user's own and the system categories in two lists and sends one change to them at a
 * time. Adding, renaming and deleting all pass through change(), which waits for the request,
 * reloads both lists with refresh() and then tells the owner through onChanged_. Failures are
 * logged and shown as a toast, while the returned futures complete either way and so do not say
 * whether a change succeeded.
 */
#include "features/entertainment_folder/page_yule_folder_manage_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

#include <QRegularExpression>

PageYuleFolderManageVm::PageYuleFolderManageVm(ToastAction toast, std::function<void()> onChanged,
                                               QObject *parent)
    : QObject(parent)
    , toast_(std::move(toast))
    , onChanged_(std::move(onChanged)) {}

void PageYuleFolderManageVm::_toast(const QString &text) {
    if (toast_)
        toast_(text);
}

QString PageYuleFolderManageVm::cleanName(const QString &name) {
    // Any run of line breaks, including the Unicode line and paragraph separators, becomes one
    // space: "A\r\nB " turns into "A B". A name of nothing but breaks ends up empty and is refused
    // by the callers.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    return QString(name).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

Future<Unit> PageYuleFolderManageVm::refresh() {
    // Numbers each load so that only the newest answer counts. If load 2 starts while 1 is under
    // way, the answer to 1 finds loads_ at 2 and completes its future without touching the lists
    // or loading_, which load 2 still needs set.
    const int load = ++loads_;
    loading_ = true;
    Q_EMIT changed();
    Future<Unit> done;
    Api::apiNewCategoryList().then(this, [this, done, load](const Result<ModelYuleFolder> &r) {
        if (load != loads_) {
            done.complete(Unit{});
            return;
        }
        if (r.ok()) {
            // Cleared only on success, so a failed reload leaves the previous rows in place.
            own_.clear();
            system_.clear();
            const QList<FolderItem> all = r.value().showList.value_or(QList<FolderItem>()) +
                                          r.value().hiddenList.value_or(QList<FolderItem>());
            // Only a value of exactly 1 makes a category a system one; everything else counts as
            // the user's own. Shown categories precede hidden ones within each list.
            for (const FolderItem &category : all)
                (category.isSystem == 1 ? system_ : own_).append(category);
        } else {
            LogUtils::e(QStringLiteral("加载互动分类失败 ") + r.error() +
                        QStringLiteral(" PageYuleFolderManageVm::refresh"));
            _toast(r.error());
        }
        loading_ = false;
        Q_EMIT changed();
        done.complete(Unit{});
    });
    return done;
}

// The request is already on its way when it is passed in, so callers check changing_ before making
// it. where is kept as a bare pointer until the answer comes and must outlive it, as the string
// literals used below do.
Future<Unit> PageYuleFolderManageVm::change(Future<Unit> request, const char *where) {
    changing_ = true;
    Q_EMIT changed();
    Future<Unit> done;
    request.then(this, [this, done, where](const Result<Unit> &r) {
        // Cleared before the reload, so from here changing_ no longer holds back another change.
        changing_ = false;
        if (!r.ok()) {
            LogUtils::e(r.error() + QLatin1Char(' ') + QLatin1String(where));
            _toast(r.error());
            Q_EMIT changed();
            done.complete(Unit{});
            return;
        }
        // The owner is told after the reload has ended, even if that reload failed, because the
        // change itself went through.
        refresh().then(this, [this, done](const Result<Unit> &) {
            if (onChanged_)
                onChanged_();
            done.complete(Unit{});
        });
    });
    return done;
}

// The name is checked before changing_, so an empty one is reported even while another change
// runs. A call during that change is dropped without a message.
Future<Unit> PageYuleFolderManageVm::addCategory(const QString &name) {
    const QString title = cleanName(name);
    if (title.isEmpty()) {
        _toast(QStringLiteral("名称不能为空"));
        return Future<Unit>::ready(Unit{});
    }
    if (changing_)
        return Future<Unit>::ready(Unit{});
    return change(Api::apiNewAddCategory(title), "PageYuleFolderManageVm::addCategory");
}

Future<Unit> PageYuleFolderManageVm::renameCategory(qint64 id, const QString &name) {
    const QString title = cleanName(name);
    if (title.isEmpty()) {
        _toast(QStringLiteral("名称不能为空"));
        return Future<Unit>::ready(Unit{});
    }
    if (changing_)
        return Future<Unit>::ready(Unit{});
    return change(Api::apiNewEditCategory(id, title), "PageYuleFolderManageVm::renameCategory");
}

Future<Unit> PageYuleFolderManageVm::deleteCategory(qint64 id) {
    if (changing_)
        return Future<Unit>::ready(Unit{});
    return change(Api::apiNewDeleteCategory(id), "PageYuleFolderManageVm::deleteCategory");
}
