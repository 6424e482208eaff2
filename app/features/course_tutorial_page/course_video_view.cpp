#include "features/course_tutorial_page/course_video_view.h"

#include "services/media/mpv_video_output.h"

#include <QPainter>

CourseVideoView::CourseVideoView(MpvVideoOutput *output, QWidget *parent)
    : QWidget(parent)
    , output_(output) {
    setObjectName(QStringLiteral("courseVideoView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (output_)
        connect(output_, &MpvVideoOutput::frameReady, this, qOverload<>(&QWidget::update));
}

void CourseVideoView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (output_)
        output_->setTargetSize(size() * devicePixelRatio());
}

void CourseVideoView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = output_ ? output_->frame() : QImage();
    if (frame.isNull())
        return;
    // The frame is drawn at the view's size already (black bars included); while a resize
    // is on its way it is scaled to fit.
    QSizeF shown = QSizeF(frame.size()) / devicePixelRatio();
    shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0),
                        shown);
    painter.drawImage(target, frame);
    if (!shownPicture_) {
        shownPicture_ = true;
        Q_EMIT firstPicture();
    }
}
