#pragma once

#include <QWidget>

#include <functional>

// The engine's view: the one child widget the host puts into its top-level window. It holds
// the application's root view and reports each drawn frame, including frames rendered while
// the window is still hidden.
class EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget *parent = nullptr);

    void setRoot(QWidget *root);
    void setNextFrameCallback(std::function<void()> callback);
    // Renders one frame now, even when the view is not on screen yet.
    void renderFrame();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void frameDrawn();

    QWidget *root_ = nullptr;
    std::function<void()> nextFrame_;
};
