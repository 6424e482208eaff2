/*
 * Replays a resize drag of a window and measures where the time of each event goes. Both drivers
 * settle the window, append frames to the global recorder and let collect turn the finished ones
 * into Figures. The stamps inside a frame come from TimingApplication::notify, so the program's
 * application object must be of that type. The recorder is shared and has no lock, so one drag
 * runs at a time, on the GUI thread.
 */
#include "support/resize_drag.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ResizeDrag {
namespace {

constexpr int kEvents = 180;
constexpr int kIntervalMs = 16;

// Width repeats after 90 steps and height after 45: i = 0 gives 1200 x 700, i = 44 gives 1376 x
// 832, i = 45 gives 1380 x 700 and i = 89 gives 1556 x 832. The width changes at each step, so no
// size is asked for twice in a row.
QSize dragSize(int i) {
    return QSize(1200 + (i % 90) * 4, 700 + (i % 45) * 3);
}

qint64 nowNs() {
    // Started on first use and then shared, so stamps taken by the drivers, the event filter and
    // notify can be subtracted from one another.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.nsecsElapsed();
}

// One resize event, in nanoseconds on nowNs(); -1 = not reached.
struct Frame {
    // This and arrivedNs are filled only by ConfigureWatch, so they stay -1 when resize() is
    // called directly.
    qint64 requestedNs = -1;
    qint64 arrivedNs = -1;
    qint64 startNs = -1;
    qint64 layoutEndNs = -1;
    qint64 firstPaintNs = -1;
    qint64 lastPaintEndNs = -1;
    qint64 endNs = -1;
    // A sum over the frame's paint events, hence 0 and not -1 at the start.
    qint64 paintNs = 0;
    qint64 afterNs = 0;
};

// What the application object sees of the drag.
struct Recorder {
    QWindow *window = nullptr;
    xcb_window_t xWindow = XCB_WINDOW_NONE;
    // Sizes asked from outside: a frame begins with the X event and is the window's resize.
    bool fromOutside = false;
    // True only while the measured resize and its painting run; notify ignores paint events
    // outside that span.
    bool inFrame = false;
    qint64 lastRequestNs = -1;
    std::vector<Frame> frames;
};

Recorder recorder;

// Opens a frame when a ConfigureNotify for the dragged window reaches the program, before Qt acts
// on it. It returns false on each path, so Qt still handles the event.
class ConfigureWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit of response_type marks events sent by another client; masking it lets a
        // window manager's synthetic notifications count as well.
        if ((event->response_type & ~0x80) != XCB_CONFIGURE_NOTIFY)
            return false;
        const auto *configure = static_cast<const xcb_configure_notify_event_t *>(message);
        if (configure->window == recorder.xWindow) {
            Frame frame;
            // The latest request is taken as the cause: the driver sends the next one only after
            // this frame has ended or its wait has run out.
            frame.requestedNs = recorder.lastRequestNs;
            frame.arrivedNs = nowNs();
            recorder.frames.push_back(frame);
        }
        return false;
    }
};

// A stamp that was not reached makes the span 0 instead of a meaningless difference. From 2500000
// to 4000000 ns gives 1.5.
double ms(qint64 from, qint64 to) {
    return from < 0 || to < 0 ? 0 : (to - from) / 1e6;
}

// Takes its own copy because it sorts. The rank is rounded to the nearest index: for 180 values p
// = 0.95 gives 0.95 * 179 + 0.5 = 170.55, so index 170, and p = 1 gives index 179, the largest
// value.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5))];
}

// Keeps events flowing while the time passes; a plain sleep would hold back the repaints and X
// events being measured.
void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// The timeout is checked between batches of events, so one slow handler can overrun it.
void spinUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// Each drag starts from the full-HD window, settled.
void settle(QWidget &window) {
    window.resize(1920, 1080);
    spinFor(300);
    // Cleared after the wait: with no frame recorded, notify passes events on untimed.
    recorder.frames.clear();
    // notify compares receivers with this handle, so the window must already have its native
    // window.
    recorder.window = window.windowHandle();
}

