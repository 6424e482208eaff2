/*
 * Keeps a root widget stretched over the view and turns a drawn frame, painted on screen or
 * rendered into an off-screen image, into one call of the stored callback.
 */
#include "embedding/engine_view.h"

#include <QImage>
#include <QPainter>

EngineView::EngineView(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setRoot(QWidget *root) {
    root_ = root;
    if (root_)
        root_->setGeometry(rect());
}

void EngineView::setNextFrameCallback(std::function<void()> callback) {
    nextFrame_ = std::move(callback);
}

void EngineView::renderFrame() {
    // Each side is raised to at least 1, because a null image cannot be painted on: 0 x 600
    // becomes 1 x 600.
    QImage frame(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    render(&frame);
    frameDrawn();
}

void EngineView::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    // Report after the whole frame, children included, has been drawn.
    QMetaObject::invokeMethod(this, &EngineView::frameDrawn, Qt::QueuedConnection);
}

void EngineView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (root_)
        root_->setGeometry(rect());
}

void EngineView::frameDrawn() {
    if (!nextFrame_)
        return;
    // Once only: the callback may set the next one.
    auto callback = std::move(nextFrame_);
    nextFrame_ = nullptr;
    callback();
}
