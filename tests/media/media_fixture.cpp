#include "media_fixture.h"

#include <QFile>
#include <QProcess>

QString MediaFixture::makeClip(const QString &path, int seconds) {
    QProcess ffmpeg;
    // Both inputs are endless generators, so "-t" is what ends the clip. The arguments go to
    // ffmpeg as a list without a shell, so a path with blanks needs no quoting.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"),
                                            QStringLiteral("error"),
                                            QStringLiteral("-y"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("testsrc=size=320x240:rate=25"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=440:sample_rate=44100"),
                                            QStringLiteral("-t"),
                                            QString::number(seconds),
                                            QStringLiteral("-c:v"),
                                            QStringLiteral("mpeg4"),
                                            QStringLiteral("-q:v"),
                                            QStringLiteral("5"),
                                            QStringLiteral("-c:a"),
                                            QStringLiteral("aac"),
                                            QStringLiteral("-movflags"),
                                            QStringLiteral("+faststart"),
                                            path});
    // waitForFinished is also false when ffmpeg could not be started, so a machine without it
    // takes this branch.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", ffmpeg.readAllStandardError().constData());
        return {};
    }
    return path;
}

MediaFixture::MediaFixture() {
    if (!standin_.started())
        return;
    clip_ = makeClip(dir_.filePath(QStringLiteral("1.mp4")));
    if (clip_.isEmpty())
        return;
    QFile::copy(clip_, dir_.filePath(QStringLiteral("2.mp4")));
    standin_.api().setMediaDir(dir_.path());
}

// Builds the address without looking for a file, so lesson 3 gets one as well.
QString MediaFixture::clipUrl(int lesson) {
    return standin_.api().origin() + QStringLiteral("/media/%1.mp4").arg(lesson);
}
