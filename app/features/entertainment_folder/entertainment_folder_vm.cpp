/*
 * Holds the folder page's state: the shown and hidden categories, the selected one, and two line
 * sources, the service's and the user's. getCateList() fills the category lists, settles the
 * selection and then loads the first page of both sources. Requests can overlap, so late answers
 * are recognised by a counter, categoryLoads_ for the categories and a generation for each source,
 * and dropped. Views learn of new state through changed(). After dispose() answers still complete
 * their futures but leave the lists alone and send no signal.
 */
#include "features/entertainment_folder/entertainment_folder_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

#include <memory>

namespace {
// The ids are optional, and two empty ones compare equal: two categories without id count as the
// same.
bool sameId(const FolderItem &a, const FolderItem &b) {
    return a.id == b.id;
}

// A folder without id never matches, and a list not loaded yet gives the same empty result as a
// missing id.
std::optional<FolderItem> findById(const std::optional<QList<FolderItem>> &list, qint64 id) {
    if (list)
        for (const FolderItem &folder : *list)
            if (folder.id == id)
                return folder;
    return std::nullopt;
}

// The first shown category that can be selected: one without id lists no lines.
std::optional<FolderItem> firstSelectable(const QList<FolderItem> &shown) {
    for (const FolderItem &folder : shown)
        if (folder.id)
            return folder;
    return std::nullopt;
}

// Completes once both have completed.
Future<Unit> both(QObject *context, const Future<Unit> &a, const Future<Unit> &b) {
    Future<Unit> done;
    // Shared by both handlers, which run after this function has returned. It goes 2, 1, 0 and the
    // second answer completes the future; errors count too, so a failed load can't hold it up.
    auto left = std::make_shared<int>(2);
    const auto one = [done, left](const Result<Unit> &) {
        if (--*left == 0)
            done.complete(Unit{});
    };
    a.then(context, one);
    b.then(context, one);
    return done;
}
} // namespace

EntertainmentFolderVm::EntertainmentFolderVm(ToastAction toast, QObject *parent)
    : QObject(parent)
    , toast_(std::move(toast)) {}

EntertainmentFolderVm::~EntertainmentFolderVm() {
    dispose();
}

void EntertainmentFolderVm::notify() {
    if (!disposed_)
        Q_EMIT changed();
}

// The log gets the prefix, the error and the place, the user only the error. After disposal only
// the log is written.
void EntertainmentFolderVm::report(const QString &prefix, const QString &error, const char *where) {
    LogUtils::e(prefix + error + QLatin1Char(' ') + QLatin1String(where));
    if (toast_ && !disposed_)
        toast_(error);
}

Future<Unit> EntertainmentFolderVm::getCateList() {
    // Numbers this request. If load 2 starts before load 1 is answered, answer 1 finds
    // categoryLoads_ at 2 and is dropped; its future still completes, so completion doesn't prove
    // that the lists were renewed.
    const int load = ++categoryLoads_;
    Future<Unit> done;
    Api::apiNewCategoryList().then(this, [this, done, load](const Result<ModelYuleFolder> &r) {
        if (disposed_ || load != categoryLoads_) {
            done.complete(Unit{});
            return;
        }
        // The old lists stay on show after a failure. The future completes normally, so callers
        // can't tell the error from it.
        if (!r.ok()) {
            report(QStringLiteral("加载互动分类失败 "), r.error(),
                   "EntertainmentFolderVm::getCateList");
            done.complete(Unit{});
            return;
        }
        // A list missing from the answer becomes an empty one. From here on both optionals hold a
        // value, which sets "loaded but empty" apart from "not loaded".
        shown_ = r.value().showList.value_or(QList<FolderItem>());
        hidden_ = r.value().hiddenList.value_or(QList<FolderItem>());
        // The selected category as the service has it now (renamed, say); one that is gone
        // gives way to the first shown one, as on the first load.
        std::optional<FolderItem> current;
        // Hidden categories are searched too, so a selected category that sits among them stays
        // selected.
        if (selected_ && selected_->id)
            current = findById(shown_, *selected_->id);
        if (selected_ && selected_->id && !current)
            current = findById(hidden_, *selected_->id);
        if (!current)
            current = firstSelectable(*shown_);
        // Lines are cleared only when the selection really changes. If category 7 is selected and
        // comes back renamed, its lines stay on show during the reload; if it is gone and 3 takes
        // over, they are emptied.
        if (!current || !selected_ || !sameId(*current, *selected_))
            resetDetail();
        selected_ = current;
        // Sent before the lines are requested, so the categories appear without waiting for them.
        notify();
        reloadSelected().then(this, [done](const Result<Unit> &) { done.complete(Unit{}); });
    });
    return done;
}

