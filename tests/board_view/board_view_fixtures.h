/*
 * Fills a BoardScriptList with text, paints it into an image and measures the result by pixel
 * colour. The colours given to the list and the ranges in the pixel checks belong together: red on
 * black keeps unread text, read text and ground apart, so changing one side means changing the
 * other. Input goes straight to the widget through QApplication::sendEvent, so its handlers have
 * run when a helper returns.
 */
#pragma once

#include "widgets/board/board_script_list.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

// Helpers shared by the board view tests: a list with a known font and ground, pixel
// classification for red text and grey read text, and synthetic input.
namespace board_test {

inline QFont testFont(int pixelSize = 20) {
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

inline QList<BoardListSegment> plainSegments(const QStringList &texts) {
    QList<BoardListSegment> segments;
    for (const QString &text : texts)
        segments.append(BoardListSegment{text, {}});
    return segments;
}

// Red text on black ground, left aligned, 1.5 line height.
inline void setUpList(BoardScriptList &list, const QStringList &texts, QSize size = {300, 200}) {
    QPalette palette = list.palette();
    palette.setColor(QPalette::Window, Qt::black);
    list.setPalette(palette);
    list.setAutoFillBackground(true);
    list.resize(size);
    list.setTextStyle(BoardListTextStyle{testFont(), 1.5, Qt::AlignLeft});
    list.setTextColor(Qt::red);
    list.setSegments(plainSegments(texts));
}

// Dim edge pixels of smoothed text, such as (100, 0, 0), count neither as red nor as grey.
inline bool isRed(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}
// The floor of 60 keeps the black ground out. White passes too, since the channels need only be
// close to each other.
inline bool isGrey(QRgb pixel) {
    return qRed(pixel) > 60 && std::abs(qRed(pixel) - qGreen(pixel)) < 16 &&
           std::abs(qGreen(pixel) - qBlue(pixel)) < 16;
}
inline bool isBarColour(QRgb pixel) {
    return std::abs(qRed(pixel) - 0x24) < 12 && std::abs(qGreen(pixel) - 0x93) < 12 &&
           std::abs(qBlue(pixel) - 0x93) < 12;
}

struct PixelCounts {
    int red = 0;
    int grey = 0;
    // With no red pixel these stay INT_MAX and -1, which satisfy bounds such as minRedX > 200, so
    // check red first.
    int minRedX = INT_MAX;
    int maxRedX = -1;
    int maxGreyX = -1;
};

// Counts text pixels inside rect, leaving out the scroll bar's columns.
inline PixelCounts countPixels(const QImage &image, QRect rect) {
    PixelCounts counts;
    // An image 300 wide leaves x from 4 to 295, still in image coordinates; an empty overlap gives
    // zero counts.
    rect = rect.intersected(image.rect().adjusted(4, 0, -4, 0));
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (isRed(pixel)) {
                ++counts.red;
                counts.minRedX = std::min(counts.minRedX, x);
                counts.maxRedX = std::max(counts.maxRedX, x);
            } else if (isGrey(pixel)) {
                ++counts.grey;
                counts.maxGreyX = std::max(counts.maxGreyX, x);
            }
        }
    return counts;
}

inline QImage render(BoardScriptList &list) {
    return list.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline void sendWheel(QWidget &widget, int angleY) {
    const QPointF position(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(position, widget.mapToGlobal(position), QPoint(), QPoint(0, angleY),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

inline void sendMouse(QWidget &widget, QEvent::Type type, QPointF position) {
    // The buttons still down after the event, hence none on release.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void drag(QWidget &widget, QPointF from, QPointF to) {
    sendMouse(widget, QEvent::MouseButtonPress, from);
    // Dragging from y 0 to 100 moves to 50 and then 100, so a handler also sees a step on the way.
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2);
    sendMouse(widget, QEvent::MouseMove, to);
    sendMouse(widget, QEvent::MouseButtonRelease, to);
}

} // namespace board_test
