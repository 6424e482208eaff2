/*
 * Builds the customer-service dialog around a picture that arrives later.
 * showCustomerServiceQrDialog reads the address from the settings and hands it to the card, which
 * starts the load in its constructor. The result moves the ShellQrPicture from loading to loaded
 * or failed, and its paintEvent and sizeHint follow that state. The load is tied to the picture
 * widget as its context.
 */
#include "features/shell/shell_customer_service_dialog.h"

#include "core/api/image_loader.h"
#include "core/utils/clock.h"
#include "core/utils/overlay_dialog.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_style.h"
#include "provider/provider_scope.h"
#include "provider/set_provider.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
const QColor kPlaceholderGrey(0xEE, 0xEF, 0xF1);
}

ShellQrPicture::ShellQrPicture(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shellQrPicture"));
    // The height is the same in each state, so only the width can change when the picture arrives.
    setFixedHeight(boxSize);
    setMinimumWidth(boxSize);
    auto *spinner = new ClockTimer(this);
    spinner->setInterval(50);
    // The timer stops itself on the first tick after loading has ended, so the setters need not
    // know of it. At 12 degrees per 50 ms a full turn takes 30 ticks, or 1.5 s.
    connect(spinner, &ClockTimer::timeout, this, [this, spinner] {
        if (state_ != State::loading) {
            spinner->stop();
            return;
        }
        spin_ = (spin_ + 12) % 360;
        update();
    });
    spinner->start();
}

QSize ShellQrPicture::sizeHint() const {
    // Keeps the picture's proportions at a height of 220: 400 x 200 becomes 440 x 220. For a very
    // narrow picture the division can give 0, which is raised to 1.
    if (state_ == State::loaded && !image_.isNull() && image_.height() > 0)
        return QSize(qMax(1, image_.width() * boxSize / image_.height()), boxSize);
    return QSize(boxSize, boxSize);
}

void ShellQrPicture::setProgress(qint64 received, std::optional<qint64> total) {
    // 50 of 200 bytes give 0.25. A missing or zero total gives no fraction, which also avoids a
    // division by zero, and more bytes than announced stay at 1.
    fraction_ = total && *total > 0
                    ? std::optional<double>(qBound(0.0, double(received) / *total, 1.0))
                    : std::nullopt;
    update();
}

void ShellQrPicture::setImage(const QImage &image) {
    state_ = State::loaded;
    image_ = image;
    // sizeHint depends on the state and the image, so the layout is told to ask again only after
    // both are set.
    updateGeometry();
    update();
}

void ShellQrPicture::setFailed() {
    state_ = State::failed;
    image_ = QImage();
    updateGeometry();
    update();
}

void ShellQrPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize shown =
        state_ == State::loaded ? sizeHint().boundedTo(size()) : QSize(boxSize, boxSize);
    // Centred across the widget, as the layout may make it wider than the box, and aligned to its
    // top.
    const QRectF box(QPointF((width() - shown.width()) / 2.0, 0), QSizeF(shown));
    if (state_ == State::loaded) {
        // The clip path rounds the corners, because drawImage itself fills the whole rectangle.
        QPainterPath rounded;
        rounded.addRoundedRect(box, 12, 12);
        painter.setClipPath(rounded);
        painter.drawImage(box, image_);
        return;
    }
    if (state_ == State::failed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kPlaceholderGrey);
        painter.drawRoundedRect(box, 12, 12);
        paintShellIcon(painter, ShellIcon::qrCode,
                       QRectF(box.center() - QPointF(24, 40), QSizeF(48, 48)), ShellStyle::grey());
        QFont caption = font();
        caption.setPixelSize(ShellStyle::px(14));
        painter.setFont(caption);
        painter.setPen(ShellStyle::grey());
        painter.drawText(QRectF(box.left(), box.center().y() + 18, box.width(), 24),
                         Qt::AlignCenter, QStringLiteral("二维码加载失败"));
        return;
    }
    const QRectF ring(box.center() - QPointF(18, 18), QSizeF(36, 36));
    painter.setPen(QPen(ShellStyle::accent(), 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. With a
    // known fraction the arc starts at the top and the negative span runs clockwise: 0.25 gives
    // -1440, a quarter turn. Without one, a 100 degree arc travels clockwise as spin_ grows.
    if (fraction_)
        painter.drawArc(ring, 90 * 16, -int(*fraction_ * 360 * 16));
    else
        painter.drawArc(ring, -spin_ * 16, 100 * 16);
}

ShellCustomerServiceCard::ShellCustomerServiceCard(const QString &kfUrl, QWidget *parent)
    : QWidget(parent)
    , picture_(new ShellQrPicture(this)) {
    setObjectName(QStringLiteral("shellCustomerServiceCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("联系客服"), this);
    QFont heading = title->font();
    heading.setPixelSize(ShellStyle::px(18));
    heading.setWeight(QFont::DemiBold);
    title->setFont(heading);
    auto *caption = new QLabel(QStringLiteral("扫码添加客服微信"), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: #44474E;"));
    column->addWidget(title);
    column->addWidget(caption);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    // Pictures from the service are read by the shared image loader; when it fails (no
    // address, not HTTPS, too large, not a picture) the placeholder shows.
    ImageLoader::instance().load(kfUrl).then(picture_,
                                             [picture = picture_](const Result<QImage> &image) {
                                                 // The card passes on no progress, so the ring just
                                                 // turns until one of these two calls ends the
                                                 // loading state.
                                                 if (image.ok())
                                                     picture->setImage(image.value());
                                                 else
                                                     picture->setFailed();
                                             });
}

void ShellCustomerServiceCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 18, 18);
}

QString customerServiceAddress(const QWidget *context) {
    const std::optional<ModelSetting> &setting =
        ProviderScope::lookup<SetProvider>(context).setting();
    // The settings and their config can each be absent. The empty address is still passed to the
    // loader, whose failure then shows the placeholder.
    return setting && setting->config ? setting->config->kfUrl : QString();
}

void showCustomerServiceQrDialog(QWidget *context) {
    auto *dialog = new OverlayDialog(context);
    dialog->setCard(new ShellCustomerServiceCard(customerServiceAddress(context)));
    dialog->open();
}
