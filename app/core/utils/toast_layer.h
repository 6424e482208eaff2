#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The toast layer over the main window: short text toasts in its middle and the busy box of
// `Loading`. The application root mounts it on its window; until then toasts are only logged.
// Toasts let pointer input through to the screen below.
class ToastLayer : public QObject {
    Q_OBJECT
public:
    static ToastLayer &instance();

    void setHost(QWidget *window);
    QWidget *host() const { return host_; }

    // A short toast in the middle of the window; server texts are shown as plain text, and a
    // text of more than a few hundred characters is cut (marked with "…").
    void showText(const QString &text);
    // Dismisses every toast and overlay, the busy box included.
    void dismissAll();

    // Mounts an overlay (such as the busy box) centred in the window until it is closed or
    // everything is dismissed; takes ownership. False, and the overlay is deleted, without a host.
    bool mountOverlay(QWidget *overlay);
    // The text toast on screen, if any (for the views that need to know).
    QLabel *currentText() const { return text_; }
    QList<QWidget *> overlays() const;
    // Puts the toasts back on top after an overlay dialog opened over the window.
    void raiseAbove();

    static constexpr int textDurationMs = 2000;
    static constexpr int fadeMs = 250;

Q_SIGNALS:
    void toastShown(const QString &text);
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ToastLayer() = default;
    void placeAll();
    void place(QWidget *widget);
    void fadeOutText();

    QPointer<QWidget> host_;
    QPointer<QLabel> text_;
    QList<QPointer<QWidget>> overlays_;
};
