/*
 * Shows a long script as a scrolling column of text segments without laying it all out up front.
 * The visible segments are laid out at once and the rest in short slices posted to the event loop;
 * until then heights are estimates, and the offset is corrected as real ones come in. The offset
 * changes only in setOffset(), which clamps it, repaints if needed and tells the listeners.
 * Animations advance on frames requested one at a time from the window's FrameClock. Painting
 * copies cached band images and records what it drew, so that moves too small to see cost nothing.
 */
#include "widgets/board/board_script_list.h"

#include "core/utils/clock.h"
#include "widgets/board/board_segment_text.h"
#include "widgets/board/widget_xu_xian_render.h"
#include "widgets/frame_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
// The scroll bar is drawn 3 px thick but can be grabbed a little wider.
constexpr qreal kScrollBarGrabWidth = 12;
// In a 600 px view of 60000 px of text the proportional thumb would be 6 px long.
constexpr qreal kMinThumbLength = 18;
// Idle layout works in short slices so input and frames are never held up.
constexpr qint64 kLayoutSliceNs = 3'000'000;
// Taller segments are not kept as images (device pixels).
// A width that held this long is no longer being dragged: the rest is laid out for it.
constexpr int kWidthSettleMs = 200;
} // namespace

BoardScriptList::BoardScriptList(QWidget *parent)
    : QWidget(parent) {}

BoardScriptList::~BoardScriptList() {
    // Completes the future of a running animation, so that nobody is left waiting on a destroyed
    // list.
    stopAnimation();
    if (controller_)
        controller_->detach(this);
}

void BoardScriptList::setSegments(QList<BoardListSegment> segments) {
    stopAnimation();
    // Images are keyed by segment index and band, so the old ones would show the old text under
    // the same keys.
    images_.clear();
    layouts_.setSegments(std::move(segments));
    layOutViewport();
    // The new script may be shorter; setting the same offset again clamps it to the new extent.
    setOffset(offset_);
    scheduleLayoutAhead();
    update();
}

void BoardScriptList::setTextStyle(const BoardListTextStyle &style) {
    if (!(style == layouts_.style()))
        images_.clear();
    layouts_.setStyle(style);
    layOutViewport();
    setOffset(offset_);
    scheduleLayoutAhead();
    update();
}

void BoardScriptList::setTextColor(const QColor &color) {
    if (color == textColor_)
        return;
    textColor_ = color;
    update();
}

void BoardScriptList::setReadIndex(int index) {
    // A negative index means that nothing has been read.
    index = std::max(index, 0);
    if (index == readIndex_)
        return;
    readIndex_ = index;
    update();
}

void BoardScriptList::setSpacers(qreal top, qreal bottom) {
    top = std::max<qreal>(top, 0);
    bottom = std::max<qreal>(bottom, 0);
    if (top == topSpacer_ && bottom == bottomSpacer_)
        return;
    topSpacer_ = top;
    bottomSpacer_ = bottom;
    setOffset(offset_);
    update();
}

void BoardScriptList::setMirrored(bool mirrored) {
    if (mirrored == mirrored_)
        return;
    mirrored_ = mirrored;
    update();
}

void BoardScriptList::setBackground(const QColor &color) {
    if (color == background_)
        return;
    background_ = color;
    // An opaque widget is drawn alone: Qt paints nothing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, color.isValid());
    // An invalid colour stands for no background: what lies beneath shows through, and the guide
    // line is not drawn from here.
    update();
}

void BoardScriptList::setUnderlay(WidgetXuXianRender *guideLine) {
    underlay_ = guideLine;
    update();
}

void BoardScriptList::setScrollController(BoardScrollController *controller) {
    if (controller == controller_)
        return;
    if (controller_)
        controller_->detach(this);
    controller_ = controller;
    if (controller_)
        controller_->attach(this);
}

qreal BoardScriptList::itemTop(int item) {
    // Item 0 is the top spacer and item n is segment n - 1. With three segments, item 4 or higher
    // gives the position just past the last one.
    if (item <= 0)
        return 0;
    const int segment = std::min(item - 1, layouts_.count());
    // A top is the sum of the heights above it, so each of those must be real and not an estimate.
    for (int i = 0; i < segment; ++i)
        layOutSegment(i);
    return topSpacer_ + layouts_.top(segment);
}

qreal BoardScriptList::contentHeight() const {
    return topSpacer_ + layouts_.totalHeight() + bottomSpacer_;
}

