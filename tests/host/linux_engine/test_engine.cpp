// A stand-in engine for the host's tests: the embedding interface over a plain child widget.
// It writes what the host asks of it to the file in NORVA_TEST_ENGINE_LOG and obeys:
//   NORVA_TEST_ENGINE_FAIL=engine|view  start without an engine or without a view;
//   NORVA_TEST_ENGINE_CLAIM=<event type> answer that top-level event itself;
//   NORVA_TEST_ENGINE_CONTROL=<socket>   take "minimize", "state" and "close" commands.
#include "norva_engine.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

namespace {
// The file is opened and closed for each line, so an entry is written out before the next step
// runs. If it cannot be opened, the line is dropped.
void log(const QString &line) {
    QFile file(qEnvironmentVariable("NORVA_TEST_ENGINE_LOG"));
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

// The window's position and size in device pixels, as the X server has it.
QString nativeGeometry(QWidget *window) {
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Asks the server in a round trip, because Qt's own geometry is in scaled units. The reply's x
    // and y are relative to the parent window, which can be a window manager's frame.
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(
        x11->connection(),
        xcb_get_geometry(x11->connection(), static_cast<xcb_window_t>(window->winId())), nullptr);
    const QString text = reply ? QStringLiteral("%1,%2 %3x%4")
                                     .arg(reply->x)
                                     .arg(reply->y)
                                     .arg(reply->width)
                                     .arg(reply->height)
                               : QStringLiteral("unknown");
    // xcb hands the reply over to the caller; free() also accepts the null of a failed request.
    free(reply);
    return text;
}

// The flags print as 0 or 1: a shown window with the focus gives "minimized=0 active=1 visible=1".
QString windowState(QWidget *window) {
    return QStringLiteral("minimized=%1 active=%2 visible=%3")
        .arg(window->isMinimized())
        .arg(window->isActiveWindow())
        .arg(window->isVisible());
}
} // namespace

// The view and the control server are created by NorvaViewControllerCreate and deleted by
// NorvaViewControllerDestroy; both stay null when the view is made to fail.
struct NorvaEngine {
    NorvaFrameCallback callback = nullptr;
    void *userData = nullptr;
    QWidget *view = nullptr;
    QLocalServer *control = nullptr;
};
struct NorvaView {
    QWidget *widget = nullptr;
};
// Takes over the engine it is given and deletes it at the end, so the host must not destroy that
// engine again. The view is held by value, so a reference to it lasts as long as the controller.
struct NorvaViewController {
    NorvaEngine *engine = nullptr;
    NorvaView view;
    bool hasView = false;
};
struct NorvaPluginRegistrar {};

namespace {
NorvaPluginRegistrar registrar;

void startControl(NorvaEngine *engine) {
    const QString name = qEnvironmentVariable("NORVA_TEST_ENGINE_CONTROL");
    if (name.isEmpty())
        return;
    engine->control = new QLocalServer(qApp);
    engine->control->listen(name);
    QObject::connect(engine->control, &QLocalServer::newConnection, engine->control, [engine] {
        QLocalSocket *peer = engine->control->nextPendingConnection();
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [engine, peer] {
            // Looked up for each command: when startControl runs, the view has no parent yet and
            // window() would be the view itself.
            QWidget *window = engine->view->window();
            // Whatever one readyRead brings counts as a single command. A word that matches no
            // branch, such as "state", just gets the reply.
            const QByteArray command = peer->readAll().trimmed();
            if (command == "minimize")
                window->showMinimized();
            else if (command == "close")
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
            // The close is queued, so this reply is written first and still describes the open
            // window.
            peer->write(windowState(window).toUtf8() + '\n');
        });
    });
}
} // namespace

