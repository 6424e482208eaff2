#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

// An on/off switch in the accent colour.
class ShellToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShellToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(44, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A check box in the accent colour.
class ShellCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShellCheckBox(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "女主播" (0) and "男主播" (1) in a 196 px pill; the selected segment is a white chip that
// slides over in 180 ms. Tapping a segment reports its number.
class GenderSegmentedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int pillWidth = 196;
    static constexpr int animationMs = 180;

    explicit GenderSegmentedControl(QWidget *parent = nullptr);
    int value() const { return value_; }
    void setValue(int value);

Q_SIGNALS:
    void valueReported(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int segmentAt(const QPoint &position) const;

    int value_ = 0;
    int hovered_ = -1;
    double chip_ = 0; // where the white chip stands: 0 over "女主播", 1 over "男主播"
    QVariantAnimation *slide_;
};

// The level meter: 28 thin bars in a 72 px box, rising from its bottom.
class MicLevelBars : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 72;

    explicit MicLevelBars(QWidget *parent = nullptr);
    void setLevels(const QList<double> &levels);
    const QList<double> &levels() const { return levels_; }
    // The drawn height of a bar for a level, within the box's inner height.
    static double barHeight(double level);

Q_SIGNALS:
    // After each paint (the meter's latency benchmark).
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<double> levels_;
};

// The drop-down button of the microphone choice: a microphone icon, its label, a down arrow.
class MicPickerButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 280;
    explicit MicPickerButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(pickerWidth, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An entry of the microphone menu: a device label wrapped onto at most two lines, the rest of
// a longer label elided. A tap reports chosen().
class MicMenuEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxLines = 2;
    static constexpr int entryWidth = MicPickerButton::pickerWidth;
    static constexpr int padding = 12;

    explicit MicMenuEntry(const QString &label, QWidget *parent = nullptr);
    const QStringList &lines() const { return lines_; }
    // Marked by the menu's keyboard navigation.
    void setHighlighted(bool on);
    QSize sizeHint() const override;
    // The label broken into at most `maxLines` lines of `width`, the last one elided.
    static QStringList wrapLabel(const QString &label, const QFont &font, int width);

Q_SIGNALS:
    void chosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStringList lines_;
    bool highlighted_ = false;
};

// A row of the basic tab: title (15 px), a help icon with the help text as its tooltip, and
// the control at the right end.
QWidget *makeSettingRow(const QString &title, const QString &help, QWidget *control);
