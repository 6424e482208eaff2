#pragma once

#include "core/async/future.h"
#include "core/utils/overlay_dialog.h"

#include <optional>

class QLineEdit;

// An overlay asking for one name in a line field; the subclass lays out the card around field()
// (Enter in the field should count as confirming).
class NameFieldDialog : public OverlayDialog {
    Q_OBJECT
public:
    QLineEdit *field() const { return field_; }

protected:
    NameFieldDialog(QWidget *context, const QString &text);
    // Opens the dialog with the field focused. Yields the field's text after confirming, none
    // after cancelling.
    Future<std::optional<QString>> askName();

private:
    QLineEdit *field_;
};
