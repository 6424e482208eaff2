// The application library's side of the embedding interface: the engine is the library
// itself, running inside the host's QApplication.
#include "embedding/norva_engine.h"

#include "app_entry.h"
#include "core/utils/log_utils.h"
#include "core/window/window_close_guard.h"
#include "embedding/engine_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <map>
#include <memory>
#include <string>

struct NorvaPluginRegistrar {
    std::string pluginName;
};

struct NorvaEngine {
    AppLaunch launch;
    // Qt serves every native capability; a registrar handed out marks its plugin as wanted.
    std::map<std::string, std::unique_ptr<NorvaPluginRegistrar>> registrars;
    // Null until a controller creates the view, and again once the widget has been deleted.
    QPointer<EngineView> view;
    NorvaFrameCallback frameCallback = nullptr;
    void *frameUserData = nullptr;
};

struct NorvaView {
    QPointer<EngineView> widget;
};

struct NorvaViewController {
    std::unique_ptr<NorvaEngine> engine;
    std::unique_ptr<NorvaView> view;
};

namespace {
// Relative paths start at the executable's folder: "../data" under /opt/app becomes /opt/data. An
// absolute path is only cleaned, and null or empty gives the folder itself.
QString resolved(const char *path) {
    const QString text = QString::fromUtf8(path ? path : "");
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(text));
}

// Needs both a view and a callback, which may arrive in either order, so the setter and the
// controller's creation both call it and whichever comes second hands the callback over.
void armFrameCallback(NorvaEngine *engine) {
    if (!engine->view || !engine->frameCallback)
        return;
    const NorvaFrameCallback callback = engine->frameCallback;
    void *userData = engine->frameUserData;
    // Cleared on handing over, so that a later call cannot arm the same request a second time.
    engine->frameCallback = nullptr;
    engine->view->setNextFrameCallback([callback, userData] { callback(userData); });
}
} // namespace

extern "C" {

NorvaEngineRef NorvaEngineCreate(const NorvaEngineProperties *properties) {
    // The application object must exist first, because resolved() asks it for the executable's
    // folder.
    if (!properties || !qApp) {
        LogUtils::e(QStringLiteral("engine: no properties or no application object"));
        return nullptr;
    }
    auto *engine = new NorvaEngine;
    engine->launch.assetsPath = resolved(properties->assetsPath);
    engine->launch.icuDataPath = resolved(properties->icuDataPath);
    engine->launch.libraryPath = resolved(properties->libraryPath);
    for (int i = 0; i < properties->argumentCount; ++i)
        engine->launch.arguments.append(QString::fromUtf8(properties->arguments[i]));
    return engine;
}

void NorvaEngineDestroy(NorvaEngineRef engine) {
    delete engine;
}

void NorvaEngineReloadSystemFonts(NorvaEngineRef engine) {
    if (!engine || !engine->view)
        return;
    // Child widgets without a font of their own inherit this one, so setting it on the view
    // reaches the screens below it.
    engine->view->setFont(QGuiApplication::font());
    engine->view->updateGeometry();
    engine->view->update();
}

void NorvaEngineSetNextFrameCallback(NorvaEngineRef engine, NorvaFrameCallback callback,
                                     void *userData) {
    if (!engine)
        return;
    // A null callback withdraws a request still waiting for a view, but not one already handed to
    // the view.
    engine->frameCallback = callback;
    engine->frameUserData = userData;
    armFrameCallback(engine);
}

NorvaPluginRegistrarRef NorvaEngineGetRegistrarForPlugin(NorvaEngineRef engine,
                                                         const char *pluginName) {
    if (!engine || !pluginName)
        return nullptr;
    // The lookup inserts an empty entry for a new name. Asking again for the same name gives the
    // same pointer, which the engine owns and which stays valid until the engine is destroyed.
    auto &registrar = engine->registrars[pluginName];
    if (!registrar)
        registrar = std::make_unique<NorvaPluginRegistrar>(NorvaPluginRegistrar{pluginName});
    return registrar.get();
}

NorvaViewControllerRef NorvaViewControllerCreate(int width, int height, NorvaEngineRef engine) {
    auto *controller = new NorvaViewController;
    // The controller still comes back, with both members empty, so the getters return null and the
    // caller must check them.
    if (!engine)
        return controller;
    // From here the controller deletes the engine; destroying it separately as well would free it
    // twice.
    controller->engine.reset(engine);
    auto *widget = new EngineView;
    widget->resize(width, height);
    widget->setRoot(createAppRootView(engine->launch, widget));
    engine->view = widget;
    controller->view = std::make_unique<NorvaView>(NorvaView{widget});
    armFrameCallback(engine);
    return controller;
}

void NorvaViewControllerDestroy(NorvaViewControllerRef controller) {
    if (!controller)
        return;
    // NorvaView only observes its widget, so the widget has to be deleted explicitly, and before
    // the engine whose launch data its root view was created from. If the widget is already gone,
    // the pointer is null and the delete does nothing.
    if (controller->view)
        delete controller->view->widget.data();
    delete controller;
}

NorvaEngineRef NorvaViewControllerGetEngine(NorvaViewControllerRef controller) {
    return controller ? controller->engine.get() : nullptr;
}

NorvaViewRef NorvaViewControllerGetView(NorvaViewControllerRef controller) {
    return controller ? controller->view.get() : nullptr;
}

void NorvaViewControllerForceRedraw(NorvaViewControllerRef controller) {
    if (!controller || !controller->view || !controller->view->widget)
        return;
    // Copied because the controller may be destroyed before the queued call runs. The widget is
    // also the call's context, so Qt drops the call if the widget dies first.
    QPointer<EngineView> widget = controller->view->widget;
    // After the host's current step, so the view already sits in its window.
    QMetaObject::invokeMethod(
        widget, [widget] { widget->renderFrame(); }, Qt::QueuedConnection);
}

bool NorvaViewControllerHandleTopLevelWindowProc(NorvaViewControllerRef controller,
                                                 const NorvaWindowMessage *message,
                                                 intptr_t *result) {
    Q_UNUSED(controller);
    // A close request with unsaved work on screen is held back while the user is asked; every
    // other message is the host's.
    if (!message || message->message != QEvent::Close || !message->wparam)
        return false;
    if (!WindowCloseGuard::instance().interceptClose())
        return false;
    // For a close message wparam carries the event's address. Ignoring the event is what keeps the
    // window open while the question is on show.
    reinterpret_cast<QEvent *>(message->wparam)->ignore();
    if (result)
        *result = 1;
    return true;
}

NorvaNativeWindow NorvaViewGetNativeWindow(NorvaViewRef view) {
    // Converted to QWidget * before it becomes an untyped handle, since that is the type the host
    // casts it back to. A deleted widget gives null.
    return view ? static_cast<QWidget *>(view->widget.data()) : nullptr;
}

uint32_t NorvaDesktopGetDpiForMonitor(NorvaNativeMonitor monitor) {
    const auto *screen = static_cast<QScreen *>(monitor);
    // 96 is the density at a scale of 1: a ratio of 1.25 gives 120 and 1.5 gives 144. Without a
    // monitor the unscaled 96 is returned.
    return screen ? static_cast<uint32_t>(qRound(screen->devicePixelRatio() * 96.0)) : 96;
}

} // extern "C"
