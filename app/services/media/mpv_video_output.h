#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>
#include <thread>

class MpvPlayer;

// The picture of a player: libmpv's software renderer draws each new frame, scaled to fit on
// black, into an image of the view's size on a thread of its own, so the screen's thread only
// paints finished images.
class MpvVideoOutput : public QObject {
    Q_OBJECT
public:
    explicit MpvVideoOutput(MpvPlayer *player, QObject *parent = nullptr);
    ~MpvVideoOutput() override;

    bool isValid() const;
    // The size, in device pixels, of the images to draw.
    void setTargetSize(const QSize &size);
    // The latest frame; null until the first picture.
    QImage frame() const;
    // How many frames were drawn so far.
    quint64 frameCount() const;

Q_SIGNALS:
    // A new frame is ready (coalesced: one signal per frame the screen has not yet taken).
    void frameReady();

private:
    struct Shared;
    void renderLoop();

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