qreal BoardScriptList::rawMaxScrollExtent() const {
    return std::max<qreal>(contentHeight() - height(), 0);
}

qreal BoardScriptList::maxScrollExtent() {
    // Exact, but it lays out the whole script; use rawMaxScrollExtent() where an estimate will do.
    layOutAll();
    return rawMaxScrollExtent();
}

qreal BoardScriptList::maxScrollExtentNear(qreal offset) {
    const qreal estimate = rawMaxScrollExtent();
    // Far from the end the estimate is good enough. With a 600 px view and an estimate of 5000,
    // offset 1000 needs 2200 and returns at once, while offset 4000 needs 5200 and pays for the
    // full layout.
    if (offset + 2 * std::max<qreal>(height(), 1) < estimate)
        return estimate;
    return maxScrollExtent();
}

void BoardScriptList::layOutAll() {
    syncWidth();
    for (int i = layouts_.nextUnlaidOut(0); i >= 0; i = layouts_.nextUnlaidOut(i))
        layOutSegment(i);
}

bool BoardScriptList::setOffset(qreal offset) {
    // The limit may itself be an estimate, which is why callers pass offset_ in again after
    // heights change.
    offset = std::clamp<qreal>(offset, 0, rawMaxScrollExtent());
    // False tells the callers that nothing moved, so they report no end of scrolling.
    if (offset == offset_)
        return false;
    offset_ = offset;
    updateIfMoved();
    Q_EMIT offsetChanged(offset_);
    if (controller_)
        controller_->notifyOffsetChanged(offset_);
    return true;
}

// A segment above the viewport got its real height: move the offset with it, so what the
// reader sees stays where it is.
void BoardScriptList::shiftOffset(qreal delta) {
    // Both ends move, so the animation keeps its speed and its destination in the text: 100 to 500
    // with a delta of 20 becomes 120 to 520.
    if (animation_.active) {
        animation_.from += delta;
        animation_.to += delta;
    }
    setOffset(offset_ + delta);
}

void BoardScriptList::layOutSegment(int index) {
    syncWidth();
    if (layouts_.isLaidOut(index))
        return;
    // Taken before the layout, from the estimated height, to decide whether the segment lay wholly
    // above the view. At offset 1000, one that ended at 900 and grows by 40 moves the offset to
    // 1040; one reaching into the view moves nothing.
    const qreal oldBottom = topSpacer_ + layouts_.top(index) + layouts_.height(index);
    const qreal delta = layouts_.layOut(index);
    if (delta != 0 && offset_ > 0 && oldBottom <= offset_)
        shiftOffset(delta);
}

// A hidden widget gets no resize events, so every entry point checks the width itself.
void BoardScriptList::syncWidth() {
    layouts_.setWidth(width() - 2 * kHorizontalMargin);
}

void BoardScriptList::layOutViewport() {
    syncWidth();
    if (layouts_.count() == 0)
        return;
    // Inside the top spacer the difference is negative and counts as the first segment.
    int i = layouts_.segmentAt(std::max<qreal>(offset_ - topSpacer_, 0));
    // Tops and offset are read again on each pass, because laying out a segment can change both.
    for (; i < layouts_.count() && topSpacer_ + layouts_.top(i) < offset_ + height(); ++i)
        layOutSegment(i);
}

void BoardScriptList::scheduleLayoutAhead() {
    // At most one step is queued at a time, however many callers ask.
    if (layoutAheadPosted_ || layouts_.allLaidOut())
        return;
    layoutAheadPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the step runs, since the step queues its own successor.
            layoutAheadPosted_ = false;
            layOutAheadStep();
        },
        Qt::QueuedConnection);
}

void BoardScriptList::layOutAheadStep() {
    QElapsedTimer slice;
    slice.start();
    int next = layouts_.segmentAt(std::max<qreal>(offset_ - topSpacer_, 0));
    // The time is checked between segments, so a single long one can overrun the slice. The search
    // starts at the view, where the text is needed first.
    while ((next = layouts_.nextUnlaidOut(next)) >= 0 && slice.nsecsElapsed() < kLayoutSliceNs)
        layOutSegment(next);
    setOffset(offset_);
    // Heights found below the view only change the scroll bar.
    updateIfMoved();
    // Going back through the event loop lets input and painting in between slices; this ends once
    // everything is laid out.
    scheduleLayoutAhead();
}

