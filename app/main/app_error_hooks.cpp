/*
 * Collects errors from three sources and writes each through writePair: exceptions caught by
 * runGuarded, messages from Qt, and exceptions that reach std::terminate. The two install
 * functions remember the handler that was there before, and the new handlers call it too, so
 * earlier behaviour is kept. The handlers write to the log service.
 */
#include "main/app_error_hooks.h"

#include "core/utils/text_clip.h"
#include "services/write_log_service.h"

#include <QtGlobal>

#include <cstdio>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define NORVA_HAS_BACKTRACE 1
#endif

namespace {
QtMessageHandler previousHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;
// Kept per thread, so a message being logged on one thread does not silence messages from another.
thread_local bool insideHook = false;

void writePair(const QString &first, const QString &stack) {
    WriteLogService::log(TextClip::forLog(first));
    WriteLogService::log(TextClip::forLog(stack));
}

QString contextLine(const QMessageLogContext &context) {
    // Qt leaves file and function null when the message context is not compiled in, as is usual in
    // release builds; the current stack is logged instead.
    if (context.file && context.function)
        return QStringLiteral("at %1 (%2:%3)")
            .arg(QString::fromUtf8(context.function), QString::fromUtf8(context.file))
            .arg(context.line);
    return AppErrorHooks::stackTrace();
}

void toolkitMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n",
                     qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    // Debug and info messages reach the console but not the log. A message raised while another is
    // being logged stops here too, which prevents endless recursion.
    if (type == QtDebugMsg || type == QtInfoMsg || insideHook)
        return;
    insideHook = true; // the log itself may report through the toolkit
    writePair(AppErrorHooks::toolkitLabel() + QStringLiteral(": ") + message, contextLine(context));
    insideHook = false;
}

[[noreturn]] void platformTerminate() {
    // Null when terminate was called without an active exception, for example when a joinable
    // std::thread is destroyed; the entry then reads "PlatformError: terminate".
    const std::exception_ptr error = std::current_exception();
    writePair(QStringLiteral("PlatformError: ") +
                  (error ? AppErrorHooks::describe(error) : QStringLiteral("terminate")),
              AppErrorHooks::stackTrace());
    if (previousTerminate)
        previousTerminate();
    // Reached when there is no previous handler or it returns, since this function must not
    // return.
    std::abort();
}
} // namespace

void AppErrorHooks::runGuarded(const std::function<void()> &body) {
    try {
        body();
    } catch (...) {
        logZoneError(std::current_exception());
    }
}

void AppErrorHooks::logZoneError(const std::exception_ptr &error) {
    writePair(QStringLiteral("Uncaught Zone Error: ") + describe(error), stackTrace());
}

void AppErrorHooks::installToolkitHook() {
    const QtMessageHandler previous = qInstallMessageHandler(toolkitMessage);
    // On a repeated install the previous handler is toolkitMessage itself. Storing it would make
    // the handler call itself without end.
    if (previous != toolkitMessage)
        previousHandler = previous;
}

void AppErrorHooks::installPlatformHook() {
    const std::terminate_handler previous = std::set_terminate(platformTerminate);
    if (previous != platformTerminate)
        previousTerminate = previous;
}

QString AppErrorHooks::describe(const std::exception_ptr &error) {
    // An exception_ptr cannot be inspected directly, so it is thrown again and caught by type. It
    // must not be null; the callers here check it or take it inside a catch block.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

QString AppErrorHooks::stackTrace() {
#ifdef NORVA_HAS_BACKTRACE
    void *frames[32];
    const int count = backtrace(frames, 32);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return QStringLiteral("<no stack>");
    QStringList lines;
    // Frame 0 is this function and is skipped, so numbering starts at its caller: 32 captured
    // frames give #0 to #30.
    for (int i = 1; i < count; ++i)
        lines.append(QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i])));
    // backtrace_symbols returns one block that holds the array and its strings, so a single free
    // releases everything.
    std::free(symbols);
    return lines.join(QStringLiteral(" | "));
#else
    return QStringLiteral("<no stack>");
#endif
}
