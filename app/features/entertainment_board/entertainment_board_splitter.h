#pragma once

#include <QWidget>

// The bar between the prompter area and the lower panel: a rounded 16 px strip with an
// up-down arrow at each end of three grip lines, brighter while hovered or dragged. A vertical
// drag reports its movement; the owner clamps the height.
class EntertainmentBoardSplitter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 16;
    static constexpr int kToolTipDelayMs = 450;

    explicit EntertainmentBoardSplitter(QWidget *parent = nullptr);
    void setLit(bool lit);
    bool isLit() const { return lit_; }

Q_SIGNALS:
    void hoverChanged(bool hovered);
    void dragStarted();
    void dragged(qreal delta);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void endDrag();

    bool lit_ = false;
    bool dragging_ = false;
    qreal lastY_ = 0;
};
