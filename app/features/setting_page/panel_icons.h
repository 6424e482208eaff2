#pragma once

#include "core/async/future.h"

class QToolButton;
class QWidget;

// The "rotate left" button at the right of a heading row: an arc with an arrow head, in white.
QToolButton *rotateLeftButton(QWidget *parent = nullptr);

// The boards' dialog around a settings panel: a white sheet with a corner radius of 10 at most
// `maxWidth` wide and `maxHeightShare` of the window high, closed by a tap outside or Escape.
Future<int> openPanelDialog(QWidget *context, QWidget *panel, int maxWidth, double maxHeightShare);
