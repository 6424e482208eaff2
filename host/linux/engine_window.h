#pragma once

#include "norva_engine.h"
#include "win32_window.h"

#include <QString>
#include <QStringList>

// What the host tells the engine about the application bundle.
struct EngineBundle {
    QString assetsPath;
    QString icuDataPath;
    QString libraryPath;
    QStringList arguments; // UTF-8 entry arguments, without the program name
};

// The top-level window that embeds the engine's view and offers it every event first.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineBundle &bundle);
    ~EngineWindow() override;

protected:
    bool HandleMessage(QWidget *window, QEvent *event) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    void RegisterPlugins(NorvaEngineRef engine);
    void DestroyController();

    EngineBundle bundle_;
    NorvaViewControllerRef controller_ = nullptr;
};
