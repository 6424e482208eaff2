#pragma once

#include "core/async/future.h"
#include "core/utils/overlay_dialog.h"

#include <optional>

class QFrame;
class QLineEdit;

// An overlay asking for one name in a line field, on a white card: a heading, the field, "取消"
// and a confirm button; Enter in the field counts as confirming. The subclass styles the card
// and the field.
class NameFieldDialog : public OverlayDialog {
    Q_OBJECT
public:
    QLineEdit *field() const { return field_; }

protected:
    NameFieldDialog(QWidget *context, const QString &text);
    // Lays the heading, the field and the buttons out on the card and shows it.
    void setUpCard(QFrame *card, const QString &title, const QString &confirmText);
    // Opens the dialog with the field focused. Yields the field's text after confirming, none
    // after cancelling.
    Future<std::optional<QString>> askName();

private:
    QLineEdit *field_;
};
