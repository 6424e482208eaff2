#pragma once

#include "core/async/future.h"

class QWidget;

// Compares the program's build with the newest one the service knows and, when it is newer,
// offers to download and start its installer. True when a newer version was offered.
Future<bool> checkAndPromptVersionUpgrade(QWidget *context, bool askedByUser);
