#pragma once

#include "features/entertainment_board/yule_rand_segment.h"

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;

// One segment of the pop group: a cloud ("弹系统") or person ("弹我的") icon, the label and a
// count badge; without lines it is dimmed, badge-less and does nothing.
class EntertainmentPopSegmentButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit EntertainmentPopSegmentButton(const YuleRandSegment &segment,
                                           QWidget *parent = nullptr);
    const YuleRandSegment &segment() const { return segment_; }
    void setAction(std::function<void()> action);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    QFont badgeFont() const;
    qreal badgeWidth() const;

    YuleRandSegment segment_;
};

// The segments side by side, with a 1 x 28 divider between them, in a faint white frame.
class EntertainmentPopGroup : public QWidget {
    Q_OBJECT
public:
    explicit EntertainmentPopGroup(QWidget *parent = nullptr);
    void setSegments(const QList<YuleRandSegment> &segments);
    QList<EntertainmentPopSegmentButton *> segmentButtons() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *layout_;
};
