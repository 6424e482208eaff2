#pragma once

#include <QApplication>

#include <functional>

class QWidget;

// A resize drag of a shown top-level window: 180 sizes, one every 16 ms, growing by 4 x 3 px
// and starting over, driven two ways:
// - byResizeCalls: QWidget::resize() then a synchronous repaint() per size, timed around both;
// - byConfigureRequests: another X client asks for each size (ConfigureWindow, as a window
//   manager does during a drag); timed from the ConfigureNotify's arrival in this program to
//   the end of the frame Qt paints and flushes for it.
// Each event's time is split into our layout (the window's resize event and all below it),
// the backing store's preparation (up to the first paint event), our painting (the paint
// events) and the flush (after the last paint event).
namespace ResizeDrag {

// The application object of a program that times resize drags.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};

struct Figures {
    bool ran = false;
    std::vector<double> handlingMs, layoutMs, backingStoreMs, paintMs, flushMs;
    // Sizes asked from outside only: Qt's handling of the X event before the resize event, the
    // time from the request to the painted frame.
    std::vector<double> arrivalMs, requestToFrameMs;
    // Qt's repaints for the event after its frame (exposures, a late X event of the size).
    std::vector<double> afterMs;
    int writes = 0;
    double seconds = 0;

    void print(const char *title) const;
};

// `writes` counts the preference writes so far.
Figures byResizeCalls(QWidget &window, const std::function<int()> &writes);
Figures byConfigureRequests(QWidget &window, const std::function<int()> &writes);

} // namespace ResizeDrag
