#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

// A widget's picture kept as an image and drawn again only when its state changes. The boards
// repaint their controls under every frame of the scrolling text; drawing the stored image
// costs a fraction of drawing the control.
class StoredPaint {
public:
    // Paints `widget` from the stored image, redrawing it through `draw` first when `stateKey`,
    // the widget's size or its pixel ratio differ from the last drawing.
    void paint(QWidget *widget, const QString &stateKey,
               const std::function<void(QPainter &)> &draw);

private:
    QImage image_;
    QString key_;
};
