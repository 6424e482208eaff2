#pragma once

#include "widgets/board/stored_paint.h"

#include <QAbstractButton>
#include <QWidget>

class ClockTimer;
class QPainter;

// Shows a widget's tooltip after a short rest of the mouse on it instead of the style's delay.
class DelayedToolTip : public QObject {
    Q_OBJECT
public:
    static DelayedToolTip *install(QWidget *widget, int delayMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DelayedToolTip(QWidget *widget, int delayMs);
    QWidget *widget_;
    ClockTimer *timer_;
};

// A button of the board's window controls: a painted white icon, optionally with a label.
class BoardWindowButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Icon { move, pin, pinFilled, minimize, fullScreen, exitFullScreen, close };

    BoardWindowButton(Icon icon, const QString &label, QWidget *parent = nullptr);
    void setIcon(Icon icon);
    Icon iconKind() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void drawButton(QPainter &painter) const;

    Icon icon_;
    bool hovered_ = false;
    StoredPaint drawn_;
};

// The window controls at the board's top right, on one dark translucent panel: move handle,
// pin, minimise, full screen and exit.
class BoardWindowControls : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kPinnedColor = 0xFF249393;

    explicit BoardWindowControls(QWidget *parent = nullptr);

    void setState(bool alwaysOnTop, bool fullScreen);
    BoardWindowButton *moveHandle() const { return move_; }
    BoardWindowButton *pin() const { return pin_; }
    BoardWindowButton *minimizeButton() const { return minimize_; }
    BoardWindowButton *fullScreenButton() const { return fullScreen_; }
    BoardWindowButton *exitButton() const { return exit_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StoredPaint panel_;
    BoardWindowButton *move_;
    BoardWindowButton *pin_;
    BoardWindowButton *minimize_;
    BoardWindowButton *fullScreen_;
    BoardWindowButton *exit_;
};

// The connection dots at the board's top centre: green while the phone's channel is up, red
// otherwise, and blue once the phone has sent recognised text. A change cross-fades from the
// old dots to the new ones on the injectable clock.
class BoardStatusDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDot = 8;
    static constexpr int kGap = 5;
    static constexpr int kFadeMs = 100;

    explicit BoardStatusDots(QWidget *parent = nullptr);
    void setState(bool connected, bool phoneText);
    QSize sizeHint() const override;
    bool connectedShown() const { return shown_.connected; }
    bool phoneTextShown() const { return shown_.phoneText; }
    // How far the change to the shown state has come, 0 .. 1 (1: no fade running).
    qreal fadeProgress() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Dots {
        bool connected = false;
        bool phoneText = false;
        bool operator==(const Dots &other) const = default;
    };
    void paintDots(QPainter &painter, const Dots &dots, qreal opacity) const;

    Dots shown_;
    Dots fadingOut_;
    qint64 fadeStartMs_ = 0;
    ClockTimer *fadeTimer_;
};
