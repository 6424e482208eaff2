#pragma once

#include "core/async/future.h"
#include "models/android_row.h"

class QWidget;

// Downloads the installer of a version row into a folder made for this download (owner only),
// with a progress dialog the user cannot close, checks its size and MD5 there and starts
// exactly that file through the ProcessLauncher: an ".msi" package through the Windows
// installer (the program keeps running), any other installer silently, after which the
// program ends with exit code 0, 400 ms later. Reports everything itself; completes when done.
class InstallerLaunch {
public:
    static constexpr int exitDelayMs = 400;

    static Future<Unit> downloadAndLaunch(QWidget *context, const AndroidRow &row);
};
