#pragma once

#include "core/async/result.h"
#include "services/sherpa_recognizer_settings.h"

// Checks a streaming zipformer2 transducer model set before the speech library opens it. The
// library does not survive bad files (it throws through its C interface, exits the process or
// crashes), so every fault that can be seen from the files is reported here in plain words:
// a missing, empty or unreadable file, a truncated or damaged ONNX file, metadata the library
// needs but the encoder or decoder lacks, an encoder whose inputs do not match its layer
// count, and a tokens file that is not "symbol id" lines covering the decoder's vocabulary.
class AsrModelCheck {
public:
    static Result<Unit> check(const SherpaRecognizerSettings &settings);
};
