#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the host hands to the application library when the engine starts.
struct AppLaunch {
    QString assetsPath;
    QString icuDataPath;
    QString libraryPath;
    QStringList arguments; // the host's command-line arguments, unused by the application
};

// Builds the application's root view inside the engine's view widget.
QWidget *createAppRootView(const AppLaunch &launch, QWidget *viewParent);
