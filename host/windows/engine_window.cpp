/*
 * Embeds the engine's view in the host window and ties the engine's lifetime to it. AfterCreate()
 * starts the engine with the bundle's paths, registers the plugins and attaches the view; the
 * window stays hidden until the first frame calls ShowNormal(). From then on the view controller
 * sees messages before the base class does. Every teardown path ends in DestroyController(), which
 * may run repeatedly.
 */
#include "engine_window.h"

#include "plugin_registrant.h"

namespace {
void showOnFirstFrame(void *window) {
    static_cast<EngineWindow *>(window)->ShowNormal();
}

void registerPlugins(NorvaEngineRef engine) {
    for (const char *name : kPluginRegistrationNames)
        NorvaEngineGetRegistrarForPlugin(engine, name);
}
} // namespace

EngineWindow::EngineWindow(const EngineBundle &bundle)
    : bundle_(bundle) {}

EngineWindow::~EngineWindow() {
    // Needed here because the base destructor can no longer reach this class's BeforeDestroy().
    DestroyController();
}

bool EngineWindow::AfterCreate() {
    if (!Win32Window::AfterCreate())
        return false;
    const RECT area = ClientArea();
    std::vector<const char *> arguments;
    // These pointers borrow the strings in bundle_, which must not change while they are in use.
    for (const std::string &argument : bundle_.arguments)
        arguments.push_back(argument.c_str());
    const NorvaEngineProperties properties{bundle_.assetsPath.c_str(), bundle_.icuDataPath.c_str(),
                                           bundle_.libraryPath.c_str(),
                                           static_cast<int>(arguments.size()), arguments.data()};
    DestroyController();
    controller_ = NorvaViewControllerCreate(area.right - area.left, area.bottom - area.top,
                                            NorvaEngineCreate(&properties));
    NorvaEngineRef engine = NorvaViewControllerGetEngine(controller_);
    NorvaViewRef view = NorvaViewControllerGetView(controller_);
    if (!engine || !view)
        return false;
    registerPlugins(engine);
    AttachChild(static_cast<HWND>(NorvaViewGetNativeWindow(view)));
    // Set before the redraw is forced, so that the resulting frame finds the callback in place.
    NorvaEngineSetNextFrameCallback(engine, &showOnFirstFrame, this);
    NorvaViewControllerForceRedraw(controller_);
    return true;
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (controller_) {
        const NorvaWindowMessage offered{window, message, wparam, lparam};
        intptr_t result = 0;
        if (NorvaViewControllerHandleTopLevelWindowProc(controller_, &offered, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && controller_)
        NorvaEngineReloadSystemFonts(NorvaViewControllerGetEngine(controller_));
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineWindow::BeforeDestroy() {
    DestroyController();
}

void EngineWindow::DestroyController() {
    if (!controller_)
        return;
    NorvaViewControllerRef controller = controller_;
    // Cleared before the destroy call, so that messages arriving during it skip the controller in
    // HandleMessage().
    controller_ = nullptr;
    NorvaViewControllerDestroy(controller);
}
