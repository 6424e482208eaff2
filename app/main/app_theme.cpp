#include "main/app_theme.h"

#include "core/utils/toast_layer.h"

#include <QApplication>
#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPalette>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Holds the raw factor as it was set; clamping happens on reading.
double systemFactor = 1.0;
}

double AppTheme::clampTextScale(double factor) {
    // A factor of 1.5 becomes 1.15 and 0.8 becomes 1.0, so text never shrinks below its design
    // size.
    return std::clamp(factor, minTextScale, maxTextScale);
}

double AppTheme::textScale() {
    return clampTextScale(systemFactor);
}

void AppTheme::setSystemTextScale(double factor) {
    systemFactor = factor;
}

double AppTheme::systemTextScaleFromScreen() {
    // The desktop's font setting scales the logical DPI; 96 is the unscaled size.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A logical DPI of 120 gives 120 / 96 = 1.25, which textScale() later limits to 1.15. Without
    // a screen the factor is neutral.
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

QString AppTheme::styleSheet() {
    return QStringLiteral(
               "QPushButton { background: #249393; color: white; border: none; border-radius: 18px;"
               " padding: 8px 20px; }"
               "QPushButton:disabled { background: #A7D3D3; }"
               "QPushButton[buttonStyle=\"outlined\"] { background: transparent; color: #249393;"
               " border: 1px solid #249393; border-radius: 5px; padding: 7px 16px; }"
               "QPushButton[buttonStyle=\"text\"] { background: transparent; color: #249393;"
               " border-radius: 8px; padding: 6px 12px; }"
               "QPushButton[buttonStyle=\"text\"]:hover { background: rgba(36, 147, 147, 20); }"
               "QPushButton[buttonStyle=\"text\"]:disabled { color: #A7D3D3; }"
               "QPushButton[buttonStyle=\"onGradient\"] { background: rgba(0, 0, 0, 51); color: "
               "white;"
               " border-radius: 17px; padding: 7px 20px; }"
               "QPushButton[buttonStyle=\"onGradient\"]:hover { background: rgba(0, 0, 0, 77); }"
               "QWidget[pageTitleBar=\"true\"] { background: transparent; }"
               "QMenu { background: white; border: 1px solid #E8EDF4; border-radius: 14px; "
               "padding: 6px; }"
               "QDialog { background: white; border-radius: 18px; }") +
           scrollBarStyle() + sliderStyle() + focusStyle();
}

QString AppTheme::scrollBarStyle() {
    // Thin grey handles on a clear track, in the accent while held; no arrow buttons.
    return QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; border: none; }"
        "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; border: none; }"
        "QScrollBar::handle { background: #C9CED6; border-radius: 3px; }"
        "QScrollBar::handle:vertical { min-height: 24px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; }"
        "QScrollBar::handle:hover { background: #9CA3AF; }"
        "QScrollBar::handle:pressed { background: #249393; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none;"
        " background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
}

QString AppTheme::focusStyle() {
    // The style's square focus frame cuts across round buttons and list rows; fields show focus
    // by their accent border, buttons and rows by their own pressed and chosen looks.
    return QStringLiteral("QAbstractButton { outline: 0; }"
                          "QAbstractItemView { outline: 0; }"
                          "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus"
                          " { border-color: #249393; }");
}

QString AppTheme::sliderStyle() {
    // The travelled part of the groove and the knob's rim in the accent.
    return QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: #E5E7EB; }"
        "QSlider::sub-page:horizontal { border-radius: 2px; background: #249393; }"
        "QSlider::add-page:horizontal { border-radius: 2px; background: #E5E7EB; }"
        "QSlider::handle:horizontal { width: 14px; height: 14px; margin: -6px 0;"
        " border-radius: 8px; background: white; border: 2px solid #249393; }"
        "QSlider::handle:horizontal:hover { background: #E8F4F4; }"
        "QSlider::groove:vertical { width: 4px; border-radius: 2px; background: #E5E7EB; }"
        "QSlider::add-page:vertical { border-radius: 2px; background: #249393; }"
        "QSlider::sub-page:vertical { border-radius: 2px; background: #E5E7EB; }"
        "QSlider::handle:vertical { width: 14px; height: 14px; margin: 0 -6px;"
        " border-radius: 8px; background: white; border: 2px solid #249393; }");
}

QStringList AppTheme::fontFamilies() {
    // The theme's family first; on machines without it the CJK family of the system.
    return {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")};
}

void AppTheme::apply(QWidget *root) {
    QFont font = QApplication::font();
    font.setFamilies(fontFamilies());
    font.setPixelSize(qRound(14 * textScale()));
    root->setFont(font);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Highlight, QColor::fromRgba(seedColor));
    palette.setColor(QPalette::Link, QColor::fromRgba(seedColor));
    root->setPalette(palette);
    // Focus frames are drawn from the highlight colour; overlays and item views that keep a
    // palette of their own get the accent from the application's palette.
    QPalette shared = QApplication::palette();
    shared.setColor(QPalette::Highlight, QColor::fromRgba(seedColor));
    shared.setColor(QPalette::Link, QColor::fromRgba(seedColor));
    QApplication::setPalette(shared);
    root->setStyleSheet(styleSheet());
}

void AppTheme::applyAnimated(QWidget *root) {
    // A hidden root has no old look on screen to fade from, so the theme is simply applied.
    if (!root->isVisible()) {
        apply(root);
        return;
    }
    // The old look stays on top as a picture and fades out over the new one; it lets every
    // press through while it fades.
    auto *previous = new QLabel(root);
    previous->setObjectName(QStringLiteral("themeFade"));
    previous->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture has to be taken before apply(), or it would show the new look. The label itself
    // is still hidden and so does not appear in it.
    previous->setPixmap(root->grab());
    previous->setGeometry(root->rect());
    apply(root);
    auto *opacity = new QGraphicsOpacityEffect(previous);
    previous->setGraphicsEffect(opacity);
    previous->show();
    previous->raise();
    // Raising the picture also puts it above any toast, so the toast layer is lifted over it
    // again.
    ToastLayer::instance().raiseAbove();
    auto *fade = new QPropertyAnimation(opacity, "opacity", previous);
    fade->setDuration(animationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The effect and the animation belong to the label, so deleting the label after the fade frees
    // all three.
    QObject::connect(fade, &QPropertyAnimation::finished, previous, &QObject::deleteLater);
    fade->start();
}
