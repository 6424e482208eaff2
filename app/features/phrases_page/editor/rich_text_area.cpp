#include "features/phrases_page/editor/rich_text_area.h"

#include "core/utils/clock.h"
#include "features/phrases_page/editor/editor_text_format.h"
#include "features/phrases_page/editor/rich_text_controller.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// The toolkit's copy of a selection names a fixed list of formats and makes each only when it
// is asked for: data set on it beside them is never offered. This offers its formats as they
// are, plus the marker of a copy from this program's editor.
class EditorCopyData : public QMimeData {
public:
    explicit EditorCopyData(QMimeData *selection)
        : selection_(selection) {}

    QStringList formats() const override {
        return selection_->formats() << RichTextController::internalCopyFormat();
    }

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override {
        if (format == RichTextController::internalCopyFormat())
            return QByteArrayLiteral("1");
        return selection_->data(format);
    }

private:
    const std::unique_ptr<QMimeData> selection_;
};

} // namespace

RichTextArea::RichTextArea(RichTextController *controller, QWidget *parent)
    : QTextEdit(parent)
    , autoScrollTimer_(new ClockTimer(this))
    , caretFollowTimer_(new ClockTimer(this)) {
    setFrameShape(QFrame::NoFrame);
    setPlaceholderText(QStringLiteral("请输入台词"));
    setTabChangesFocus(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, QColor(0x0F, 0x0F, 0x0F));
    setPalette(colours);
    viewport()->setCursor(Qt::IBeamCursor);
    autoScrollTimer_->setInterval(autoScrollTickMs);
    connect(autoScrollTimer_, &ClockTimer::timeout, this, &RichTextArea::tickAutoScroll);
    caretFollowTimer_->setInterval(0);
    connect(caretFollowTimer_, &ClockTimer::timeout, this, &RichTextArea::stepCaretFollow);
    // The user chose where to look: a long paste's view stays there.
    const auto stopFollowing = [this] { caretFollowTimer_->stop(); };
    connect(this, &QTextEdit::cursorPositionChanged, this, stopFollowing);
    connect(this, &QTextEdit::selectionChanged, this, stopFollowing);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, stopFollowing);
    connect(verticalScrollBar(), &QAbstractSlider::sliderPressed, this, stopFollowing);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextArea::handOverCursor);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextArea::handOverCursor);
    connect(this, &QTextEdit::currentCharFormatChanged, this, &RichTextArea::handOverCursor);
    // Comes last because it stops both timers and takes over the cursor, for which the timers must
    // exist.
    setController(controller);
}

// The old connections are cut first, so that the later end of a former controller cannot replace
// the new document with an empty one. endDrag() runs while controller_ is still the old one, which
// thereby gets its caret following back.
void RichTextArea::setController(RichTextController *controller) {
    for (const QMetaObject::Connection &connection : connections_)
        disconnect(connection);
    connections_.clear();
    endDrag();
    caretFollowTimer_->stop();
    controller_ = controller;
    if (!controller)
        return;
    // Changing the document gives the view a new cursor at the start; without the flag, that
    // cursor could be handed over and replace the controller's own.
    adopting_ = true;
    setDocument(controller->document());
    adopting_ = false;
    connections_.append(connect(controller, &RichTextController::cursorReplaced, this,
                                &RichTextArea::adoptControllerCursor));
    // The document goes with its controller: the area falls back to an empty one of its own.
    connections_.append(connect(controller, &QObject::destroyed, this, [this] {
        connections_.clear();
        // Cleared before endDrag(), which would otherwise call into a controller that is already
        // being destroyed.
        controller_ = nullptr;
        endDrag();
        caretFollowTimer_->stop();
        setDocument(new QTextDocument(this));
    }));
    adoptControllerCursor();
}

void RichTextArea::adoptControllerCursor() {
    if (!controller_)
        return;
    const QTextCursor cursor = controller_->textCursor();
    const QTextCursor own = textCursor();
    // An edit of the controller's usually leaves the area's own cursor where the controller
    // put its one; taking it again would lay out the document up to it.
    if (own.anchor() == cursor.anchor() && own.position() == cursor.position() &&
        own.charFormat() == cursor.charFormat())
        return;
    // Setting the cursor scrolls to it. The offset is put back when the controller does not follow
    // the caret, as during a drag, where the pointer alone decides the scrolling.
    const int offset = verticalScrollBar()->value();
    adopting_ = true;
    setTextCursor(cursor);
    adopting_ = false;
    if (!controller_->caretFollow())
        verticalScrollBar()->setValue(offset);
}

