/*
 * Builds a board's view model and its text view in a small window, with time kept on a manual
 * clock. show() loads and lays out a text, frame() moves time and then delivers one list frame,
 * and advance() moves time while running queued work. placeY() and guideY() give the two heights a
 * test compares to see whether the read position rests on the guide line.
 */
#include "board_rig.h"

#include <QFont>

BoardRig::BoardRig(BoardRigOptions options)
    : sharedClock_(options.sharedClock) {
    if (!sharedClock_)
        ownClock_ = std::make_unique<ManualClockScope>();
    vm_ = std::make_unique<BoardViewModel>(&settings_, options.mode, options.remote, options.set,
                                           options.user, options.id, options.flags);
    window_.resize(options.size);
    render_ = new WidgetAiWordRender(*vm_, &window_);
    render_->setGeometry(0, 0, options.size.width(), options.size.height());
    BoardTextLook look;
    look.fontSize = 20;
    look.lineHeight = 1.5;
    render_->setConfig(look);
    render_->setHeight(options.size.height());
    vm_->boardKey().attach([this]() -> std::optional<QRectF> {
        return QRectF(render_->mapTo(&window_, QPoint(0, 0)), render_->size());
    });
    QObject::connect(vm_.get(), &BoardViewModel::changed, render_, [this] { render_->refresh(); });
    window_.show();
}

BoardRig::~BoardRig() {
    // The worker and the microphone must be gone before this test's clock is.
    const Future<Unit> closed = vm_->closeModelView();
    // Closing finishes asynchronously, so the clock is moved and events are run until the future
    // is done.
    advanceUntil(clock(), [&closed] { return closed.isFinished(); },
                 {.stepMs = 100, .realMs = 50, .timeoutMs = 10000});
    drainEvents();
}

void BoardRig::show(const QString &text) {
    vm_->_initAISplitText(text);
    render_->refresh();
    list().layOutAll();
    drainEvents();
}

void BoardRig::frame(int ms) {
    clock().advance(ms);
    list().deliverFrame();
}

void BoardRig::frames(int count, int ms) {
    for (int i = 0; i < count; ++i)
        frame(ms);
}

void BoardRig::settle(int maxFrames) {
    drainEvents();
    for (int i = 0; i < maxFrames && list().isAnimating(); ++i)
        frame();
    drainEvents();
}

void BoardRig::advance(int ms) {
    // Steps of at most 10 ms: advance(25) moves 10, 10 and 5, so work queued by one timer runs
    // before the clock goes on.
    for (int left = ms; left > 0; left -= 10) {
        clock().advance(std::min(left, 10));
        drainEvents();
    }
}

qreal BoardRig::placeY(int index) {
    const BoardScriptSegments script = BoardScriptSegments::prepare(vm_->content());
    const BoardScriptSegments::Place place = script.locate(index);
    const QRectF box = *vm_->scrollController().segmentBox(place.segment);
    const int length = int(script.segments()[place.segment].size());
    // Interpolated within the segment: offset 3 of 12 in a box 80 high lies 20 below its top. An
    // empty segment yields its top, which avoids dividing by zero.
    return box.top() + (length ? qreal(place.offset) / length * box.height() : 0);
}

qreal BoardRig::guideY() {
    return vm_->_effectiveDashedTop(vm_->boardKey().box()) + vm_->boardKey().box()->top();
}
