#pragma once

#include <QString>

#include <memory>

// Counts the frames another program draws into its window, as the X server sees them: every
// damage report of the window, reports closer together than a frame's flush counted once.
// Its own X connection, so it works on any display the caller names.
class XDamageCounter {
public:
    // display: the X display's name, empty for $DISPLAY; window: the X window id.
    XDamageCounter(const QString &display, quint32 window);
    ~XDamageCounter();
    bool ok() const { return connection_ != nullptr; }

    // Forgets what was counted so far.
    void reset();
    // Reads the reports that arrived and yields the frames counted since the last reset.
    int frames();

private:
    void drain();

    struct xcb_connection_t *connection_ = nullptr;
    quint32 damage_ = 0;
    int frames_ = 0;
    quint32 lastReportMs_ = 0;
    bool seen_ = false;
    quint8 damageEvent_ = 0;
};
