#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

// The tutorials screen's small line icons, drawn in place.
enum class CourseIcon {
    back,
    refresh,
    book,
    timer,
    calendar,
    play,
    pause,
    volume,
    muted,
    video,
    cloudOff,
};

void paintCourseIcon(QPainter &painter, CourseIcon icon, const QRectF &box, const QColor &color);

// One icon as a widget of a fixed size.
class CourseIconView : public QWidget {
    Q_OBJECT
public:
    CourseIconView(CourseIcon icon, int size, const QColor &color, QWidget *parent = nullptr);
    void setIcon(CourseIcon icon);
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CourseIcon icon_;
    QColor color_;
};