Figures collect(const std::function<int()> &writes, int writesBefore, qint64 startNs) {
    Figures figures;
    figures.ran = true;
    figures.writes = writes() - writesBefore;
    figures.seconds = (nowNs() - startNs) / 1e9;
    for (const Frame &frame : recorder.frames) {
        // A size whose resize event did not come in time has no end and is left out, so the lists
        // can hold fewer than 180 values.
        if (frame.endNs < 0)
            continue;
        // An outside request is timed from the X event's arrival; a direct call has none, so its
        // start counts.
        const qint64 from = recorder.fromOutside ? frame.arrivedNs : frame.startNs;
        figures.handlingMs.push_back(ms(from, frame.endNs));
        figures.layoutMs.push_back(ms(frame.startNs, frame.layoutEndNs));
        // Without a paint event in the frame this span and the flush below come out as 0.
        figures.backingStoreMs.push_back(ms(frame.layoutEndNs, frame.firstPaintNs));
        figures.paintMs.push_back(frame.paintNs / 1e6);
        figures.flushMs.push_back(ms(frame.lastPaintEndNs, frame.endNs));
        figures.afterMs.push_back(frame.afterNs / 1e6);
        if (recorder.fromOutside) {
            figures.arrivalMs.push_back(ms(frame.arrivedNs, frame.startNs));
            figures.requestToFrameMs.push_back(ms(frame.requestedNs, frame.endNs));
        }
    }
    recorder.frames.clear();
    // Reset only after the loop, which still reads it; left set, it would send the next direct
    // drag down the outside branch of notify.
    recorder.fromOutside = false;
    return figures;
}

void printSpread(const char *label, const std::vector<double> &values) {
    std::printf(" %s %.2f / %.2f", label, percentile(values, 0.5), percentile(values, 0.95));
}

} // namespace

// Surrounds the delivery of selected events with clock reads and books the time on the newest
// frame. The event is delivered exactly once on each path.
bool TimingApplication::notify(QObject *receiver, QEvent *event) {
    if (recorder.frames.empty())
        return QApplication::notify(receiver, event);
    const size_t index = recorder.frames.size() - 1;
    const qint64 start = nowNs();
    // Looks the frame up anew at each use: delivering an event can let ConfigureWatch append a
    // frame, and a reference would dangle if the vector moved its storage.
    const auto frame = [index]() -> Frame & { return recorder.frames[index]; };
    switch (event->type()) {
    case QEvent::Resize:
        // The first resize event of the QWindow after the X event is the frame. Once startNs is
        // set, a further one is booked as a repaint after the frame.
        if (receiver == recorder.window && recorder.fromOutside && frame().startNs < 0) {
            frame().startNs = start;
            recorder.inFrame = true;
            const bool handled = QApplication::notify(receiver, event);
            recorder.inFrame = false;
            frame().endNs = nowNs();
            return handled;
        }
        // The top-level widget's resize event arrives nested inside the frame, and its layout work
        // runs within this delivery.
        if (recorder.inFrame && receiver->isWidgetType() &&
            static_cast<QWidget *>(receiver)->isWindow()) {
            const bool handled = QApplication::notify(receiver, event);
            frame().layoutEndNs = nowNs();
            return handled;
        }
        break;
    case QEvent::Paint:
        if (recorder.inFrame && receiver->isWidgetType()) {
            const bool handled = QApplication::notify(receiver, event);
            const qint64 end = nowNs();
            // Only the first paint event sets this stamp, while the end stamp below is overwritten
            // each time and so keeps the last.
            if (frame().firstPaintNs < 0)
                frame().firstPaintNs = start;
            frame().lastPaintEndNs = end;
            frame().paintNs += end - start;
            return handled;
        }
        break;
    default:
        break;
    }
    // Qt's own repaints for the event that come after its frame: exposures, or the X event of
    // a size that was already set.
    if (!recorder.inFrame && receiver == recorder.window &&
        (event->type() == QEvent::Expose || event->type() == QEvent::Resize)) {
        const bool handled = QApplication::notify(receiver, event);
        frame().afterNs += nowNs() - start;
        return handled;
    }
    return QApplication::notify(receiver, event);
}

