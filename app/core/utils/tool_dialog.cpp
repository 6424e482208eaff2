/*
 * Opens a custom dialog without blocking the caller and returns a future that completes with true
 * only when the dialog finishes as accepted.
 */
#include "core/utils/custom_dialog.h"
#include "core/utils/tool.h"

Future<bool> Tool::customDialog(QWidget *context, const CustomDialogRequest &request) {
    auto *dialog = new CustomDialog(context, request);
    Future<bool> result;
    QObject::connect(dialog, &OverlayDialog::finished, dialog,
                     [result](int code) { result.complete(code == OverlayDialog::Accepted); });
    dialog->open();
    return result;
}
