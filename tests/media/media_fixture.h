#pragma once

#include "standin_fixture.h"

#include <QTemporaryDir>

// The in-process stand-in with course clips made by ffmpeg for this run: "1.mp4" and "2.mp4"
// play (3 s, 320 x 240, with sound); "3.mp4" is missing, so that lesson fails to load.
class MediaFixture {
public:
    MediaFixture();
    bool ready() const { return standin_.started() && !clip_.isEmpty(); }
    QString error() const {
        return standin_.started() ? QStringLiteral("ffmpeg made no clip") : standin_.error();
    }
    StandinFixture &standin() { return standin_; }
    QString clipUrl(int lesson);
    QString mediaDir() const { return dir_.path(); }

    // Makes a clip with ffmpeg; empty on failure.
    static QString makeClip(const QString &path, int seconds = 3);

private:
    StandinFixture standin_;
    QTemporaryDir dir_;
    QString clip_;
};
