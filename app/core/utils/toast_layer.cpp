/*
 * Shows at most one text toast and a list of overlays as children of the host window, centred
 * again whenever it resizes. showText() replaces the current toast and starts the timer that leads
 * to fadeOutText(). The QPointer members turn null when a widget is deleted elsewhere, so they are
 * checked before use.
 */
#include "core/utils/toast_layer.h"

#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/opacity_fade.h"
#include "core/utils/text_clip.h"

#include <QEvent>

namespace {
OpacityFade *fadeOf(QWidget *widget) {
    return widget->findChild<OpacityFade *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

// Created on first use and never deleted here, so the reference stays valid while other statics
// are destroyed at exit.
ToastLayer &ToastLayer::instance() {
    static ToastLayer *layer = new ToastLayer;
    return *layer;
}

void ToastLayer::setHost(QWidget *window) {
    if (host_ == window)
        return;
    // Clears the old window before host_ changes, so nothing shown there is left behind.
    dismissAll();
    if (host_)
        host_->removeEventFilter(this);
    host_ = window;
    if (host_)
        host_->installEventFilter(this);
}

// The log line and toastShown come before the host check, so they happen without a window too.
void ToastLayer::showText(const QString &fullText) {
    const QString text = TextClip::forToast(fullText);
    LogUtils::i(QStringLiteral("toast: ") + text);
    Q_EMIT toastShown(text);
    if (!host_)
        return;
    delete text_;
    auto *label = new QLabel(host_);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 222); color: white; font-size: 16px;"
                       " font-weight: 600; border-radius: 8px; padding: 10px 18px; }"));
    text_ = label;
    place(label);
    label->show();
    label->raise();
    (new OpacityFade(label, 0))->fadeTo(1, fadeMs);
    // Fading starts after 2000 ms and takes 250 ms, so a toast is gone after about 2250 ms. The
    // comparison skips a label that is no longer the current one.
    Clock::singleShot(textDurationMs, label, [this, label] {
        if (text_ == label)
            fadeOutText();
    });
}

// Needs a current toast with the fade that showText() attached. text_ keeps pointing to the label
// until it is deleted.
void ToastLayer::fadeOutText() {
    QLabel *label = text_;
    fadeOf(label)->fadeTo(0, fadeMs, [label] { label->deleteLater(); });
}

void ToastLayer::dismissAll() {
    delete text_;
    for (const QPointer<QWidget> &overlay : std::as_const(overlays_))
        delete overlay.data();
    overlays_.clear();
    Q_EMIT dismissed();
}

bool ToastLayer::mountOverlay(QWidget *overlay) {
    if (!host_) {
        delete overlay;
        return false;
    }
    overlay->setParent(host_);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Overlays closed since the last call leave null pointers, dropped here so the list does not
    // grow.
    overlays_.removeIf([](const QPointer<QWidget> &widget) { return widget.isNull(); });
    overlays_.append(overlay);
    place(overlay);
    // setParent() hides a widget, so it must be shown again.
    overlay->show();
    overlay->raise();
    return true;
}

QList<QWidget *> ToastLayer::overlays() const {
    QList<QWidget *> shown;
    for (const QPointer<QWidget> &overlay : overlays_) {
        if (overlay)
            shown.append(overlay);
    }
    return shown;
}

// Raised in mounting order with the text last, which puts the text on top.
void ToastLayer::raiseAbove() {
    for (QWidget *overlay : overlays())
        overlay->raise();
    if (text_)
        text_->raise();
}

bool ToastLayer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == host_ && event->type() == QEvent::Resize)
        placeAll();
    return QObject::eventFilter(watched, event);
}

void ToastLayer::placeAll() {
    if (text_)
        place(text_);
    for (QWidget *overlay : overlays())
        place(overlay);
}

// Needs a host. The width limit must be set before adjustSize(), which wraps to it: a host 1000
// wide allows 920, one 150 wide still allows 120. A label of 300 by 60 in a 1000 by 700 host lands
// at (350, 320).
void ToastLayer::place(QWidget *widget) {
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setMaximumWidth(std::max(120, host_->width() - 80));
        label->adjustSize();
    }
    const QSize size = widget->size();
    widget->move((host_->width() - size.width()) / 2, (host_->height() - size.height()) / 2);
}
