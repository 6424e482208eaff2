#pragma once

#include "features/course_tutorial_page/course_icons.h"
#include "models/live_lesson_item.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class CourseLessonRow;

// The lesson list: the heading "教程列表", a thin divider, then one row per lesson in a list
// with an always-visible scrollbar. A row is tapped as a whole; the selected row is marked.
// The list keeps its scroll position when the lessons are shown again.
class CourseLessonListCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int width = 380;

    explicit CourseLessonListCard(QWidget *parent = nullptr);
    void setLessons(const QList<LiveLessonItem> &items, std::optional<qint64> selectedId);
    QList<CourseLessonRow *> rows() const { return rows_; }

Q_SIGNALS:
    void lessonTapped(const LiveLessonItem &item);

private:
    QScrollArea *scroll_;
    QVBoxLayout *list_;
    QList<CourseLessonRow *> rows_;
};

// One lesson: its 1-based position in a 28 px badge, the title (two lines at most), and the
// chips of its duration and creation time; when selected, an accent border and tint, an accent
// badge, a bolder title and a play mark, changing over 180 ms.
class CourseLessonRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 180;

    CourseLessonRow(int position, const LiveLessonItem &item, QWidget *parent = nullptr);
    void setLesson(int position, const LiveLessonItem &item);
    void setSelected(bool selected, bool animate);
    bool isSelected() const { return selected_; }
    const LiveLessonItem &lesson() const { return item_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Paints a chip of an icon and one line of text; yields its width.
    qreal paintChip(QPainter &painter, const QPointF &at, CourseIcon icon, const QString &text,
                    int maxTextWidth) const;
    QString titleText() const;

    int position_;
    LiveLessonItem item_;
    bool selected_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    qreal emphasis_ = 0; // 0 unselected .. 1 selected, animated
    class QVariantAnimation *animation_;
};
