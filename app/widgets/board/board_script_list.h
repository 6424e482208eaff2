#pragma once

#include "widgets/board/board_scroll_controller.h"
#include "widgets/board/board_segment_images.h"
#include "widgets/board/board_segment_layouts.h"
#include "widgets/board/glyph_sprites.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class FrameClock;
class WidgetXuXianRender;
class QWindow;

// The painted script list of a board: segments between a top and a bottom spacer, scrolled by
// a fractional offset. Items are 0 = top spacer, 1 .. n = segments, n + 1 = bottom spacer.
// Segments are laid out once per width and style, the visible ones at once and the rest a few
// at a time while the event loop is idle, so boxes and scroll targets use real heights.
// Frames come from the window's FrameClock (one per refresh of its screen) with time stamps
// from the injectable clock; deliverFrame() is that entry point, which tests call directly.
class BoardScriptList : public QWidget, public BoardScrollClient {
    Q_OBJECT
public:
    static constexpr qreal kHorizontalMargin = 15;
    static constexpr qreal kScrollBarThickness = 3;
    static constexpr QRgb kScrollBarColor = 0xFF249393;
    static constexpr QRgb kReadColor = 0xFF8C8C8C;

    explicit BoardScriptList(QWidget *parent = nullptr);
    ~BoardScriptList() override;

    void setSegments(QList<BoardListSegment> segments);
    void setTextStyle(const BoardListTextStyle &style);
    // The colour of text that carries no colour of its own.
    void setTextColor(const QColor &color);
    // Text before this position (counted over the joined segment texts) is drawn greyed.
    void setReadIndex(int index);
    void setSpacers(qreal top, qreal bottom);
    // Mirrors the whole list left to right, scroll bar included.
    void setMirrored(bool mirrored);
    void setScrollController(BoardScrollController *controller);
    // The scroll bar's thumb: its thickness and colour (the board's teal 3 px by default).
    void setScrollBarLook(qreal thickness, const QColor &color);
    // The uniform colour the list stands on, drawn by the list itself: each pixel of a frame
    // is then written once, from images that hold the text already set on the background,
    // instead of the background being filled and the text blended onto it. Invalid (the
    // default): the list draws only its text over what lies beneath.
    void setBackground(const QColor &color);
    // The guide line beneath the list; on a list with a background, which hides what lies
    // beneath, the list draws the line itself under its text.
    void setUnderlay(WidgetXuXianRender *guideLine);

    int segmentCount() const { return layouts_.count(); }
    const BoardListTextStyle &textStyle() const { return layouts_.style(); }
    qint64 segmentLayOutCount() const { return layouts_.layOutCount(); }
    int readIndex() const { return readIndex_; }
    bool isMirrored() const { return mirrored_; }
    bool isAnimating() const { return animation_.active; }
    // Top of an item in content coordinates (offset 0 = top of the top spacer), with every
    // segment before it laid out.
    qreal itemTop(int item);
    qreal contentHeight() const;
    // The scroll bar's thumb in widget coordinates, before mirroring.
    QRectF scrollBarThumb() const;

    // BoardScrollClient
    qreal scrollOffset() const override { return offset_; }
    qreal maxScrollExtent() override;
    // Exact within two screens of the (estimated) end; the estimate further up, where no real
    // height can bring the end down to the offset.
    qreal maxScrollExtentNear(qreal offset) override;
    void jumpTo(qreal offset) override;
    Future<Unit> animateTo(qreal offset, int durationMs) override;
    Future<Unit> animateToItem(int item, qreal pointY, int durationMs) override;
    std::optional<QRectF> segmentBox(int segment) override;
    void requestFrame() override;

    // One displayed frame: advances the running animation and emits frameTick, when a frame
    // was asked for. The window's frame clock calls it; tests call it after moving a
    // ManualClock.
    void deliverFrame();
    void deliverFrame(qint64 timestampUs);
    // Lays out every segment now.
    void layOutAll();

Q_SIGNALS:
    void offsetChanged(qreal offset);
    void scrollEnded();
    void frameTick(qint64 timestampUs);
    // A press and release without a drag.
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Animation {
        bool active = false;
        qreal from = 0;
        qreal to = 0;
        qint64 startUs = 0;
        qint64 durationUs = 0;
        Future<Unit> done;
    };
    enum class DragMode { None, Content, ScrollBar };

    qreal rawMaxScrollExtent() const;
    bool setOffset(qreal offset);
    void shiftOffset(qreal delta);
    void syncWidth();
    void layOutSegment(int index);
    void layOutViewport();
    void scheduleLayoutAhead();
    void layOutAheadStep();
    void stepAnimation(qint64 nowUs);
    void stopAnimation();
    void reportScrollEnd();
    void watchWindow();
    // The offset as drawn: on whole device pixels, where images land anyway.
    qreal drawnOffset() const;
    QRect thumbOnDevice() const;
    // Asks for a paint when the text or the scroll bar would land on other device pixels.
    void updateIfMoved();
    qreal logicalX(qreal x) const { return mirrored_ ? width() - x : x; }
    qreal wheelStepPx() const;
    void paintScrollBar(QPainter &painter) const;
    void paintDirectly(QPainter &painter, int index, qreal top, int read);
    void fillBackground(QPainter &painter, qreal top, qreal bottom) const;
    void paintUnderlay(QPainter &painter);

    BoardSegmentLayouts layouts_;
    GlyphSprites sprites_;
    BoardSegmentImages images_;
    QColor textColor_ = Qt::white;
    qreal scrollBarThickness_ = kScrollBarThickness;
    QColor scrollBarColor_ = QColor::fromRgba(kScrollBarColor);
    QColor background_;
    QPointer<WidgetXuXianRender> underlay_;
    int readIndex_ = 0;
    qreal topSpacer_ = 0;
    qreal bottomSpacer_ = 0;
    qreal offset_ = 0;
    bool mirrored_ = false;
    Animation animation_;
    bool framePending_ = false;
    bool layoutAheadPosted_ = false;
    int widthGeneration_ = 0;
    int paintedWidth_ = -1;
    // What the last paint showed; a move that changes neither is not drawn again.
    qreal paintedOffset_ = -1;
    QRect paintedThumb_;
    QPointer<QWindow> watchedWindow_;
    QPointer<FrameClock> frameClock_;
    QPointer<BoardScrollController> controller_;

    DragMode dragMode_ = DragMode::None;
    qreal pressY_ = 0;
    qreal pressOffset_ = 0;
    qreal thumbGrab_ = 0;
    bool dragged_ = false;
};
