#pragma once

#include "models/live_lesson_item.h"

#include <QList>
#include <QObject>

#include <optional>

// The tutorials screen's state: the lessons, whether a load runs, the error of the last load
// and the chosen lesson. Loads overlap freely; the answer that arrives last wins.
class CourseTutorialVm : public QObject {
    Q_OBJECT
public:
    explicit CourseTutorialVm(QObject *parent = nullptr);

    const QList<LiveLessonItem> &items() const { return items_; }
    bool loading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    std::optional<qint64> selectedId() const { return selectedId_; }

    void load();
    void select(const LiveLessonItem &item);
    std::optional<LiveLessonItem> selectedItem() const;

Q_SIGNALS:
    void changed();

private:
    QList<LiveLessonItem> items_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<qint64> selectedId_;
};
