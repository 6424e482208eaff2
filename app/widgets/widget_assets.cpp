/*
 * Registers the compiled-in resource once, through a function-local static initialised on the
 * first call.
 */
#include "widgets/widget_assets.h"

#include <QtGlobal>

static void registerWidgetAssets() {
    Q_INIT_RESOURCE(widget_assets);
}

void ensureWidgetAssets() {
    static const bool registered = (registerWidgetAssets(), true);
    Q_UNUSED(registered);
}
