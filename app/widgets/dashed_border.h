#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QWidget>

class QPainter;

struct DashedBorderStyle {
    QColor color;
    qreal strokeWidth = 1;
    qreal dash = 6;
    qreal gap = 4;
    qreal radius = 0; // corner radius on both axes
};

// Cuts the outline of a rounded rectangle into dashes and strokes them in one go.
class DashedRRectPainter {
public:
    explicit DashedRRectPainter(const DashedBorderStyle &style)
        : style_(style) {}

    // The drawn pieces along a contour of the given length, from distance 0: a dash, a gap, and
    // so on; the last piece stops at the contour's end.
    static QList<QPair<qreal, qreal>> dashIntervals(qreal contourLength, qreal dash, qreal gap);

    QPainterPath dashedPath(const QRectF &rect) const;
    void paint(QPainter &painter, const QRectF &rect) const;

private:
    DashedBorderStyle style_;
};

// A dashed rounded border drawn around and beneath its child (the drop zones of the import
// tools, the editor card of the word check). The stroke is centred on the child's outline, so
// the border keeps half a stroke of room around the child.
class DashedBorder : public QWidget {
    Q_OBJECT
public:
    DashedBorder(QWidget *child, const DashedBorderStyle &style, QWidget *parent = nullptr);

    // Drop zones change the colour while a drag hovers over them.
    void setStyle(const DashedBorderStyle &style);
    const DashedBorderStyle &style() const { return style_; }
    QWidget *child() const { return child_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyMargins();

    QWidget *child_;
    DashedBorderStyle style_;
};
