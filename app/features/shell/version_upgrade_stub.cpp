#include "features/shell/version_upgrade.h"

// Stands in until the upgrade check exists: nothing newer is ever known.
Future<bool> checkAndPromptVersionUpgrade(QWidget *, bool) {
    return Future<bool>::ready(false);
}
