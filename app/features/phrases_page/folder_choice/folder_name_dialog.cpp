#include "features/phrases_page/folder_choice/folder_name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Future<std::optional<QString>> FolderNameDialog::ask(QWidget *context, const QString &title,
                                                     const QString &text) {
    return (new FolderNameDialog(context, title, text))->askName();
}

FolderNameDialog::FolderNameDialog(QWidget *context, const QString &title, const QString &text)
    : NameFieldDialog(context, text) {
    setObjectName(QStringLiteral("folderNameDialog"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setFixedWidth(360);
    card->setStyleSheet(QStringLiteral("#card { background: white; border-radius: 18px; }"));
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #1F1F1F;"));
    field()->setObjectName(QStringLiteral("folderName"));
    field()->setPlaceholderText(QStringLiteral("输入文件夹名称"));
    field()->setMinimumHeight(38);
    field()->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 8px;"
                       " padding: 0 10px; }"
                       "QLineEdit:focus { border-color: #249393; }"));
    connect(field(), &QLineEdit::returnPressed, this, &OverlayDialog::accept);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setMinimumSize(100, 36);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F2F3F5; color: #555555;"
                                         " border: none; border-radius: 18px; }"));
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    auto *confirm = new QPushButton(QStringLiteral("确定"));
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setMinimumSize(100, 36);
    connect(confirm, &QPushButton::clicked, this, &OverlayDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(14);
    layout->addWidget(heading);
    layout->addWidget(field());
    layout->addLayout(buttons);
    setCard(card);
    field()->selectAll();
}
