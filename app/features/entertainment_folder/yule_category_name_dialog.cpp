/*
 * Builds the card for naming a category and leaves the dialog's behaviour to its base class. ask()
 * creates the dialog and returns the future of askName(); the constructor styles the base's field
 * and passes the card to setUpCard().
 */
#include "features/entertainment_folder/yule_category_name_dialog.h"

#include <QFrame>
#include <QLineEdit>

Future<std::optional<QString>> YuleCategoryNameDialog::ask(QWidget *context, const Texts &texts) {
    return (new YuleCategoryNameDialog(context, texts))->askName();
}

YuleCategoryNameDialog::YuleCategoryNameDialog(QWidget *context, const Texts &texts)
    : NameFieldDialog(context, texts.text) {
    setObjectName(QStringLiteral("yuleCategoryNameDialog"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    // The id selector keeps the fill and radius off the card's children, which a bare declaration
    // would also reach.
    card->setStyleSheet(QStringLiteral("#card { background: white; border-radius: 16px; }"));
    field()->setObjectName(QStringLiteral("categoryName"));
    field()->setPlaceholderText(texts.hint);
    field()->setFixedSize(400, 40);
    field()->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 8px;"
                       " padding: 0 10px; font-size: 14px; }"
                       "QLineEdit:focus { border-color: #249393; }"));
    setUpCard(card, texts.title, texts.confirm);
}