void BoardScriptList::jumpTo(qreal offset) {
    stopAnimation();
    if (setOffset(offset))
        reportScrollEnd();
}

Future<Unit> BoardScriptList::animateTo(qreal offset, int durationMs) {
    stopAnimation();
    // A target near the end is clamped to the real extent, so the animation does not aim past the
    // text.
    const qreal target = std::clamp<qreal>(offset, 0, maxScrollExtentNear(offset));
    // Nothing to animate: the returned future is already complete, and the end is reported only if
    // the jump moved something.
    if (durationMs <= 0 || std::abs(target - offset_) < 1e-6) {
        jumpTo(target);
        return Future<Unit>::ready(Unit{});
    }
    // Times are in microseconds, so 300 ms becomes 300000. The fresh future belongs to this
    // animation alone.
    animation_ = Animation{
        true,          offset_, target, Clock::instance().monotonicUs(), qint64(durationMs) * 1000,
        Future<Unit>()};
    requestFrame();
    return animation_.done;
}

Future<Unit> BoardScriptList::animateToItem(int item, qreal pointY, int durationMs) {
    // With everything laid out first, the item's top is exact and no later height can shift it
    // during the animation.
    layOutAll();
    return animateTo(itemTop(item) + pointY, durationMs);
}

std::optional<QRectF> BoardScriptList::segmentBox(int segment) {
    if (segment < 0 || segment >= layouts_.count())
        return std::nullopt;
    layOutSegment(segment);
    const qreal top = itemTop(segment + 1) - offset_;
    const QRectF local(kHorizontalMargin, top, std::max<qreal>(width() - 2 * kHorizontalMargin, 0),
                       layouts_.height(segment));
    // The box is in window coordinates and is not clipped: a segment scrolled out of view gives
    // one outside the widget.
    const QPointF origin = mapTo(window(), QPointF(0, 0));
    return local.translated(origin);
}

void BoardScriptList::requestFrame() {
    // Remembered even if there is no frame clock yet; showEvent() then repeats the request.
    framePending_ = true;
    watchWindow();
    if (frameClock_)
        frameClock_->requestFrame();
}

void BoardScriptList::deliverFrame() {
    deliverFrame(Clock::instance().monotonicUs());
}

void BoardScriptList::deliverFrame(qint64 now) {
    // Frames that this list did not ask for are ignored.
    if (!framePending_)
        return;
    // Cleared first, because the animation step and the listeners may request the next frame from
    // in here.
    framePending_ = false;
    // The animation moves before the listeners are told, so they see this frame's offset.
    if (animation_.active)
        stepAnimation(now);
    Q_EMIT frameTick(now);
    if (controller_)
        controller_->notifyFrame(now);
}

void BoardScriptList::stepAnimation(qint64 nowUs) {
    const qint64 elapsed = nowUs - animation_.startUs;
    if (elapsed < animation_.durationUs) {
        const qreal fraction = qreal(elapsed) / qreal(animation_.durationUs);
        // Linear in time: from 0 to 400 over 200 ms, a frame at 50 ms sets 100. A frame stamped
        // before the start counts as fraction 0.
        setOffset(animation_.from +
                  (animation_.to - animation_.from) * std::max<qreal>(fraction, 0));
        requestFrame();
        return;
    }
    // Copied because a listener to the end report may start another animation, which replaces
    // animation_ and its future.
    const Future<Unit> done = animation_.done;
    animation_.active = false;
    // The last frame seldom falls exactly on the duration, so the target is set outright.
    setOffset(animation_.to);
    reportScrollEnd();
    done.complete(Unit{});
}

// A replaced or interrupted animation ends without a report of its own: whatever replaces
// it reports its end.
void BoardScriptList::stopAnimation() {
    if (!animation_.active)
        return;
    animation_.active = false;
    // Waiters get the same completion as for an animation that arrived.
    animation_.done.complete(Unit{});
}

void BoardScriptList::reportScrollEnd() {
    Q_EMIT scrollEnded();
    if (controller_)
        controller_->notifyScrollEnded();
}

void BoardScriptList::watchWindow() {
    // The handle is null until the native window exists and changes when the list moves to another
    // window, hence the check at each request.
    QWindow *handle = window()->windowHandle();
    if (handle == watchedWindow_)
        return;
    // Otherwise the old window's clock would go on delivering frames here.
    if (frameClock_)
        disconnect(frameClock_, nullptr, this, nullptr);
    watchedWindow_ = handle;
    frameClock_ = FrameClock::of(handle);
    if (frameClock_)
        connect(frameClock_, &FrameClock::frame, this,
                qOverload<qint64>(&BoardScriptList::deliverFrame));
}

