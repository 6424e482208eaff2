#pragma once

#include <QString>

// Cuts text from outside (service messages, relay frames, recogniser output) to what a toast
// or a log line can carry. A message of a megabyte would otherwise take seconds to lay out in
// a toast and fill the log; the cut is always marked.
class TextClip {
public:
    static constexpr qsizetype kToastChars = 300;
    static constexpr qsizetype kLogChars = 4096;

    // At most kToastChars characters, then "…".
    static QString forToast(const QString &text);
    // At most kLogChars characters, then "…[已截断，共 <n> 字符]".
    static QString forLog(const QString &text);
    // The first maxChars UTF-16 units, one fewer when the cut would split a surrogate pair.
    static QString head(const QString &text, qsizetype maxChars);
};
