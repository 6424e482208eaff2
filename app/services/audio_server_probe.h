#pragma once

#include "core/async/result.h"

// Whether the system's audio server answers. Qt 6.4 lists no input devices, with only a
// warning on the console, when the PulseAudio server cannot be reached, so an empty list alone
// cannot tell a machine without microphones from a broken audio system.
class AudioServerProbe {
public:
    static Result<Unit> reachable();
};
