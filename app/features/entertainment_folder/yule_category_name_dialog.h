#pragma once

#include "core/async/future.h"
#include "widgets/name_field_dialog.h"

#include <optional>

class QLineEdit;

// Asks for an interaction category's name: a title, a focused field 400 wide with its hint,
// "取消" and the confirm button (Enter in the field counts as confirming). Yields the field's
// text after confirming, none after cancelling.
class YuleCategoryNameDialog : public NameFieldDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString text;
        QString hint;
        QString confirm = QStringLiteral("确定");
    };
    static Future<std::optional<QString>> ask(QWidget *context, const Texts &texts);

    YuleCategoryNameDialog(QWidget *context, const Texts &texts);
};
