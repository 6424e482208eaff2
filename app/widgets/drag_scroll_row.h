#pragma once

#include <QScrollArea>

// A single row that scrolls sideways: by dragging it with the mouse (or a finger, a pen), or by
// a sideways wheel or trackpad; an upright wheel scrolls the page around the row. A press that
// ends without moving stays a tap on the piece under it.
class DragScrollRow : public QScrollArea {
    Q_OBJECT
public:
    explicit DragScrollRow(QWidget *parent = nullptr);

    // The row's pieces: a horizontal layout with `spacing` between them, no margins.
    void setPieces(const QList<QWidget *> &pieces, int spacing);
    QList<QWidget *> pieces() const { return pieces_; }

    // Moves that stay within this distance are taps.
    static constexpr int dragThreshold = 6;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QList<QWidget *> pieces_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPoint_;
    int pressScroll_ = 0;
};
