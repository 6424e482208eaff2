#pragma once

#include "core/async/future.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

// A modal overlay inside the one program window. It covers the window's content with a dimmed
// backdrop, blocks pointer input to what is below and holds one card; Escape and a press and
// release outside the card reject it (each can be switched off). The toast layer stays above
// it, so errors shown while it is open are seen. Separate top-level dialogs are not used: they
// hide behind an always-on-top board and show a black backdrop without a compositor.
class OverlayDialog : public QWidget {
    Q_OBJECT
public:
    enum DialogCode { Rejected = 0, Accepted = 1 };

    struct Options {
        QColor backdrop = QColor(0, 0, 0, 138);
        bool rejectOnOutsideClick = true;
        bool rejectOnEscape = true;
        Qt::Alignment cardAlignment = Qt::AlignCenter;
    };

    // `context` is any widget of the window; without one the toast layer's window is used.
    explicit OverlayDialog(QWidget *context, Options options);
    explicit OverlayDialog(QWidget *context)
        : OverlayDialog(context, Options{}) {}
    ~OverlayDialog() override;

    // Takes ownership; the card keeps its own presses.
    void setCard(QWidget *card);
    QWidget *card() const { return card_; }

    // Shows it over the window and gives it focus; completes with the result once it has
    // closed (Rejected when it goes away unclosed). It deletes itself after closing.
    Future<int> open();
    bool isOpen() const { return opened_ && !closed_; }

    void done(int result);
    void accept() { done(Accepted); }
    void reject() { done(Rejected); }

    // True while any overlay dialog is open; key handlers of the boards leave keys alone then.
    static bool isAnyOpen() { return openCount_ > 0; }

Q_SIGNALS:
    void finished(int result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static QWidget *hostFor(QWidget *context);
    void cover();
    void focusFirstField();

    Options options_;
    QPointer<QWidget> host_;
    QPointer<QWidget> card_;
    QPointer<QWidget> focusBefore_;
    Future<int> result_;
    bool pressedOutside_ = false;
    bool opened_ = false;
    bool closed_ = false;
    static int openCount_;
};
