/*
 * Embeds the engine's view in a top-level window and ties the view controller's life to that
 * window. AfterCreate builds the controller, attaches its view and forces a frame, whose callback
 * shows the window. Later events are offered to the engine first and reach the base class if it
 * does not claim them. These calls go through EngineLibrary's table, so the library must be loaded
 * before the window is created.
 */
#include "engine_window.h"

#include "engine_library.h"
#include "plugin_registrant.h"

#include <QEvent>
#include <QWidget>

#include <vector>

namespace {
void showOnFirstFrame(void *window) {
    // The pointer is the one AfterCreate registers with the callback; the cast relies on that.
    static_cast<EngineWindow *>(window)->ShowNormal();
}
} // namespace

EngineWindow::EngineWindow(const EngineBundle &bundle)
    : bundle_(bundle) {}

EngineWindow::~EngineWindow() {
    // Overrides of this class are no longer reached once the base destructor runs, so the
    // controller is released here. After BeforeDestroy this does nothing.
    DestroyController();
}

bool EngineWindow::AfterCreate() {
    if (!Win32Window::AfterCreate())
        return false;
    const EngineApi &api = EngineLibrary::api();
    const QRect area = ClientArea();
    const QByteArray assets = bundle_.assetsPath.toUtf8();
    const QByteArray icuData = bundle_.icuDataPath.toUtf8();
    const QByteArray library = bundle_.libraryPath.toUtf8();
    // Owns the text that argumentPointers refers to, so it has to live until the engine is
    // created. The pointers are taken in a second pass, when this vector no longer grows.
    std::vector<QByteArray> arguments;
    std::vector<const char *> argumentPointers;
    for (const QString &argument : bundle_.arguments)
        arguments.push_back(argument.toUtf8());
    for (const QByteArray &argument : arguments)
        argumentPointers.push_back(argument.constData());
    const NorvaEngineProperties properties{
        assets.constData(), icuData.constData(), library.constData(),
        static_cast<int>(argumentPointers.size()), argumentPointers.data()};
    // Releases a controller left from an earlier call before the member is overwritten.
    DestroyController();
    controller_ =
        api.viewControllerCreate(area.width(), area.height(), api.engineCreate(&properties));
    NorvaEngineRef engine = api.viewControllerGetEngine(controller_);
    NorvaViewRef view = api.viewControllerGetView(controller_);
    // On this failure controller_ stays set and is released by a later DestroyController.
    if (!engine || !view)
        return false;
    RegisterPlugins(engine);
    AttachChild(static_cast<QWidget *>(api.viewGetNativeWindow(view)));
    // Registered before the forced redraw, so the frame it causes cannot come ahead of the
    // callback.
    api.engineSetNextFrameCallback(engine, &showOnFirstFrame, this);
    api.viewControllerForceRedraw(controller_);
    return true;
}

bool EngineWindow::HandleMessage(QWidget *window, QEvent *event) {
    const EngineApi &api = EngineLibrary::api();
    if (controller_) {
        const NorvaWindowMessage message{window, static_cast<uint32_t>(event->type()),
                                         reinterpret_cast<uintptr_t>(event), 0};
        intptr_t result = 0;
        // When the engine claims the event, its result becomes the return value and the base class
        // does not see the event.
        if (api.viewControllerHandleTopLevelWindowProc(controller_, &message, &result))
            return result != 0;
    }
    if (event->type() == QEvent::ApplicationFontChange && controller_)
        api.engineReloadSystemFonts(api.viewControllerGetEngine(controller_));
    return Win32Window::HandleMessage(window, event);
}

void EngineWindow::BeforeDestroy() {
    DestroyController();
}

void EngineWindow::RegisterPlugins(NorvaEngineRef engine) {
    for (const char *name : kPluginRegistrationNames)
        EngineLibrary::api().engineGetRegistrarForPlugin(engine, name);
}

void EngineWindow::DestroyController() {
    if (!controller_)
        return;
    NorvaViewControllerRef controller = controller_;
    // Cleared before the destroy call, so an event or second call during teardown finds no
    // controller.
    controller_ = nullptr;
    EngineLibrary::api().viewControllerDestroy(controller);
}
