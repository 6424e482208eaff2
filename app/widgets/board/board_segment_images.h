#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>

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
// instead of setting text again. Text is drawn once per look. Each segment is cut into bands of
// kBandPixels device rows: a tall segment (a long paragraph on a dense screen, a huge font in a
// narrow column) is copied like any other, and only the bands near the screen are kept.
class BoardSegmentImages {
public:
    static constexpr int kBandPixels = 512;

    static qint64 key(int index, int band) { return (qint64(index) << 32) | quint32(band); }
    static qreal bandHeight(qreal devicePixelRatio) { return kBandPixels / devicePixelRatio; }

    void clear() { images_.clear(); }
    // Band `band` of a segment whose whole height is look.height.
    const QImage &image(int index, int band, const QTextLayout &layout,
                        const BoardSegmentLook &look);
    // Drops the images whose keys are not listed.
    void keepOnly(const QSet<qint64> &keys);
    int size() const { return int(images_.size()); }
    // Rows top .. top + look.height of a segment's text, drawn and flipped as its image is.
    static QImage drawRows(const QTextLayout &layout, const BoardSegmentLook &look, qreal top);

private:
    struct Entry {
        BoardSegmentLook look;
        QImage image;
    };

    QHash<qint64, Entry> images_;
};
