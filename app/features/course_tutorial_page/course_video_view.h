#pragma once

#include <QWidget>

class MpvVideoOutput;

// Shows a video output's frames, scaled to fit on black; tells the output its size.
class CourseVideoView : public QWidget {
    Q_OBJECT
public:
    explicit CourseVideoView(MpvVideoOutput *output, QWidget *parent = nullptr);
    bool hasShownPicture() const { return shownPicture_; }

Q_SIGNALS:
    // The first picture of the video has been drawn.
    void firstPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    MpvVideoOutput *output_;
    bool shownPicture_ = false;
};
