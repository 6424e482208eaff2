#pragma once

#include "core/async/future.h"

#include <QString>

// Owns the daily log file "<folder>/<yyyy-MM-dd>.txt" and appends time-stamped entries to it.
// Safe to call from any thread; a failed append is dropped and never reaches the caller.
class WriteLogService {
public:
    // Resolves the log folder: "logs" beside the executable, else "logs" in the
    // application-support folder, else file logging stays off for the run.
    static Future<Unit> init();
    // The same with the two candidate base folders given, for tests.
    static void initAt(const QString &executableFolder, const QString &applicationSupportFolder);
    static void log(const QString &message);

    // The folder in use, empty while file logging is off.
    static QString logFolder();
};
