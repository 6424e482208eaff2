/*
 * Holds the lessons and the selection, and announces changes with a signal that carries no data,
 * so listeners read the state back through the getters. load reports the busy state first and
 * replaces the list when the answer arrives. The selection is stored as an id, which lets it
 * outlive a replaced list.
 */
#include "features/course_tutorial_page/course_tutorial_vm.h"

#include "core/api/api.h"
#include "core/utils/log_utils.h"

CourseTutorialVm::CourseTutorialVm(QObject *parent)
    : QObject(parent) {}

void CourseTutorialVm::load() {
    loading_ = true;
    error_.reset();
    // The previous lessons are still in place here, so listeners can keep showing them during a
    // refresh.
    Q_EMIT changed();
    Api::apiCoursePcIndex().then(this, [this](const Result<ModelLiveLesson> &result) {
        if (result.ok()) {
            items_ = result->data.value_or(QList<LiveLessonItem>());
            // With 5 selected, a new list of 3, 5, 8 keeps 5, while 3, 8 moves the selection to 3.
            const bool keep = selectedId_ &&
                              std::any_of(items_.cbegin(), items_.cend(), [this](const auto &item) {
                                  return item.id == selectedId_;
                              });
            if (items_.isEmpty())
                selectedId_.reset();
            else if (!keep)
                selectedId_ = items_.first().id;
        } else {
            LogUtils::e(QStringLiteral("apiCoursePcIndex ") + result.error() +
                        QStringLiteral(" CourseTutorialVm::load"));
            error_ = QStringLiteral("加载失败，请稍后重试");
            // A failure drops the earlier lessons and the selection as well, so no stale list
            // remains beside the error.
            items_.clear();
            selectedId_.reset();
        }
        // Cleared before the signal, so listeners see the result and the end of the load together.
        loading_ = false;
        Q_EMIT changed();
    });
}

void CourseTutorialVm::select(const LiveLessonItem &item) {
    // A lesson without an id could not be found again by selectedItem, and a repeated choice needs
    // no signal.
    if (!item.id || item.id == selectedId_)
        return;
    selectedId_ = item.id;
    Q_EMIT changed();
}

std::optional<LiveLessonItem> CourseTutorialVm::selectedItem() const {
    if (!selectedId_)
        return std::nullopt;
    // Returns a copy of the first match, or nothing if no lesson has the id.
    for (const LiveLessonItem &item : items_)
        if (item.id == selectedId_)
            return item;
    return std::nullopt;
}
