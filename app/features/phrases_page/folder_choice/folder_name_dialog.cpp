/*
 * Builds the folder name dialog by styling a card and the inherited name field, then handing the
 * card to NameFieldDialog, whose askName() delivers the answer.
 */
#include "features/phrases_page/folder_choice/folder_name_dialog.h"

#include <QFrame>
#include <QLineEdit>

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
    // The #card selector matches the object name set above and keeps the white rounded background
    // off the card's child widgets.
    card->setStyleSheet(QStringLiteral("#card { background: white; border-radius: 18px; }"));
    field()->setObjectName(QStringLiteral("folderName"));
    field()->setPlaceholderText(QStringLiteral("输入文件夹名称"));
    field()->setMinimumHeight(38);
    // The focus rule changes just the border colour, so the field keeps its size when it gains
    // focus.
    field()->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 8px;"
                       " padding: 0 10px; }"
                       "QLineEdit:focus { border-color: #249393; }"));
    setUpCard(card, title, QStringLiteral("确定"));
}
