#pragma once

#include "core/constants/prompter_fonts.h"
#include "widgets/drag_scroll_row.h"

#include <QColor>
#include <QList>

// A small square in a palette colour; the chosen one carries the mark "✌️".
class ColorChip : public QWidget {
    Q_OBJECT
public:
    ColorChip(const QColor &color, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QColor color() const { return color_; }
    // What the chip shows on its face: the mark when chosen, else nothing.
    QString mark() const;

    static constexpr int side = 30;
    static const QColor markColor;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor color_;
    bool selected_ = false;
};

// The 14 colours of a palette in one row that scrolls sideways. A tap on a chip that is not
// chosen reports it; a tap on the chosen chip does nothing.
class ColorChipRow : public DragScrollRow {
    Q_OBJECT
public:
    explicit ColorChipRow(const QList<QColor> &palette, QWidget *parent = nullptr);
    void setSelected(int index);
    ColorChip *chip(int index) const;

Q_SIGNALS:
    void chosen(int index);

private:
    QList<ColorChip *> chips_;
    int selected_ = -1;
};

// A dark box with a font's name written in that very font; the chosen one has a white border.
class FontChoiceBox : public QWidget {
    Q_OBJECT
public:
    FontChoiceBox(const PrompterFontChoice &choice, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString key() const { return key_; }
    QString name() const { return name_; }

    static constexpr int boxWidth = 80;
    static constexpr int boxHeight = 40;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString name_;
    QString key_;
    bool selected_ = false;
};

// The font choices in one row that scrolls sideways; reports a tapped choice that is not chosen.
class FontChoiceRow : public DragScrollRow {
    Q_OBJECT
public:
    explicit FontChoiceRow(QWidget *parent = nullptr);
    void setSelectedKey(const QString &key);
    FontChoiceBox *box(int index) const;

Q_SIGNALS:
    void chosen(const QString &key);

private:
    QList<FontChoiceBox *> boxes_;
};
