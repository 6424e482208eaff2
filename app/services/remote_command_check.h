#pragma once

#include "core/async/result.h"
#include "models/model_command_remote.h"

// Every command from the relay passes here before anything acts on it: unknown tags are
// logged and handed on unchanged (the board tells the user), each value is type-checked, and the prompter settings of "setting" are checked key
// by key and clamped to the ranges the settings panels allow, so that what the phone sends can
// never put a wrong value into the stored settings.
class RemoteCommandCheck {
public:
    enum class Verdict {
        Pass,   // hand the (possibly corrected) command on
        Unknown, // a tag we do not know: log, hand on as it came for the board to report
        Reject,  // malformed: log and drop
    };
    struct Outcome {
        Verdict verdict;
        RemoteItem item; // the checked payload when Pass
        QString reason;  // why, when not Pass
    };

    static Outcome check(const RemoteItem &item);
    // The value of "setting": JSON text of an object of prompter settings. Unknown keys are
    // dropped, numbers clamped to their ranges; a wrong type or an unknown choice fails.
    static Result<QString> checkedSettings(const QJsonValue &value);
};