void Figures::print(const char *title) const {
    if (!ran) {
        std::printf("%s: not run\n", title);
        return;
    }
    // A percentile of 1 picks the last sorted value, the worst case.
    std::printf("%s: handling per event median %.2f ms, p95 %.2f ms, worst %.2f ms (%zu events); "
                "%d board size writes in %.1f s (%.1f per second)\n",
                title, percentile(handlingMs, 0.5), percentile(handlingMs, 0.95),
                percentile(handlingMs, 1), handlingMs.size(), writes, seconds, writes / seconds);
    std::printf("  median / p95 ms:");
    printSpread("our layout", layoutMs);
    printSpread(", backing store", backingStoreMs);
    printSpread(", our paint", paintMs);
    printSpread(", flush", flushMs);
    printSpread(", Qt's repaints after the frame", afterMs);
    std::printf("\n");
    // Empty after direct resize calls, which have no X event to time.
    if (arrivalMs.empty())
        return;
    std::printf("  median / p95 ms:");
    printSpread("X event to resize event", arrivalMs);
    printSpread(", request sent to painted frame", requestToFrameMs);
    std::printf("\n");
}

Figures byResizeCalls(QWidget &window, const std::function<int()> &writes) {
    settle(window);
    const int writesBefore = writes();
    const qint64 startNs = nowNs();
    for (int i = 0; i < kEvents; ++i) {
        Frame frame;
        frame.startNs = nowNs();
        // Pushed before the resize, so that the events it causes find a frame to write to.
        recorder.frames.push_back(frame);
        recorder.inFrame = true;
        window.resize(dragSize(i));
        // Paints at once, which puts the painting between the two stamps and not in a later turn
        // of the event loop.
        window.repaint();
        recorder.inFrame = false;
        recorder.frames.back().endNs = nowNs();
        // The pause follows the handling, so the period is handling time plus 16 ms and 180 steps
        // take at least 2.88 s.
        spinFor(kIntervalMs);
    }
    return collect(writes, writesBefore, startNs);
}

Figures byConfigureRequests(QWidget &window, const std::function<int()> &writes) {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // A failed connection still has to be released. The empty Figures keep ran at false, which
    // print reports as not run.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    settle(window);
    ConfigureWatch watch;
    // Installed only after settle, so the resize to the starting size opens no frame.
    qApp->installNativeEventFilter(&watch);
    recorder.xWindow = xcb_window_t(window.winId());
    recorder.fromOutside = true;
    const int writesBefore = writes();
    const qint64 startNs = nowNs();
    for (int i = 0; i < kEvents; ++i) {
        const QSize size = dragSize(i);
        // xcb reads the values in the order of the mask bits, width before height.
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        recorder.lastRequestNs = nowNs();
        xcb_configure_window(connection, recorder.xWindow,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        // Without the flush the request could stay in the connection's output buffer and no event
        // would follow.
        xcb_flush(connection);
        QElapsedTimer interval;
        interval.start();
        // Request i waits for frame i to end, at most about a second, so requests do not pile up.
        spinUntil([i] { return int(recorder.frames.size()) > i && recorder.frames[i].endNs >= 0; },
                  1000);
        // Waits only for what is left of the interval: 10 ms spent leave 6, and 20 ms spent leave
        // none.
        spinFor(std::max<int>(0, kIntervalMs - int(interval.elapsed())));
    }
    Figures figures = collect(writes, writesBefore, startNs);
    qApp->removeNativeEventFilter(&watch);
    xcb_disconnect(connection);
    return figures;
}

} // namespace ResizeDrag
