/*
 * Draws the frame's top strip and turns mouse input on it into window actions, which all go to the
 * WindowManager singleton. The maximise button and the double click share toggleMaximized, so both
 * act on the same state. A drag has two routes: a press first offers it to the window manager, and
 * only when that declines are dragOrigin_ and windowOrigin_ recorded for mouseMoveEvent to work
 * from. A release or a double click ends the second route by clearing dragOrigin_.
 */
#include "features/shell/shell_top_bar.h"

#include "core/window/window_manager.h"
#include "features/shell/shell_avatar_hover_menu.h"
#include "features/shell/shell_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor kLightGrey(0xE5, 0xE5, 0xE5);
const QColor kCloseRed = QColor::fromRgba(0xFFE81123);
constexpr int kIconSize = 16;
} // namespace

void toggleMaximized() {
    WindowManager &windows = WindowManager::instance();
    if (windows.isMaximized())
        windows.unmaximize();
    else
        windows.maximize();
}

WinBtn::WinBtn(ShellIcon icon, std::optional<QColor> hoverColor, QWidget *parent)
    : QAbstractButton(parent)
    , icon_(icon)
    , hoverColor_(hoverColor) {
    setFixedSize(46, 40);
    setCursor(Qt::PointingHandCursor);
    // Keeps a click here from taking the keyboard focus away from the field the user is typing in.
    setFocusPolicy(Qt::NoFocus);
}

void WinBtn::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WinBtn::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WinBtn::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (hovered_)
        painter.fillRect(rect(), hoverColor_.value_or(kLightGrey));
    // The icon turns white only on a button with its own hover colour; minimise and maximise pass
    // none and stay grey on light grey.
    const QColor ink = hovered_ && hoverColor_ ? QColor(Qt::white) : ShellStyle::grey();
    // Centres the icon: (46 - 16) / 2 = 15 px from the left, (40 - 16) / 2 = 12 px from the top.
    const QRectF box((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize,
                     kIconSize);
    paintShellIcon(painter, icon_, box, ink);
}

ShellWindowButtons::ShellWindowButtons(QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *minimise = new WinBtn(ShellIcon::dash, std::nullopt, this);
    minimise->setObjectName(QStringLiteral("shellMinimize"));
    connect(minimise, &QAbstractButton::clicked, this,
            [] { WindowManager::instance().minimize(); });
    auto *maximise = new WinBtn(ShellIcon::square, std::nullopt, this);
    maximise->setObjectName(QStringLiteral("shellMaximize"));
    connect(maximise, &QAbstractButton::clicked, this, &toggleMaximized);
    auto *close = new WinBtn(ShellIcon::cross, kCloseRed, this);
    close->setObjectName(QStringLiteral("shellClose"));
    connect(close, &QAbstractButton::clicked, this, [] { WindowManager::instance().close(); });
    row->addWidget(minimise);
    row->addWidget(maximise);
    row->addWidget(close);
}

ShellTopBar::ShellTopBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shellTopBar"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(new ShellWindowButtons(this), 0, Qt::AlignRight);
    column->addWidget(new ShellAvatarHoverMenu(this), 0, Qt::AlignRight);
    column->addStretch();
    row->addLayout(column);
}

void ShellTopBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    if (WindowManager::instance().startDragging())
        return;
    // With the window at (100, 100), a press at (500, 20) and a move to (530, 25) place it at
    // (130, 105).
    dragOrigin_ = event->globalPosition().toPoint();
    windowOrigin_ = WindowManager::instance().position();
}

void ShellTopBar::mouseMoveEvent(QMouseEvent *event) {
    if (!dragOrigin_)
        return QWidget::mouseMoveEvent(event);
    // Measured from the press and not from the previous move, so skipped move events add no drift.
    WindowManager::instance().setPosition(windowOrigin_ + event->globalPosition().toPoint() -
                                          *dragOrigin_);
    event->accept();
}

void ShellTopBar::mouseReleaseEvent(QMouseEvent *event) {
    dragOrigin_.reset();
    QWidget::mouseReleaseEvent(event);
}

void ShellTopBar::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Moves made while the button is still held must not shift the window that has just been
    // toggled.
    dragOrigin_.reset();
    toggleMaximized();
    event->accept();
}

void ShellTopBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!painted_) {
        // Set before the signal, so a slot that causes another paint cannot make it fire twice.
        painted_ = true;
        Q_EMIT firstPainted();
    }
}
