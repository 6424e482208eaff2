#pragma once

#include <functional>

class QEvent;
class QWidget;

// How a full-window board holds the keyboard: the board's keys (Space, the arrows, the F-keys)
// live on the board itself, ahead of any window shortcut.
namespace BoardPageFocus {
// Takes the focus back after the host gave it to an ancestor of the board (it does whenever the
// window is activated); not while an overlay dialog is open, nor while the board is leaving.
void reclaim(QWidget *board, QWidget *now, bool leaving);
// Hover in and out, the focus on showing, and the board's keys before window shortcuts. True when
// the event is consumed here.
bool handle(QWidget *board, QEvent *event, const std::function<void(bool)> &setHovering);
} // namespace BoardPageFocus
