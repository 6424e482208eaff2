/*
 * Sizes a rounded card from its parent widget and paints its background. event() follows changes
 * of parent and moves the event filter along; the filter then calls fitTo() whenever that parent
 * is resized. fitTo() fixes the size and cuts the corners in one go, so the mask matches the size.
 */
#include "widgets/dialog_sheet.h"

#include "core/utils/overlay_dialog.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

DialogSheet::DialogSheet(QWidget *content, Look look, QWidget *parent)
    : QFrame(parent)
    , content_(content)
    , look_(look) {
    setObjectName(QStringLiteral("dialogSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

OverlayDialog *DialogSheet::dialog(QWidget *context, QWidget *content, Look look) {
    auto *overlay = new OverlayDialog(context);
    overlay->setCard(new DialogSheet(content, look));
    return overlay;
}

void DialogSheet::fitTo(const QSize &area) {
    // An area 600 wide gives 520 after the insets, and one 1000 wide gives the default maximum of
    // 720.
    const int width = std::max(0, std::min(look_.maxWidth, area.width() - 2 * horizontalInset));
    // The smaller limit wins: with a share of 0.92, a height of 1000 allows 920, while 500 allows
    // 452 because of the insets.
    const int allowed = std::max(
        0, std::min(int(area.height() * look_.maxHeightShare), area.height() - 2 * verticalInset));
    int height = allowed;
    if (!look_.fillHeight) {
        // Wrapped text grows taller as the sheet narrows, so the height is asked for at the width
        // just chosen.
        const int wanted = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                         : layout()->totalSizeHint().height();
        height = std::min(allowed, wanted);
    }
    setFixedSize(width, height);
    // Content with a background of its own (the black panels) keeps the rounded corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width, height), look_.radius, look_.radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool DialogSheet::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) {
        // The former parent must stop reporting its resizes before the new one is watched.
        if (watched_)
            watched_->removeEventFilter(this);
        watched_ = parentWidget();
        if (watched_) {
            watched_->installEventFilter(this);
            fitTo(watched_->size());
        }
    } else if (event->type() == QEvent::Show && parentWidget()) {
        // The content's wanted height may have changed while the sheet was hidden.
        fitTo(parentWidget()->size());
    }
    return QFrame::event(event);
}

bool DialogSheet::eventFilter(QObject *watched, QEvent *event) {
    if (watched == watched_ && event->type() == QEvent::Resize)
        fitTo(watched_->size());
    // The resize is only observed; the base call lets it go on to the parent.
    return QFrame::eventFilter(watched, event);
}

void DialogSheet::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), look_.radius, look_.radius);
    painter.fillPath(path, look_.background);
}
