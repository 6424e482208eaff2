#pragma once

#include <QColor>
#include <QHash>
#include <QImage>

class QTextLayout;

// How a segment image is drawn; an image is redrawn when any of these changes.
struct BoardSegmentLook {
    int width = 0; // device-independent pixels
    qreal height = 0;
    qreal devicePixelRatio = 1;
    qreal textLeft = 0;
    int read = 0; // units drawn greyed
    QColor textColor;
    QColor readColor;
    bool mirrored = false;
    QColor background; // invalid: transparent

    bool operator==(const BoardSegmentLook &other) const = default;
};

// Segments near the viewport kept as drawn images, so a frame of scrolling copies pixels
// instead of setting text again. Text is drawn once per look.
class BoardSegmentImages {
public:
    void clear() { images_.clear(); }
    const QImage &image(int index, const QTextLayout &layout, const BoardSegmentLook &look);
    // Drops the images of segments outside first .. last.
    void keepOnly(int first, int last);
    int size() const { return int(images_.size()); }
    // Rows top .. top + look.height of a segment's text, drawn and flipped as its image is.
    static QImage drawRows(const QTextLayout &layout, const BoardSegmentLook &look, qreal top);

private:
    struct Entry {
        BoardSegmentLook look;
        QImage image;
    };

    QHash<int, Entry> images_;
};
