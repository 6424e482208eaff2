#pragma once

#include <QPointer>
#include <QTextEdit>

#include <optional>

class ClockTimer;
class RichTextController;

// The editing area of the script editor: shows the controller's document and keeps its cursor
// in step with the controller's. Pastes and drops go through the controller (the paste hook
// first, never an image); a drag that selects scrolls the area when the pointer nears its top
// or bottom edge, and meanwhile the caret is not scrolled into view.
//
// A long paste is shown at once where it began; the text up to the caret is then laid out step
// by step between frames, and the view goes to the caret once it is reached, unless the caret
// was moved or the area scrolled by hand meanwhile.
class RichTextArea : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int edgeZonePx = 56;
    static constexpr int scrollBarStripPx = 16;
    static constexpr int dragStartPx = 4;
    static constexpr int autoScrollTickMs = 16;
    static constexpr int longPasteUnits = 64 * 1024;
    // About 15 ms of layout per step.
    static constexpr int caretFollowStepUnits = 32 * 1024;

    explicit RichTextArea(RichTextController *controller, QWidget *parent = nullptr);

    void setController(RichTextController *controller);
    RichTextController *controller() const { return controller_; }

    // Pixels per tick for a pointer at height y inside an area of height h: 0 outside the edge
    // zones, otherwise 8 px at the inner edge of a zone up to 38 px far beyond it; negative
    // means upwards.
    static double autoScrollDelta(double y, double height);
    bool isDragSelecting() const { return dragging_; }
    bool isAutoScrolling() const;
    // The exact scroll offset (the scroll bar holds whole pixels only).
    double scrollOffset() const;
    // True while a long paste is being laid out towards the caret.
    bool isFollowingCaret() const;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool inScrollBarStrip(const QPoint &viewportPosition) const;
    // In the strip while the scroll bar shows: the press is the bar's, not the text's.
    bool onShownScrollBar(const QPoint &viewportPosition) const;
    void adoptControllerCursor();
    void handOverCursor();
    void endDrag();
    void syncAutoScroll();
    void tickAutoScroll();
    void extendSelection();
    bool pressesSelection(const QPoint &position) const;
    void followCaretStepByStep();
    void stepCaretFollow();

    QPointer<RichTextController> controller_;
    QList<QMetaObject::Connection> connections_;
    bool adopting_ = false;

    std::optional<QPoint> downPosition_;
    std::optional<QPoint> lastPosition_;
    std::optional<int> anchor_;
    bool dragging_ = false;
    bool ownsDrag_ = false;
    // A press in the scroll bar's strip: the text takes none of it until the button goes up.
    bool stripPressed_ = false;
    double exactOffset_ = 0;
    ClockTimer *autoScrollTimer_;
    ClockTimer *caretFollowTimer_;
    int laidOutTo_ = 0;
};
