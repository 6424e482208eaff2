#pragma once

#include "core/utils/toast_layer.h"
#include "standin_fixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

// What the tool's model and screen tests set up alike for each case: the stand-in with the demo
// account signed in, a window of the given size hosting the toasts (shown by whoever needs it),
// and a folder for the case's files.
class MediaToolFixture {
public:
    explicit MediaToolFixture(const QSize &windowSize) {
        if (standin.started())
            standin.signInDemo();
        window.resize(windowSize);
        ToastLayer::instance().setHost(&window);
    }
    ~MediaToolFixture() { ToastLayer::instance().setHost(nullptr); }

    // The text of the toast on screen; "" when none shows.
    static QString lastToast() {
        QLabel *text = ToastLayer::instance().currentText();
        return text ? text->text() : QString();
    }

    QTemporaryDir files;
    StandinFixture standin;
    QWidget window;
};
