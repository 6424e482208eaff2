/*
 * Keeps the keyboard on a full-window board and puts its keys ahead of shortcuts, without state of
 * its own.
 */
#include "widgets/board/board_page_focus.h"

#include "core/utils/overlay_dialog.h"

#include <QEvent>
#include <QWidget>

namespace BoardPageFocus {

void reclaim(QWidget *board, QWidget *now, bool leaving) {
    if (!board->isVisible() || leaving || OverlayDialog::isAnyOpen())
        return;
    // Focus on nothing or on an ancestor is taken back; a child of the board keeps it.
    if (!now || (now != board && now->isAncestorOf(board)))
        board->setFocus(Qt::OtherFocusReason);
}

bool handle(QWidget *board, QEvent *event, const std::function<void(bool)> &setHovering) {
    switch (event->type()) {
    case QEvent::Enter:
        setHovering(true);
        return false;
    case QEvent::Leave:
        setHovering(false);
        return false;
    case QEvent::Show:
        board->setFocus(Qt::OtherFocusReason);
        return false;
    case QEvent::ShortcutOverride:
        // Accepting it makes Qt deliver an ordinary key press instead of triggering a shortcut.
        event->accept();
        return true;
    default:
        return false;
    }
}

} // namespace BoardPageFocus
