#pragma once

#include "core/async/result.h"
#include "services/sherpa_recognizer_settings.h"

#include <QByteArray>
#include <QString>

#include <list>
#include <vector>

struct SherpaOnnxOnlineRecognizer;
struct SherpaOnnxOnlineStream;

struct SherpaDecodeStep {
    QString text;
    bool endpoint = false;
};

// One recogniser with its one stream, over the library's C interface. Every call into the
// library is guarded: the library reports some faults by throwing C++ exceptions through its C
// functions, which are turned into failures naming the call.
class SherpaOnlineRecognizer {
public:
    SherpaOnlineRecognizer() = default;
    ~SherpaOnlineRecognizer();
    SherpaOnlineRecognizer(const SherpaOnlineRecognizer &) = delete;
    SherpaOnlineRecognizer &operator=(const SherpaOnlineRecognizer &) = delete;

    static QString libraryVersion();

    Result<Unit> create(const SherpaRecognizerSettings &settings);
    bool ready() const { return recognizer_ && stream_; }
    // Feeds samples at 16 kHz, decodes what is ready and reports the current text and whether
    // an endpoint was detected (the stream is then reset for the next utterance). After a
    // failure the next samples go to a new stream; when none can be made, ready() is false.
    Result<SherpaDecodeStep> accept(const std::vector<float> &samples);
    void release();

private:
    const char *keep(const QString &text);
    Result<SherpaDecodeStep> decode(const std::vector<float> &samples);
    // Replaces the stream; yields what went wrong as a suffix of the error text, empty if none.
    QString renewStream();

    std::list<QByteArray> strings_;
    const SherpaOnnxOnlineRecognizer *recognizer_ = nullptr;
    const SherpaOnnxOnlineStream *stream_ = nullptr;
};
