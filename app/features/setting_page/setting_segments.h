#pragma once

#include <QList>
#include <QWidget>

// The pictures a segment can carry instead of a text.
enum class SegmentIcon { none, alignLeft, alignCenter, alignRight };

// A row of segments of which one is chosen: the chosen one filled with the theme's colour, the
// others white. Choosing the chosen one again does nothing.
class SettingSegments : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;
        SegmentIcon icon = SegmentIcon::none;
    };

    explicit SettingSegments(const QList<Segment> &segments, QWidget *parent = nullptr);

    void setSelected(int index);
    int selected() const { return selected_; }
    int count() const { return int(segments_.size()); }
    QRect segmentRect(int index) const;
    QString segmentText(int index) const { return segments_.value(index).text; }

    QSize sizeHint() const override;
    static constexpr int segmentHeight = 36;

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int indexAt(const QPoint &point) const;
    void paintIcon(QPainter &painter, SegmentIcon icon, const QRectF &box, const QColor &ink) const;

    QList<Segment> segments_;
    int selected_ = -1;
    int pressed_ = -1;
};
