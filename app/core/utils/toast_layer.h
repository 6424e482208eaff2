#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The toast layer over the main window: short text toasts in its middle and the busy box of
// `Loading`. The application root mounts it on its window; until then toasts are only logged.
class ToastLayer : public QObject {
    Q_OBJECT
public:
    static ToastLayer &instance();

    void setHost(QWidget *window);
    QWidget *host() const { return host_; }

    // A short toast in the middle of the window; server texts are shown as plain text.
    void showText(const QString &text);
    // Dismisses every toast and overlay, the busy box included.
    void dismissAll();

Q_SIGNALS:
    void toastShown(const QString &text);
    void dismissed();

private:
    QPointer<QWidget> host_;
};
