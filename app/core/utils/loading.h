#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ProgressValue;

// A shown busy box; closing it leaves every other toast and box alone. Empty when there was no
// window.
class LoadingHandle {
public:
    LoadingHandle() = default;
    explicit LoadingHandle(QWidget *box)
        : box_(box) {}
    bool isShown() const { return !box_.isNull(); }
    void close() const { delete box_.data(); }

private:
    QPointer<QWidget> box_;
};

// The modal-looking progress toast: a 180 x 180 box in the middle of the window with a spinner
// and a title, or the title followed by a percentage. It has no timeout and lets pointer input
// through, so a busy screen disables its own controls.
class Loading {
public:
    static constexpr QRgb accentColor = 0xFF249393;
    static constexpr int boxSize = 180;

    static LoadingHandle show(const QString &title = QStringLiteral("进度"),
                              ProgressValue *compressProgress = nullptr);
    // Closes this busy box only: an error toast shown while it was up stays on screen.
    static void hide(const LoadingHandle &handle);
};
