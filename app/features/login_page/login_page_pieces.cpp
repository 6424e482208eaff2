/*
 * Implements two widgets of the sign-in card: the frame, which keeps mouse presses to itself, and
 * the captcha box, which shows a picture or a ring. The box depends on two facts, whether a load
 * is running and whether a picture has decoded. A change to either goes through updateSpinner(),
 * which starts or stops the timer and asks for a repaint.
 */
#include "features/login_page/login_page_pieces.h"

#include "core/utils/clock.h"
#include "core/utils/log_utils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kAccent(0x24, 0x93, 0x93);
const QColor kStopped(0xB1, 0xB1, 0xB1);
constexpr int kBoxWidth = 128;
constexpr int kBoxHeight = 46;
constexpr int kBoxRadius = 8;
} // namespace

LoginCard::LoginCard(QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("loginCard"));
}

void LoginCard::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

CaptchaBox::CaptchaBox(QWidget *parent)
    : QWidget(parent)
    , spin_(new ClockTimer(this)) {
    setObjectName(QStringLiteral("captchaBox"));
    setFixedSize(kBoxWidth, kBoxHeight);
    spin_->setInterval(80);
    connect(spin_, &ClockTimer::timeout, this, [this] {
        // A step of 30 degrees every 80 ms makes a full turn in 12 ticks, 960 ms.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    updateSpinner();
}

void CaptchaBox::setPicture(const QByteArray &bytes) {
    // The same bytes are not decoded twice. source_ is set before decoding, so this also covers
    // bytes that failed; a failure leaves the earlier picture in place.
    if (bytes == source_)
        return;
    source_ = bytes;
    QPixmap picture;
    if (!picture.loadFromData(bytes)) {
        LogUtils::w(QStringLiteral("图形验证码图片无法解码"));
        return;
    }
    picture_ = picture;
    updateSpinner();
}

void CaptchaBox::setLoading(bool loading) {
    if (loading == loading_)
        return;
    loading_ = loading;
    updateSpinner();
}

bool CaptchaBox::isSpinning() const {
    return spin_->isActive();
}

void CaptchaBox::updateSpinner() {
    // Once a picture is there, a reload keeps it on view and the timer stays off.
    const bool spin = loading_ && picture_.isNull();
    if (spin && !spin_->isActive())
        spin_->start();
    else if (!spin)
        spin_->stop();
    update();
}

void CaptchaBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, kBoxRadius, kBoxRadius);
    if (picture_.isNull()) {
        const QRectF ring(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
        painter.setPen(QPen(spin_->isActive() ? kAccent : kStopped, 2));
        // Qt counts arcs in sixteenths of a degree, counterclockwise, so the negated start angle
        // turns the ring clockwise.
        painter.drawArc(ring, -angle_ * 16, 270 * 16);
    } else {
        painter.setClipPath(clip);
        painter.drawPixmap(rect(), picture_);
        painter.setClipping(false);
    }
    QColor border = kAccent;
    border.setAlphaF(0.3);
    painter.setPen(QPen(border, 1));
    painter.drawPath(clip);
}
