#pragma once

#include <QString>

// libmpv, the library that plays the course videos. Opened and prepared before the first
// player is made (a no-op after that).
class MediaPlayback {
public:
    // True when the library is usable: its client interface matches the one we were built
    // against, and numbers are formatted the C way, which it insists on.
    static bool ensureInitialized();
    // The PEM file of certificate authorities the players trust: the program's own trust (the
    // system's plus the extra CA of the build settings) when an extra CA is set, else empty
    // (the system's authorities, which the library reads itself).
    static QString certificateBundle();
};
