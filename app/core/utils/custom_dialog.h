#pragma once

#include "core/utils/overlay_dialog.h"
#include "core/utils/tool.h"

// The one confirmation dialog: a card over the dimmed window. Accepting is the confirm
// button or Enter; cancel, a click outside the card and Escape reject it.
class CustomDialog : public OverlayDialog {
    Q_OBJECT
public:
    CustomDialog(QWidget *context, const CustomDialogRequest &request);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
