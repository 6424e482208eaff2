/*
 * Times the window's handling of each UpdateRequest, the event on which Qt repaints a top-level
 * widget, and appends the milliseconds to frameMs while recording is set.
 */
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <vector>

// The program's window: measures every frame it draws while recording.
class TimedWindow : public QWidget {
public:
    std::vector<double> frameMs;
    bool recording = false;

protected:
    bool event(QEvent *event) override {
        if (event->type() != QEvent::UpdateRequest || !recording)
            return QWidget::event(event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = QWidget::event(event);
        frameMs.push_back(timer.nsecsElapsed() / 1e6);
        return handled;
    }
};
