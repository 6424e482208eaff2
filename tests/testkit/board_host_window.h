#pragma once

#include "core/utils/toast_layer.h"
#include "core/window/window_manager.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

// The program's window with a board page filling it, the window manager following the page and
// the toasts shown on the window; all of it undone when it goes.
template <typename Page> struct BoardHostWindow {
    QWidget window;
    QPointer<Page> page;
    template <typename Args> BoardHostWindow(const Args &args, QSize size) {
        window.resize(size);
        page = new Page(args, &window);
        page->setGeometry(window.rect());
        WindowManager::instance().ensureInitialized(page);
        ToastLayer::instance().setHost(&window);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the board's test window was not exposed");
    }
    ~BoardHostWindow() {
        delete page;
        ToastLayer::instance().setHost(nullptr);
        WindowManager::instance().resetForTests();
    }
};
