#pragma once

#include "models/word_item.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>

class QPushButton;

// The orange corner ribbon "置顶" of a pinned script.
class WidgetTopRibbon : public QWidget {
    Q_OBJECT
public:
    explicit WidgetTopRibbon(int size = 46, QWidget *parent = nullptr);
    static constexpr QRgb color = 0xFFFF8A00;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The ribbon's shape: the triangle over the square's top and left sides.
class _RibbonClipper {
public:
    static QPainterPath getClip(const QSizeF &size);
};

// A line of text cut with an ellipsis to its width (at most `lines` lines), painted as text.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    ElidedText(const QString &text, int lines, QWidget *parent = nullptr);
    QString text() const { return text_; }
    // What is painted at the current width: the lines, the last one cut.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList linesFor(int width) const;

    QString text_;
    int lines_;
};

// One script in the picker: bold title, grey description, time, folder tag and "推送". The card
// itself does not react to taps; a pinned script carries the corner ribbon. It fades in when
// first shown.
class WidgetWordItem : public QWidget {
    Q_OBJECT
public:
    // onPush gets the script id and the folder index; a script without an id pushes nothing.
    WidgetWordItem(const WordItem &item, int folderIndex,
                   std::function<void(qint64 id, int folderIndex)> onPush,
                   QWidget *parent = nullptr);

    const WordItem &item() const { return item_; }
    QPushButton *pushButton() const { return push_; }
    bool hasRibbon() const { return ribbon_ != nullptr; }
    // The first 16 characters of the update time (date, hours and minutes), else of the
    // creation time; empty when the script has neither.
    static QString shownTime(const WordItem &item);

    static constexpr int fadeMs = 500;
    static constexpr int radius = 10;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WordItem item_;
    int folderIndex_;
    std::function<void(qint64, int)> onPush_;
    QPushButton *push_;
    WidgetTopRibbon *ribbon_ = nullptr;
    ElidedText *time_ = nullptr;
    QWidget *tagFrame_ = nullptr;
    bool fadedIn_ = false;
};
