#pragma once

#include <QByteArray>
#include <QObject>

// The live PCM stream of one capture: 16 kHz mono signed 16-bit little-endian. Chunks hold
// whole samples only: an odd byte from the platform is kept for the next chunk.
class RecordStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void push(const QByteArray &bytes);
    void end(const QString &error = {});
    bool ended() const { return ended_; }

Q_SIGNALS:
    void data(const QByteArray &chunk);
    // The stream failed (the microphone disappeared); done() follows.
    void error(const QString &error);
    void done();

private:
    QByteArray carry_;
    bool ended_ = false;
};