void RichTextArea::handOverCursor() {
    if (!adopting_ && controller_)
        controller_->syncFromView(textCursor());
}

// ---- pasting and copying ----

bool RichTextArea::canInsertFromMimeData(const QMimeData *source) const {
    return source && (source->hasHtml() || source->hasText());
}

void RichTextArea::insertFromMimeData(const QMimeData *source) {
    if (!controller_ || !source)
        return;
    // Compares the objects, not their contents: data dropped with the mouse comes in an object of
    // its own and does not count as the clipboard.
    const bool fromClipboard = source == QGuiApplication::clipboard()->mimeData();
    // The length is compared before and after, so replaced text counts against the paste: 5000
    // units over a selection of 4900 change the length by just 100.
    const int before = document()->characterCount();
    controller_->paste(source, fromClipboard);
    // Showing the end of a long paste at once would mean laying out all of it before the
    // first frame.
    if (std::abs(document()->characterCount() - before) < longPasteUnits)
        ensureCursorVisible();
    else
        followCaretStepByStep();
}

bool RichTextArea::isFollowingCaret() const {
    return caretFollowTimer_->isActive();
}

// Has to be called after the paste is done, since the cursor signals of the paste itself would
// stop the timer again.
void RichTextArea::followCaretStepByStep() {
    laidOutTo_ = 0;
    caretFollowTimer_->start();
}

// Lays out one more stretch per tick and returns to the event loop in between. With a step of 1000
// and the caret at 2500, the ticks reach 1000, 2000 and 2500, and the third one scrolls. The caret
// is read anew each time and caps the target, so the target stays inside the document.
void RichTextArea::stepCaretFollow() {
    QTextDocument *text = document();
    const int caret = textCursor().position();
    laidOutTo_ = std::min(laidOutTo_ + caretFollowStepUnits, caret);
    // The layout goes as far as the block asked for, no further.
    text->documentLayout()->blockBoundingRect(text->findBlock(laidOutTo_));
    if (laidOutTo_ < caret)
        return;
    caretFollowTimer_->stop();
    ensureCursorVisible();
}

QMimeData *RichTextArea::createMimeDataFromSelection() const {
    QMimeData *selection = QTextEdit::createMimeDataFromSelection();
    return selection ? new EditorCopyData(selection) : nullptr;
}

