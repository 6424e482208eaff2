#pragma once

#include "core/utils/overlay_dialog.h"

// An overlay for large editing dialogs: neither Escape nor a tap on the backdrop closes it (the
// user would lose unsaved text), and dragging the backdrop moves the window.
class WindowDragOverlay : public OverlayDialog {
    Q_OBJECT
public:
    explicit WindowDragOverlay(QWidget *context);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
