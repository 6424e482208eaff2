#pragma once

#include "widgets/board/stored_paint.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

class QHBoxLayout;
class QVariantAnimation;

// The horizontal position of a bottom bar's row. The screen that shows the bar owns it, so the
// position survives a rebuild of the row.
class BoardBottomBarScroll : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    qreal offset() const { return offset_; }
    qreal maxExtent() const { return maxExtent_; }
    bool hasClient() const { return hasClient_; }
    void jumpTo(qreal offset);
    // Set by the row that shows it.
    void attach(qreal maxExtent);
    void detach() { hasClient_ = false; }

Q_SIGNALS:
    void changed();

private:
    qreal offset_ = 0;
    qreal maxExtent_ = 0;
    bool hasClient_ = false;
};

// One action chip of a board's bottom bar: its label in its accent colour; an active chip sits
// on the accent, an inactive one on white. It never takes the keyboard focus, so the board's
// keys keep working.
class BoardBottomBarAction : public QAbstractButton {
    Q_OBJECT
public:
    BoardBottomBarAction(const QString &label, QColor color, bool active,
                         std::function<void()> onTap, QWidget *parent = nullptr);

    void setLook(const QString &label, QColor color, bool active);
    QColor color() const { return color_; }
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    void drawChip(QPainter &painter) const;

    QColor color_;
    bool active_ = false;
    bool hovered_ = false;
    // Setting a label's text on every frame cost more than the text list itself.
    StoredPaint drawn_;
};

// The chips of a bottom bar in one line that scrolls sideways: by the mouse wheel, and by the
// chevrons shown at each side that still hides chips.
class BoardBottomBarScrollRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 8;
    static constexpr int kChipGap = 3;
    static constexpr int kHintWidth = 36;
    static constexpr int kHintStep = 120;
    static constexpr int kHintAnimationMs = 220;

    explicit BoardBottomBarScrollRow(BoardBottomBarScroll *controller, QWidget *parent = nullptr);
    ~BoardBottomBarScrollRow() override;

    // Replaces the row's children (chips and gaps) in order; takes ownership.
    void setChildren(const QList<QWidget *> &children);
    void setController(BoardBottomBarScroll *controller);
    bool canScrollLeft() const { return canScrollLeft_; }
    bool canScrollRight() const { return canScrollRight_; }
    // Moves the row by `delta`, animated as a chevron's tap does.
    void scrollBy(qreal delta);
    QWidget *strip() const { return strip_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void syncOverflow();
    qreal maxExtent() const;

    QPointer<BoardBottomBarScroll> controller_;
    QWidget *strip_;
    QHBoxLayout *stripLayout_;
    QWidget *leftHint_;
    QWidget *rightHint_;
    QVariantAnimation *animation_;
    bool canScrollLeft_ = false;
    bool canScrollRight_ = false;
};

// A board's bottom bar: 64 px of black at 80 % with a thin light top border around the chip
// row; a drag that starts on the bar itself (not on a chip) moves the window.
class BoardBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    explicit BoardBottomBar(BoardBottomBarScroll *controller, QWidget *parent = nullptr);
    BoardBottomBarScrollRow *row() const { return row_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    BoardBottomBarScrollRow *row_;
};