void BoardScriptList::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    watchWindow();
    if (framePending_ && frameClock_)
        frameClock_->requestFrame();
}

void BoardScriptList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layOutViewport();
    setOffset(offset_);
    // A widget shown for the first time is told of its size without an old one.
    if (!event->oldSize().isValid() || event->oldSize().width() == width()) {
        scheduleLayoutAhead();
        return;
    }
    // A resize drag changes the width at every step: laying out the whole script for each
    // would be thrown away at the next one.
    const int generation = ++widthGeneration_;
    // Each width change raises the counter, so of all the timers started during a drag only the
    // last still matches and resumes the layout.
    Clock::singleShot(kWidthSettleMs, this, [this, generation] {
        if (generation != widthGeneration_)
            return;
        sprites_.clear(); // the drag that needed them is over
        scheduleLayoutAhead();
    });
}

qreal BoardScriptList::drawnOffset() const {
    const qreal ratio = devicePixelRatioF();
    // Snaps to whole device pixels: at ratio 1.5 an offset of 10.4 is 15.6 pixels, drawn at 16,
    // that is 10.67.
    return std::round(offset_ * ratio) / ratio;
}

QRect BoardScriptList::thumbOnDevice() const {
    const qreal ratio = devicePixelRatioF();
    const QRectF thumb = scrollBarThumb();
    // Serves only to compare one paint with the next, so what matters is that the corners round
    // the same way each time.
    return QRect(
        QPoint(int(std::lround(thumb.left() * ratio)), int(std::lround(thumb.top() * ratio))),
        QPoint(int(std::lround(thumb.right() * ratio)), int(std::lround(thumb.bottom() * ratio))));
}

// A slow scroll moves less than a device pixel in most frames, and the layout ahead mostly
// finds heights below the view: neither draws anything new.
void BoardScriptList::updateIfMoved() {
    if (drawnOffset() != paintedOffset_ || thumbOnDevice() != paintedThumb_)
        update();
}

void BoardScriptList::paintEvent(QPaintEvent *) {
    // Must come before any position is read, because laying out can move offset_ and the segments
    // below.
    layOutViewport();
    QPainter painter(this);
    const bool opaque = background_.isValid();
    // The background is part of the look handed to the images, so they are copied over the old
    // pixels instead of blended.
    if (opaque)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal offset = drawnOffset();
    // updateIfMoved() compares against these two values to decide whether a repaint would show
    // anything new.
    paintedOffset_ = offset;
    paintedThumb_ = thumbOnDevice();
    const int count = layouts_.count();
    const int first = count ? layouts_.segmentAt(std::max<qreal>(offset - topSpacer_, 0)) : 0;
    const qreal dpr = devicePixelRatioF();
    const qreal bandHeight = BoardSegmentImages::bandHeight(dpr);
    BoardSegmentLook look{width(),    0,          dpr,       kHorizontalMargin,
                          0,          textColor_, QColor::fromRgba(kReadColor),
                          mirrored_,  background_};
    // While the width changes from paint to paint (a resize drag), an image would be drawn for
    // one frame only: the text is set straight into the window until the width holds. Mirrored
    // text keeps its images, which flip the glyphs exactly as they are drawn upright.
    const bool widthChanging = width() != paintedWidth_;
    paintedWidth_ = width();
    if (widthChanging)
        images_.clear();
    // Bands within one band of the screen keep their images.
    QSet<qint64> near;
    // Where the rows drawn so far end: with a background, rows no image covers are filled.
    qreal drawnBottom = 0;
    // Starts one segment above the view, so that bands just out of sight stay cached for scrolling
    // back.
    for (int i = std::max(first - 1, 0); i < count; ++i) {
        // Rounded to a device pixel, so that the images are copied without being resampled.
        const qreal top = std::round((topSpacer_ + layouts_.top(i) - offset) * dpr) / dpr;
        if (top >= height() + bandHeight)
            break;
        look.height = layouts_.height(i);
        // The part of this segment already read: with index 120, a segment of 50 characters
        // starting at 100 gets 20, one starting at 150 gets 0 and one starting at 0 gets all 50.
        look.read =
            std::clamp(readIndex_ - layouts_.textStart(i), 0, int(layouts_.segment(i).text.size()));
        if (widthChanging && !mirrored_) {
            if (i < first || top >= height())
                continue;
            if (opaque)
                fillBackground(painter, std::min(drawnBottom, top), top + look.height);
            paintDirectly(painter, i, top, look.read);
            drawnBottom = top + look.height;
            continue;
        }
        // Skips bands more than one band above the screen: with bands of 256 and a top of -1000 it
        // starts at band 2.
        const int firstBand = std::max(0, int(std::floor((-bandHeight - top) / bandHeight)));
        for (int band = firstBand; band * bandHeight < look.height; ++band) {
            const qreal bandTop = top + band * bandHeight;
            if (bandTop >= height() + bandHeight)
                break;
            near.insert(BoardSegmentImages::key(i, band));
            // Bands just off the screen keep an image they already have, but none is made for
            // them.
            if (bandTop >= height() || bandTop + bandHeight <= 0)
                continue;
            if (opaque)
                fillBackground(painter, drawnBottom, bandTop);
            const QImage &image = images_.image(i, band, layouts_.layout(i), look);
            painter.drawImage(QPointF(0, bandTop), image);
            drawnBottom = bandTop + image.height() / dpr;
        }
    }
    if (opaque) {
        // Qt does not clear an opaque widget, so the rows below the last text must be filled here.
        fillBackground(painter, drawnBottom, height());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintUnderlay(painter);
    }
    // Drops the images far from the view, which keeps the cache from growing with the script.
    images_.keepOnly(near);
    // The look already carries the mirroring for the text; this flip puts the scroll bar on the
    // left.
    if (mirrored_) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    paintScrollBar(painter);
}

