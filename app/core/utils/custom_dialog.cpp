/*
 * Builds a confirmation card from a request and gives it to OverlayDialog, which shows it and
 * reports the answer. The constructor makes the labels and buttons without parents; the layouts
 * under the card frame make the frame own them, and setCard() passes the frame to the dialog.
 * Button clicks and Enter end in the base class's accept() or reject().
 */
#include "core/utils/custom_dialog.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 360;

QLabel *plainLabel(const QString &text, const QString &style) {
    auto *label = new QLabel(text);
    // Plain text keeps markup in a caller's title or content visible as typed instead of rendering
    // it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

QPushButton *button(const QString &name, const QString &text, const QString &style) {
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // The styles passed in use a 19 px radius, half of this 38 px height, which gives fully round
    // ends.
    button->setMinimumSize(110, 38);
    button->setStyleSheet(style);
    return button;
}

} // namespace

CustomDialog::CustomDialog(QWidget *context, const CustomDialogRequest &request)
    : OverlayDialog(context) {
    setObjectName(QStringLiteral("customDialog"));
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    frame->setFixedWidth(cardWidth);
    // The #card selector limits the background and radius to the frame; a bare rule would also
    // reach the labels and buttons inside.
    frame->setStyleSheet(QStringLiteral("#card { background: white; border-radius: 18px; }"));

    // value_or replaces only a missing title; an empty one stays empty.
    auto *title = plainLabel(request.title.value_or(QStringLiteral("温馨提示")),
                             QStringLiteral("font-size: 18px; font-weight: 600; color: #1F1F1F;"));
    title->setObjectName(QStringLiteral("title"));
    auto *content = plainLabel(request.content.value_or(QStringLiteral("您确定吗?")),
                               QStringLiteral("font-size: 14px; color: #8A8A8A;"));
    content->setObjectName(QStringLiteral("content"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch();
    if (request.showCancel) {
        QPushButton *cancel =
            button(QStringLiteral("cancel"), QStringLiteral("取消"),
                   QStringLiteral("QPushButton { background: #F2F3F5; color: #555555; border: none;"
                                  " border-radius: 19px; font-size: 14px; }"));
        connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
        buttons->addWidget(cancel);
    }
    QPushButton *confirm =
        button(QStringLiteral("confirm"), request.confirmText.value_or(QStringLiteral("确定")),
               QStringLiteral(
                   "QPushButton { color: white; border: none; border-radius: 19px; font-size: 14px;"
                   " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FFA94D,"
                   " stop:1 #FF7A1A); }"));
    auto *shadow = new QGraphicsDropShadowEffect(confirm);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(255, 122, 26, 90));
    confirm->setGraphicsEffect(shadow);
    connect(confirm, &QPushButton::clicked, this, &OverlayDialog::accept);
    buttons->addWidget(confirm);
    buttons->addStretch();

    auto *cardLayout = new QVBoxLayout(frame);
    // The side margins leave 360 - 48 = 312 px; two buttons at minimum width need 110 + 16 + 110 =
    // 236.
    cardLayout->setContentsMargins(24, 24, 24, 22);
    cardLayout->setSpacing(14);
    cardLayout->addWidget(title);
    cardLayout->addWidget(content);
    cardLayout->addSpacing(6);
    cardLayout->addLayout(buttons);

    setCard(frame);
}

void CustomDialog::keyPressEvent(QKeyEvent *event) {
    // Key_Return is the main key, Key_Enter the one on the keypad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else
        OverlayDialog::keyPressEvent(event);
}
