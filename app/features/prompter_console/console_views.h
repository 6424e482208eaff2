#pragma once

#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class SmallSpinner;

// The console's small views hold no state of their own: they show what the console hands them
// and call its actions. None of their buttons takes the keyboard focus, so Space and the arrows
// always reach the console.

class StatusChip : public QLabel {
    Q_OBJECT
public:
    StatusChip(const QString &text, const QColor &color, QWidget *parent = nullptr);
};

struct StatusBarState {
    bool connected = false;
    QString phone;
    std::optional<QString> scriptTitle;
    std::optional<QDateTime> lastCommandAt;
    bool aiOn = false;
    bool aiStarting = false;
    bool operator==(const StatusBarState &) const = default;
};

class StatusBar : public QFrame {
    Q_OBJECT
public:
    StatusBar(std::function<void()> onReconnect, std::function<void()> onOpenSettings,
              QWidget *parent = nullptr);
    void setState(const StatusBarState &state);

    QString connectionText() const;
    QString phoneText() const;
    QString titleText() const { return title_; }
    QString timeText() const;
    QString chipText() const;
    QPushButton *reconnectButton() const { return reconnect_; }
    QPushButton *settingsButton() const { return settings_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideTitle();

    QWidget *dot_;
    QLabel *connection_;
    QLabel *chip_;
    QLabel *phone_;
    QLabel *titleLabel_;
    QLabel *time_;
    QPushButton *reconnect_;
    QPushButton *settings_;
    QString title_;
};

class Panel : public QFrame {
    Q_OBJECT
public:
    Panel(const QString &title, const QString &subtitle, QWidget *child, QWidget *parent = nullptr);
};

class ActionBtn : public QPushButton {
    Q_OBJECT
public:
    ActionBtn(const QString &label, const QIcon &icon, std::function<void()> onPressed,
              QWidget *parent = nullptr);
    QString label() const { return label_; }
    // The label as drawn: whole, or cut short with an ellipsis to fit beside the icon.
    QString shownText() const;
    static constexpr int kInset = 8;
    static constexpr int kIconGap = 4;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
};

// Reacts to the raw pointer: one onDown per press, one onUp on release or when the press is
// lost (the widget hidden, the grab taken away).
class HoldBtn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;
    HoldBtn(const QString &label, const QIcon &icon, std::function<void()> onDown,
            std::function<void()> onUp, QWidget *parent = nullptr);
    bool isDown() const { return down_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void release();

    QString label_;
    QIcon icon_;
    std::function<void()> onDown_, onUp_;
    bool down_ = false;
};

class AiFollowCircleButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSide = 200;
    explicit AiFollowCircleButton(std::function<void()> onTap, QWidget *parent = nullptr);
    void setState(bool aiOn, bool aiStarting);
    QString labelText() const;
    QString noteText() const;
    bool isStarting() const { return starting_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF circle() const;

    std::function<void()> onTap_;
    SmallSpinner *spinner_;
    bool on_ = false;
    bool starting_ = false;
};

struct TransportActions {
    std::function<void()> onReset, onPrev, onNext, onToggleAi;
    std::function<void()> onRewindDown, onRewindUp, onForwardDown, onForwardUp;
    std::function<void()> onTapBody; // a press on the pad that no button takes
};

class TransportPad : public QWidget {
    Q_OBJECT
public:
    explicit TransportPad(const TransportActions &actions, QWidget *parent = nullptr);
    void setState(bool aiOn, bool aiStarting);
    AiFollowCircleButton *aiButton() const { return ai_; }
    HoldBtn *rewind() const { return rewind_; }
    HoldBtn *forward() const { return forward_; }
    ActionBtn *action(const QString &label) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> onTapBody_;
    AiFollowCircleButton *ai_;
    HoldBtn *rewind_;
    HoldBtn *forward_;
    QList<ActionBtn *> actions_;
};
