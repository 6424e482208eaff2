#pragma once

// Registers the shared pieces' pictures (":/assets/..."). The application core is a static
// library, whose resource object the linker would otherwise drop; every piece that shows one
// of these pictures calls this first. Cheap after the first call.
void ensureWidgetAssets();