Future<Unit> EntertainmentFolderVm::reloadSelected() {
    if (disposed_ || !selected_)
        return Future<Unit>::ready(Unit{});
    return reloadBothContent(*selected_);
}

// Makes the answer of a running load stale. The loading flag has to be cleared here, because a
// stale answer returns before clearing it and the source would then refuse further loads.
void EntertainmentFolderVm::supersede(LineSource &lines) {
    ++lines.generation;
    lines.loading = false;
}

// Superseding first lets the new loads start even while older ones are running.
Future<Unit> EntertainmentFolderVm::reloadBothContent(const FolderItem &category) {
    supersede(system_);
    supersede(own_);
    return both(this, loadContentForType(category, 1, systemType),
                loadContentForType(category, 1, ownType));
}

Future<Unit> EntertainmentFolderVm::loadContentForType(const FolderItem &category, int page,
                                                       int type) {
    LineSource &lines = source(type);
    // A source runs one load at a time: a second request meanwhile returns a completed future and
    // sends nothing.
    if (!category.id || lines.loading || disposed_)
        return Future<Unit>::ready(Unit{});
    lines.loading = true;
    const int generation = lines.generation;
    notify();
    Future<Unit> done;
    Api::apiNewGetCategoryContent(*category.id, page, type)
        .then(this, [this, done, type, page, generation](const Result<ModelYuleFolderContent> &r) {
            LineSource &lines = source(type);
            if (disposed_ || generation != lines.generation) {
                done.complete(Unit{});
                return;
            }
            if (r.ok()) {
                lines.page = page;
                // A page replaces the lines, it isn't appended. hasMore is an estimate from a full
                // page: with a page size of 10, 10 lines give true and 7 give false, and a last
                // page of exactly 10 also gives true. On failure the previous page and lines stay.
                lines.lines = r.value().list.value_or(QList<ContentItem>());
                lines.hasMore = lines.lines.size() >= pageSize_;
            } else {
                report(QStringLiteral("加载互动台词失败 "), r.error(),
                       "EntertainmentFolderVm::loadContentForType");
            }
            lines.loading = false;
            notify();
            done.complete(Unit{});
        });
    return done;
}

void EntertainmentFolderVm::resetDetail() {
    for (LineSource *lines : {&system_, &own_}) {
        supersede(*lines);
        lines->lines.clear();
        lines->page = 1;
        lines->hasMore = true;
    }
}

// The old lines are emptied and announced before loading, so they never stand under the new
// category. Selecting the same category again does nothing.
void EntertainmentFolderVm::selectCategory(const FolderItem &category) {
    if (selected_ && sameId(*selected_, category))
        return;
    selected_ = category;
    resetDetail();
    notify();
    reloadBothContent(category);
}

// Changes only which segment is on show; nothing is loaded here, since a selection loads both
// sources.
void EntertainmentFolderVm::setDetailSegment(int segment) {
    if (segment == segment_)
        return;
    segment_ = segment;
    notify();
}

// The category must have an id; addFolder() and removeFolder() check this, and also that no
// request for the same id is running.
Future<Unit> EntertainmentFolderVm::changeVisibility(const FolderItem &category, bool show) {
    const qint64 id = *category.id;
    visibilityInFlight_.insert(id);
    Future<Unit> done;
    Api::apiNewShowOrHiddenFolder(id, show).then(
        this, [this, done, id, show, category](const Result<Unit> &r) {
            // Comes before every return, or the category would stay locked against further
            // changes.
            visibilityInFlight_.remove(id);
            if (disposed_) {
                done.complete(Unit{});
                return;
            }
            if (!r.ok()) {
                report(show ? QStringLiteral("显示分类失败 ") : QStringLiteral("隐藏分类失败 "),
                       r.error(), "EntertainmentFolderVm::changeVisibility");
                // Passes the error on to the caller, where the load functions complete normally.
                done.complete(r);
                return;
            }
            if (!shown_ || !hidden_) {
                done.complete(Unit{});
                return;
            }
            const auto same = [id](const FolderItem &folder) { return folder.id == id; };
            QList<FolderItem> &from = show ? *hidden_ : *shown_;
            QList<FolderItem> &to = show ? *shown_ : *hidden_;
            // Removed from both lists before it is appended, so it stays a single entry even if a
            // reload has already moved it. It lands at the end of the target list.
            from.removeIf(same);
            to.removeIf(same);
            to.append(category);
            // Hiding the selected category moves the selection to the first shown one with an id,
            // or to none.
            if (!show && selected_ && selected_->id == id) {
                selected_ = firstSelectable(*shown_);
                resetDetail();
            }
            notify();
            // Showing a category leaves the selection alone, so no lines need loading.
            if (show) {
                done.complete(Unit{});
                return;
            }
            reloadSelected().then(this, [done](const Result<Unit> &) { done.complete(Unit{}); });
        });
    return done;
}