extern "C" {

NorvaEngineRef NorvaEngineCreate(const NorvaEngineProperties *properties) {
    // Returns before logging, so a start refused here leaves no engine line.
    if (qEnvironmentVariable("NORVA_TEST_ENGINE_FAIL") == QLatin1String("engine"))
        return nullptr;
    log(QStringLiteral("engine %1 %2 %3")
            .arg(QString::fromUtf8(properties->assetsPath),
                 QString::fromUtf8(properties->icuDataPath),
                 QString::fromUtf8(properties->libraryPath)));
    // Hex keeps each argument on one log line whatever bytes it holds: "ab" becomes 6162.
    for (int i = 0; i < properties->argumentCount; ++i)
        log(QStringLiteral("argument ") +
            QString::fromLatin1(QByteArray(properties->arguments[i]).toHex()));
    return new NorvaEngine;
}

// Frees just the struct, so it suits an engine that no controller has taken over.
void NorvaEngineDestroy(NorvaEngineRef engine) {
    delete engine;
}

void NorvaEngineReloadSystemFonts(NorvaEngineRef) {
    log(QStringLiteral("fonts reloaded"));
}

void NorvaEngineSetNextFrameCallback(NorvaEngineRef engine, NorvaFrameCallback callback,
                                     void *userData) {
    log(QStringLiteral("frame callback set"));
    // Stored and not cleared after use, so each later redraw calls it again.
    engine->callback = callback;
    engine->userData = userData;
}

NorvaPluginRegistrarRef NorvaEngineGetRegistrarForPlugin(NorvaEngineRef, const char *name) {
    log(QStringLiteral("plugin ") + QString::fromUtf8(name));
    return &registrar;
}

NorvaViewControllerRef NorvaViewControllerCreate(int width, int height, NorvaEngineRef engine) {
    log(QStringLiteral("controller %1x%2").arg(width).arg(height));
    auto *controller = new NorvaViewController;
    controller->engine = engine;
    // A controller comes back even without an engine or a view; the host notices through the null
    // from the matching getter.
    if (engine && qEnvironmentVariable("NORVA_TEST_ENGINE_FAIL") != QLatin1String("view")) {
        engine->view = new QWidget;
        controller->view.widget = engine->view;
        controller->hasView = true;
        // Must follow the creation of the view, since the commands act on its window.
        startControl(engine);
    }
    return controller;
}

void NorvaViewControllerDestroy(NorvaViewControllerRef controller) {
    log(QStringLiteral("controller destroyed"));
    if (controller->engine) {
        // The server goes before the view because its handlers use the view; the accepted sockets
        // are its children and go with it.
        delete controller->engine->control;
        // Deleting the view detaches it from its parent. This has to happen before the host's
        // window is destroyed, as that would delete the view as its child.
        delete controller->engine->view;
    }
    delete controller->engine;
    delete controller;
}

NorvaEngineRef NorvaViewControllerGetEngine(NorvaViewControllerRef controller) {
    return controller->engine;
}

NorvaViewRef NorvaViewControllerGetView(NorvaViewControllerRef controller) {
    return controller->hasView ? &controller->view : nullptr;
}

void NorvaViewControllerForceRedraw(NorvaViewControllerRef controller) {
    log(QStringLiteral("redraw"));
    NorvaEngine *engine = controller->engine;
    // Queued on the view, so the frame comes after the host returns to its event loop, and Qt
    // drops the call if the view is deleted first.
    QMetaObject::invokeMethod(
        engine->view,
        [engine] {
            QWidget *window = engine->view->window();
            // The entries before and after the callback show its effect: if it shows a hidden
            // window, visible goes from 0 to 1.
            log(QStringLiteral("frame ") + windowState(window));
            if (engine->callback)
                engine->callback(engine->userData);
            log(QStringLiteral("shown ") + windowState(window) + QLatin1Char(' ') +
                nativeGeometry(window));
        },
        Qt::QueuedConnection);
}

bool NorvaViewControllerHandleTopLevelWindowProc(NorvaViewControllerRef,
                                                 const NorvaWindowMessage *message,
                                                 intptr_t *result) {
    bool ok = false;
    const int claimed = qEnvironmentVariableIntValue("NORVA_TEST_ENGINE_CLAIM", &ok);
    // Logged ahead of the claim check, so the entry appears whether or not this event is claimed.
    if (message->message == QEvent::Show)
        log(QStringLiteral("top-level shown"));
    // ok is false when the variable is unset or not a number, and then no event is claimed.
    if (!ok || static_cast<int>(message->message) != claimed)
        return false;
    log(QStringLiteral("claimed %1").arg(claimed));
    // Answered and refused: a claimed close request leaves the window open.
    reinterpret_cast<QEvent *>(message->wparam)->ignore();
    *result = 1;
    return true;
}

NorvaNativeWindow NorvaViewGetNativeWindow(NorvaViewRef view) {
    return view->widget;
}

uint32_t NorvaDesktopGetDpiForMonitor(NorvaNativeMonitor monitor) {
    const auto *screen = static_cast<QScreen *>(monitor);
    // 96 dots per inch stand for scale 1, so a ratio of 1.5 gives 144 and 2 gives 192.
    return static_cast<uint32_t>(qRound(screen->devicePixelRatio() * 96.0));
}

} // extern "C"