void BoardScriptList::fillBackground(QPainter &painter, qreal top, qreal bottom) const {
    if (bottom > top)
        painter.fillRect(QRectF(0, top, width(), bottom - top), background_);
}

// The guide line's strip is drawn again from the bottom up: background, line, then the text
// that crosses it, set as its images set it.
void BoardScriptList::paintUnderlay(QPainter &painter) {
    // The line's position can be mapped only within the same window, and a hidden line must leave
    // the text as it is.
    if (!underlay_ || underlay_->window() != window() || !underlay_->isVisibleTo(window()))
        return;
    const QPoint shift = underlay_->mapTo(window(), QPoint()) - mapTo(window(), QPoint());
    const QRect strip = underlay_->lineRect().translated(shift).toAlignedRect() & rect();
    if (strip.isEmpty())
        return;
    painter.save();
    painter.setClipRect(strip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(strip, background_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The shift into the guide line's coordinates is undone before the text, which is placed in
    // this widget's own.
    painter.save();
    painter.translate(shift);
    underlay_->paintLine(painter);
    painter.restore();
    const qreal offset = drawnOffset();
    const qreal dpr = devicePixelRatioF();
    // The look has no background colour here, so that the line stays visible between the glyphs.
    BoardSegmentLook look{width(),   qreal(strip.height()), dpr,     kHorizontalMargin,
                          0,         textColor_,            QColor::fromRgba(kReadColor),
                          mirrored_, QColor()};
    const int count = layouts_.count();
    for (int i = count ? layouts_.segmentAt(std::max<qreal>(offset - topSpacer_ + strip.top(), 0))
                       : 0;
         i < count; ++i) {
        const qreal top = std::round((topSpacer_ + layouts_.top(i) - offset) * dpr) / dpr;
        if (top >= strip.top() + strip.height())
            break;
        look.read =
            std::clamp(readIndex_ - layouts_.textStart(i), 0, int(layouts_.segment(i).text.size()));
        // The last argument is the strip's first row within the segment: a strip at 300 over a
        // segment at 250 starts at row 50. It is negative when the segment begins inside the
        // strip.
        painter.drawImage(QPointF(0, strip.top()),
                          BoardSegmentImages::drawRows(layouts_.layout(i), look, strip.top() - top));
    }
    painter.restore();
}

// A segment too tall to keep as an image (huge font in a narrow column) is set every frame.
void BoardScriptList::paintDirectly(QPainter &painter, int index, qreal top, int read) {
    painter.save();
    // The caller may be copying pixels in Source mode; glyph edges have to blend with the
    // background just filled.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (mirrored_) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    drawBoardSegmentText(painter, &sprites_,
                         {layouts_.layout(index), QPointF(kHorizontalMargin, top), read,
                          textColor_, QColor::fromRgba(kReadColor),
                          QRectF(0, 0, width(), height())});
    painter.restore();
}

void BoardScriptList::setScrollBarLook(qreal thickness, const QColor &color) {
    scrollBarThickness_ = thickness;
    scrollBarColor_ = color;
    update();
}

QRectF BoardScriptList::scrollBarThumb() const {
    const qreal view = height();
    const qreal content = contentHeight();
    const qreal maxOffset = rawMaxScrollExtent();
    if (view <= 0)
        return {};
    // A 600 px view of 2400 px of text gets a thumb of 150; at offset 900 of 1800 its top is at
    // 225. Text that fits gets a thumb as long as the view.
    const qreal length =
        maxOffset <= 0 ? view : std::clamp(view * view / content, kMinThumbLength, view);
    const qreal top = maxOffset <= 0 ? 0 : (view - length) * offset_ / maxOffset;
    return QRectF(width() - scrollBarThickness_, top, scrollBarThickness_, length);
}

void BoardScriptList::paintScrollBar(QPainter &painter) const {
    painter.fillRect(scrollBarThumb(), scrollBarColor_);
}

qreal BoardScriptList::wheelStepPx() const {
    return QApplication::wheelScrollLines() * QFontMetricsF(font()).lineSpacing();
}

void BoardScriptList::wheelEvent(QWheelEvent *event) {
    stopAnimation();
    // Touchpads report pixels, which are used as they are. A wheel notch is 120 units: three lines
    // of 20 px make 60 px. Turning up is positive and so lowers the offset.
    const qreal delta = !event->pixelDelta().isNull()
                            ? event->pixelDelta().y()
                            : event->angleDelta().y() / 120.0 * wheelStepPx();
    if (setOffset(offset_ - delta))
        reportScrollEnd();
    // Accepted even at either end, so that the parent does not scroll instead.
    event->accept();
}

void BoardScriptList::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    stopAnimation();
    const QPointF position = event->position();
    pressY_ = position.y();
    // A drag is measured from the press, not from the last move, so rounding and clamping do not
    // add up.
    pressOffset_ = offset_;
    dragged_ = false;
    if (logicalX(position.x()) < width() - kScrollBarGrabWidth) {
        dragMode_ = DragMode::Content;
        return;
    }
    dragMode_ = DragMode::ScrollBar;
    const QRectF thumb = scrollBarThumb();
    if (position.y() >= thumb.top() && position.y() <= thumb.bottom()) {
        // Remembers where in the thumb the press fell, so that the thumb does not jump under the
        // pointer.
        thumbGrab_ = position.y() - thumb.top();
        return;
    }
    // A press on the track brings the thumb's middle there and keeps dragging from it.
    thumbGrab_ = thumb.height() / 2;
    // Takes the normal move path, which also marks the press as a drag, so its release is not a
    // tap.
    mouseMoveEvent(event);
}

