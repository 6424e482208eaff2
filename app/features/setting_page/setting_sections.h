#pragma once

#include <QScrollArea>

class QLabel;
class QVBoxLayout;

// The body of a settings panel: black, as wide as it is given, scrolling upright, with
// sections under a TitleComponent heading each, separated by thin white dividers.
class SettingSections : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingSections(QWidget *parent = nullptr);

    // A section whose control sits below its heading; `value`, when given, is shown at the
    // right of the heading. Yields the section (to find it in tests).
    QWidget *addSection(const QString &title, QWidget *control, QLabel *value = nullptr);
    // A section whose control sits at the right end of its heading row.
    QWidget *addRowSection(const QString &title, QWidget *control);

    // The whole content's height, so a dialog can be as high as its content allows.
    QSize sizeHint() const override;

    // The number beside a slider's heading.
    static QLabel *valueLabel(QWidget *parent = nullptr);

private:
    QWidget *section(const QString &title, QWidget *trailing, QWidget *below);

    QWidget *content_;
    QVBoxLayout *column_;
    int sections_ = 0;
};
