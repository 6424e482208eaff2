#include "widgets/name_field_dialog.h"

#include <QLineEdit>
#include <QPointer>

NameFieldDialog::NameFieldDialog(QWidget *context, const QString &text)
    : OverlayDialog(context)
    , field_(new QLineEdit(text)) {}

Future<std::optional<QString>> NameFieldDialog::askName() {
    Future<std::optional<QString>> answer;
    QPointer<QLineEdit> field = field_;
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
