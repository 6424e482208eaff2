#include "features/entertainment_folder/yule_category_name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Future<std::optional<QString>> YuleCategoryNameDialog::ask(QWidget *context, const Texts &texts) {
    return (new YuleCategoryNameDialog(context, texts))->askName();
}

YuleCategoryNameDialog::YuleCategoryNameDialog(QWidget *context, const Texts &texts)
    : NameFieldDialog(context, texts.text) {
    setObjectName(QStringLiteral("yuleCategoryNameDialog"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setStyleSheet(QStringLiteral("#card { background: white; border-radius: 16px; }"));
    auto *heading = new QLabel(texts.title);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #1F1F1F;"));
    field()->setObjectName(QStringLiteral("categoryName"));
    field()->setPlaceholderText(texts.hint);
    field()->setFixedSize(400, 40);
    field()->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 8px;"
                       " padding: 0 10px; font-size: 14px; }"
                       "QLineEdit:focus { border-color: #249393; }"));
    connect(field(), &QLineEdit::returnPressed, this, &OverlayDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setMinimumSize(96, 36);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F2F3F5; color: #555555;"
                                         " border: none; border-radius: 18px; }"));
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    auto *confirm = new QPushButton(texts.confirm);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setMinimumSize(96, 36);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: #249393; color: white;"
                                          " border: none; border-radius: 18px; }"));
    connect(confirm, &QPushButton::clicked, this, &OverlayDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(16);
    layout->addWidget(heading);
    layout->addWidget(field());
    layout->addLayout(buttons);
    setCard(card);
    field()->selectAll();
}
