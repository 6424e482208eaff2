#pragma once

#include <QSize>

#include <QtGlobal>

class QWidget;

// Keeps a growing window's backing store a step ahead of it on X11. The xcb backing store
// replaces its shared-memory segment whenever the window outgrows it (a new segment, the old
// one unmapped, round trips to the X server), which in a drag that enlarges the window happens
// at every step. Asking the store once for a larger size reserves a segment that the next
// steps fit in; the repaint that follows sizes the store back to the window and paints all
// of it. The platform keeps a segment while the window needs more than half of it.
class BackingStoreReserve {
public:
    // Each reserve is this much larger than the window, per side.
    static constexpr qreal kGrowth = 1.25;

    // The window's new size, before it is painted at that size.
    void resized(QWidget *window, const QSize &oldSize, const QSize &size);

private:
    // The pixels the platform's segment is taken to hold.
    qint64 held_ = 0;
};
