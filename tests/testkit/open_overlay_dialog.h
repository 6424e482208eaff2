#pragma once

#include "core/utils/overlay_dialog.h"

#include <QApplication>

// The overlay dialog open in the program's window, if any.
inline OverlayDialog *openDialog() {
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *dialog = qobject_cast<OverlayDialog *>(widget); dialog && dialog->isOpen())
            return dialog;
    return nullptr;
}
