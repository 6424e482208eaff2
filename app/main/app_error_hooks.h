#pragma once

#include <QString>

#include <exception>
#include <functional>

// Where errors that nothing else handled end up: each is written to the log file as two
// entries, a labelled line with the error's text and then a stack line. None of them stops the
// program by itself.
class AppErrorHooks {
public:
    // The label in front of errors that the toolkit reports through its message handler.
    static QString toolkitLabel() { return QStringLiteral("QtError"); }

    // Runs `body` and logs whatever it throws as "Uncaught Zone Error: ".
    static void runGuarded(const std::function<void()> &body);
    static void logZoneError(const std::exception_ptr &error);

    // The toolkit's warnings and errors: shown on the console as the toolkit would, then logged
    // as "<label>: <text>".
    static void installToolkitHook();
    // Exceptions that escape to the top without any handler: logged as "PlatformError: " before
    // the runtime ends the program (C++ cannot resume after them).
    static void installPlatformHook();

    // The text of an exception object.
    static QString describe(const std::exception_ptr &error);
    // The calling stack as one line ("#0 … | #1 …"), or a note when it cannot be read.
    static QString stackTrace();
};