void RichTextArea::keyPressEvent(QKeyEvent *event) {
    // The text control would scroll to the caret at once after pasting, laying out all of a
    // long paste first.
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // On platforms with a separate mouse selection, Ctrl+Shift+Insert pastes from that; the
        // other paste keys use the clipboard.
        const bool selection = clipboard->supportsSelection() && event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
        if (const QMimeData *data =
                clipboard->mimeData(selection ? QClipboard::Selection : QClipboard::Clipboard))
            insertFromMimeData(data);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        // A new line after the end of a heading starts as an ordinary line.
        QTextCursor cursor = textCursor();
        if (!cursor.hasSelection() && cursor.atBlockEnd() &&
            cursor.blockFormat().headingLevel() > 0) {
            // Starts from the heading's own block format, so its other settings, such as
            // alignment, carry over to the new line.
            QTextBlockFormat format = cursor.blockFormat();
            format.setHeadingLevel(0);
            cursor.insertBlock(format);
            setTextCursor(cursor);
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

// ---- drag selection with auto-scroll ----

double RichTextArea::autoScrollDelta(double y, double height) {
    // Gives the pixels to scroll per tick, positive for down. The speed starts at 8 where the edge
    // zone begins, is 1 * 12 + 8 = 20 at the edge itself and stops growing at 2.5 * 12 + 8 = 38,
    // one and a half zones outside.
    if (y > height - edgeZonePx)
        return std::clamp((y - (height - edgeZonePx)) / edgeZonePx, 0.0, 2.5) * 12 + 8;
    if (y < edgeZonePx)
        return -(std::clamp((edgeZonePx - y) / edgeZonePx, 0.0, 2.5) * 12 + 8);
    return 0;
}

bool RichTextArea::isAutoScrolling() const {
    return autoScrollTimer_->isActive();
}

// The scroll bar holds whole pixels, so the fraction is kept apart. With 100.4 stored and the bar
// at 100 the result is 100.4; if something else has moved the bar to 250, the stored value is
// stale and 250 counts.
double RichTextArea::scrollOffset() const {
    const int value = verticalScrollBar()->value();
    return std::lround(exactOffset_) == value ? exactOffset_ : value;
}

bool RichTextArea::pressesSelection(const QPoint &position) const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return false;
    const int at = cursorForPosition(position).position();
    return at >= cursor.selectionStart() && at < cursor.selectionEnd();
}

bool RichTextArea::inScrollBarStrip(const QPoint &viewportPosition) const {
    return viewport()->mapTo(this, viewportPosition).x() >= width() - scrollBarStripPx;
}

bool RichTextArea::onShownScrollBar(const QPoint &viewportPosition) const {
    return verticalScrollBar()->isVisible() && inScrollBarStrip(viewportPosition);
}

void RichTextArea::mousePressEvent(QMouseEvent *event) {
    const QPoint position = event->position().toPoint();
    const bool primary = event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton;
    if (primary && onShownScrollBar(position)) {
        // The strip beside the bar is the bar's: a press there neither moves the caret nor
        // starts a selection, which the text edit would otherwise extend on every move.
        stripPressed_ = true;
        event->accept();
        return;
    }
    if (primary && !inScrollBarStrip(position) && controller_) {
        downPosition_ = position;
        lastPosition_ = position;
        anchor_.reset();
        dragging_ = false;
        // A press on the selection may start moving the text; that gesture stays the area's.
        ownsDrag_ = !pressesSelection(position);
        controller_->setCaretFollow(false);
    }
    QTextEdit::mousePressEvent(event);
}

void RichTextArea::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && onShownScrollBar(event->position().toPoint())) {
        stripPressed_ = true;
        event->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void RichTextArea::mouseMoveEvent(QMouseEvent *event) {
    if (stripPressed_) {
        stripPressed_ = event->buttons().testFlag(Qt::LeftButton);
        event->accept();
        return;
    }
    if (!downPosition_) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    if (event->buttons() != Qt::LeftButton) {
        endDrag();
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    lastPosition_ = position;
    if (!dragging_) {
        const QPointF moved = position - *downPosition_;
        if (std::hypot(moved.x(), moved.y()) < dragStartPx || !ownsDrag_) {
            QTextEdit::mouseMoveEvent(event);
            return;
        }
        dragging_ = true;
        exactOffset_ = verticalScrollBar()->value();
        anchor_ = cursorForPosition(*downPosition_).position();
    }
    extendSelection();
    syncAutoScroll();
}

void RichTextArea::mouseReleaseEvent(QMouseEvent *event) {
    if (std::exchange(stripPressed_, false)) {
        event->accept();
        return;
    }
    endDrag();
    QTextEdit::mouseReleaseEvent(event);
}

// Returns all drag state to rest and may be called when no drag is going on. An empty
// downPosition_ is what sends later mouse moves straight to QTextEdit.
void RichTextArea::endDrag() {
    downPosition_.reset();
    lastPosition_.reset();
    anchor_.reset();
    dragging_ = false;
    ownsDrag_ = false;
    autoScrollTimer_->stop();
    if (controller_)
        controller_->setCaretFollow(true);
}

void RichTextArea::syncAutoScroll() {
    const double speed =
        dragging_ && lastPosition_ ? autoScrollDelta(lastPosition_->y(), viewport()->height()) : 0;
    if (speed == 0)
        autoScrollTimer_->stop();
    else if (!autoScrollTimer_->isActive())
        autoScrollTimer_->start();
}

// Works from the last known pointer position, so scrolling goes on while the mouse is held still
// near an edge.
void RichTextArea::tickAutoScroll() {
    const double speed =
        dragging_ && lastPosition_ ? autoScrollDelta(lastPosition_->y(), viewport()->height()) : 0;
    if (speed == 0) {
        autoScrollTimer_->stop();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const double current = scrollOffset();
    const double next = std::clamp(current + speed, double(bar->minimum()), double(bar->maximum()));
    if (next != current) {
        exactOffset_ = next;
        bar->setValue(int(std::lround(next)));
    }
    // The text has moved under the pointer, which now points at another position, so the selection
    // is extended without a mouse move.
    extendSelection();
}

// The anchor stays fixed and the extent may lie before it, so the selection can run backwards. It
// does nothing before a drag has begun, when there is no anchor.
void RichTextArea::extendSelection() {
    if (!controller_ || !lastPosition_ || !anchor_)
        return;
    const int extent = cursorForPosition(*lastPosition_).position();
    controller_->setSelection(*anchor_, extent);
}