Future<Unit> EntertainmentFolderVm::addFolder(const FolderItem &category) {
    if (!category.id || visibilityInFlight_.contains(*category.id) || disposed_)
        return Future<Unit>::ready(Unit{});
    return changeVisibility(category, true);
}

Future<Unit> EntertainmentFolderVm::removeFolder(const FolderItem &category) {
    if (disposed_)
        return Future<Unit>::ready(Unit{});
    // Unlike addFolder(), which passes over a missing id in silence, this reports it and fails.
    if (!category.id) {
        report(QStringLiteral("隐藏分类失败 "), QStringLiteral("分类缺少 id"),
               "EntertainmentFolderVm::removeFolder");
        return Future<Unit>::ready(fail(QStringLiteral("分类缺少 id")));
    }
    if (visibilityInFlight_.contains(*category.id))
        return Future<Unit>::ready(Unit{});
    return changeVisibility(category, false);
}

Future<Unit> EntertainmentFolderVm::reorderShowList(int oldPosition, int newPosition) {
    // newPosition is a gap in the list as it was before the move, so the list's size is valid and
    // means after the last entry.
    if (!shown_ || oldPosition < 0 || oldPosition >= shown_->size() || newPosition < 0 ||
        newPosition > shown_->size())
        return Future<Unit>::ready(Unit{});
    QList<FolderItem> &list = *shown_;
    const FolderItem moved = list.takeAt(oldPosition);
    // Taking the entry out shifts the later gaps by one. In A B C D, moving 0 to 3 leaves B C D,
    // the gap becomes 2 and the result is B C A D, with D as the next id.
    if (oldPosition < newPosition)
        --newPosition;
    list.insert(newPosition, moved);
    notify();
    // Dropping an entry in either gap beside it ends at its old place, so no request is sent.
    if (!moved.id || newPosition == oldPosition)
        return Future<Unit>::ready(Unit{});
    // The service is told which category follows the moved one; 0 is sent when it is last or the
    // next one has no id.
    const qint64 nextId = newPosition + 1 < list.size() ? list[newPosition + 1].id.value_or(0) : 0;
    Future<Unit> done;
    Api::apiNewSortCategory(*moved.id, nextId).then(this, [this, done](const Result<Unit> &r) {
        if (r.ok() || disposed_) {
            done.complete(Unit{});
            return;
        }
        // The list shows the service's order again.
        report(QStringLiteral("更新排序失败 "), r.error(),
               "EntertainmentFolderVm::reorderShowList");
        getCateList().then(this, [done](const Result<Unit> &) { done.complete(Unit{}); });
    });
    return done;
}

Future<Unit> EntertainmentFolderVm::deleteUserLine(qint64 id) {
    Future<Unit> done;
    Api::apiYuleDelete(id).then(this, [this, done](const Result<Unit> &r) {
        if (disposed_) {
            done.complete(Unit{});
            return;
        }
        if (!r.ok()) {
            report(QStringLiteral("删除互动台词失败 "), r.error(),
                   "EntertainmentFolderVm::deleteUserLine");
            done.complete(r);
            return;
        }
        if (!selected_) {
            done.complete(Unit{});
            return;
        }
        // A load already running could bring the deleted line back, and its loading flag would
        // block the new one. The page the user is on is then loaded again; the service's lines are
        // not touched.
        supersede(own_);
        loadContentForType(*selected_, own_.page, ownType).then(this, [done](const Result<Unit> &) {
            done.complete(Unit{});
        });
    });
    return done;
}

// May be called more than once: the page calls it and the destructor does so again. Dropping
// toast_ also frees what the callback captured.
void EntertainmentFolderVm::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    toast_ = nullptr;
    disconnect(this, &EntertainmentFolderVm::changed, nullptr, nullptr);
}
