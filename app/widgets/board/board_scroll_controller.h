#pragma once

#include "core/async/future.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <optional>

// What a board list offers to the scroll controller that it is attached to. The list counts
// its items as: 0 = top spacer, 1 .. n = segments 0 .. n-1, n + 1 = bottom spacer.
class BoardScrollClient {
public:
    virtual ~BoardScrollClient() = default;

    virtual qreal scrollOffset() const = 0;
    // Exact: lays out whatever is not laid out yet.
    virtual qreal maxScrollExtent() = 0;
    // The extent as far as an offset needs it: a list may give an estimate while the offset
    // is far from its end, so that a frame near the top never lays out the whole script.
    virtual qreal maxScrollExtentNear(qreal offset) {
        Q_UNUSED(offset)
        return maxScrollExtent();
    }
    virtual void jumpTo(qreal offset) = 0;
    // Linear animations; the future completes when the animation ends or is replaced.
    virtual Future<Unit> animateTo(qreal offset, int durationMs) = 0;
    virtual Future<Unit> animateToItem(int item, qreal pointY, int durationMs) = 0;
    // The box of a segment in window coordinates; none for an index outside the script.
    virtual std::optional<QRectF> segmentBox(int segment) = 0;
    virtual void requestFrame() = 0;
};

// The board list's scroll position as the engine holds it. Free of widget headers, so a view
// model can own one; the painted list attaches itself while it exists. Every call is
// harmless while no list is attached (the engine checks hasClients() where it matters).
class BoardScrollController : public QObject {
    Q_OBJECT
public:
    explicit BoardScrollController(QObject *parent = nullptr);
    ~BoardScrollController() override;

    bool hasClients() const { return client_ != nullptr; }
    qreal offset() const;
    qreal maxScrollExtent() const;
    qreal maxScrollExtentNear(qreal offset) const;
    void jumpTo(qreal offset);
    Future<Unit> animateTo(qreal offset, int durationMs);
    // Scrolls so that the point pointY pixels below the top of the item lands at the top edge
    // of the viewport.
    Future<Unit> animateToItem(int item, qreal pointY, int durationMs);
    std::optional<QRectF> segmentBox(int segment) const;
    // Asks for one frameTick at the next displayed frame.
    void requestFrame();

    // Called by the list.
    void attach(BoardScrollClient *client);
    void detach(BoardScrollClient *client);
    void notifyOffsetChanged(qreal offset) { Q_EMIT offsetChanged(offset); }
    void notifyScrollEnded() { Q_EMIT scrollEnded(); }
    void notifyFrame(qint64 timestampUs) { Q_EMIT frameTick(timestampUs); }

Q_SIGNALS:
    void offsetChanged(qreal offset);
    // At every end of a scroll: a wheel step, the release of a drag, a jump, the end of an
    // animation.
    void scrollEnded();
    // One displayed frame that was asked for with requestFrame(); time stamps in
    // microseconds on the clock's monotonic scale.
    void frameTick(qint64 timestampUs);
    void attachedChanged();

private:
    BoardScrollClient *client_ = nullptr;
};
