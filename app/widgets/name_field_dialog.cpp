/*
 * Asks for a name in an overlay card with one text field and two buttons, and delivers the answer
 * as a future. The field is created with the dialog, setUpCard places it in the card, and askName
 * opens the dialog, so they must run in that order. Enter and the confirm button both accept; the
 * cancel button rejects.
 */
#include "widgets/name_field_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *cardButton(const QString &text, const QString &name, const QString &style) {
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(96, 36);
    button->setStyleSheet(style);
    return button;
}
} // namespace

NameFieldDialog::NameFieldDialog(QWidget *context, const QString &text)
    : OverlayDialog(context)
    , field_(new QLineEdit(text)) {}

void NameFieldDialog::setUpCard(QFrame *card, const QString &title, const QString &confirmText) {
    auto *heading = new QLabel(title);
    // Plain text keeps a title that contains markup from being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #1F1F1F;"));
    connect(field_, &QLineEdit::returnPressed, this, &OverlayDialog::accept);
    QPushButton *cancel = cardButton(QStringLiteral("取消"), QStringLiteral("cancel"),
                                     QStringLiteral("QPushButton { background: #F2F3F5;"
                                                    " color: #555555; border: none;"
                                                    " border-radius: 18px; }"));
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    QPushButton *confirm = cardButton(confirmText, QStringLiteral("confirm"),
                                      QStringLiteral("QPushButton { background: #249393;"
                                                     " color: white; border: none;"
                                                     " border-radius: 18px; }"));
    connect(confirm, &QPushButton::clicked, this, &OverlayDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(field_);
    layout->addLayout(buttons);
    setCard(card);
    // With the old name selected, the first key typed replaces it.
    field_->selectAll();
}

// The future yields the field's text as typed, untrimmed and possibly empty, when the dialog is
// accepted, and no value on any other result.
Future<std::optional<QString>> NameFieldDialog::askName() {
    Future<std::optional<QString>> answer;
    // The guarded pointer turns null if the field is destroyed before the dialog finishes; the
    // answer is then no name instead of a read from a dead widget.
    QPointer<QLineEdit> field = field_;
    // Connected before open, so that no result can be missed.
    connect(this, &OverlayDialog::finished, this, [answer, field](int result) {
        if (result == OverlayDialog::Accepted && field)
            answer.complete(std::optional<QString>(field->text()));
        else
            answer.complete(std::optional<QString>());
    });
    open();
    field_->setFocus(Qt::PopupFocusReason);
    return answer;
}
