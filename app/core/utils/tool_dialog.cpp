#include "core/utils/custom_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"

Future<bool> Tool::customDialog(QWidget *context, const CustomDialogRequest &request) {
    QWidget *parent = context ? context->window() : ToastLayer::instance().host();
    auto *dialog = new CustomDialog(parent, request);
    Future<bool> result;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [result](int code) { result.complete(code == QDialog::Accepted); });
    dialog->open();
    return result;
}