void BoardScriptList::mouseMoveEvent(QMouseEvent *event) {
    const qreal y = event->position().y();
    if (dragMode_ == DragMode::Content) {
        // Small movements still count as a tap. Once the distance has been passed it is not tested
        // again, so the drag can return to its start.
        if (!dragged_ && std::abs(y - pressY_) < QApplication::startDragDistance())
            return;
        dragged_ = true;
        // Pulling the text down by 30 px from offset 200 gives 170.
        setOffset(pressOffset_ - (y - pressY_));
    } else if (dragMode_ == DragMode::ScrollBar) {
        dragged_ = true;
        const QRectF thumb = scrollBarThumb();
        // The thumb's top can move only this far: 450 px for a thumb of 150 in a view of 600, so a
        // top at 225 is half the extent.
        const qreal travel = height() - thumb.height();
        if (travel > 0)
            setOffset((y - thumbGrab_) / travel * maxScrollExtent());
    }
}

void BoardScriptList::mouseReleaseEvent(QMouseEvent *event) {
    // A release without a press that began here is ignored.
    if (event->button() != Qt::LeftButton || dragMode_ == DragMode::None)
        return;
    dragMode_ = DragMode::None;
    // A press ends either as a scroll or as a tap, never as both.
    if (dragged_)
        reportScrollEnd();
    else
        Q_EMIT tapped();
}
