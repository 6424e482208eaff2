#pragma once

#include "services/speech_worker/sherpa_online_recognizer.h"

#include <QString>
#include <QVariantList>

// The worker side of the local recogniser: a message loop in a process of its own, so that a
// model that makes the speech library throw, exit or crash ends only this process. It reads
// messages from inputFd and answers on outputFd (see SherpaAsrMessages), one at a time in
// arrival order; it returns when told to close or when the UI side goes away.
class SherpaAsrWorker {
public:
    SherpaAsrWorker(int inputFd, int outputFd)
        : inputFd_(inputFd)
        , outputFd_(outputFd) {}
    int run();

private:
    bool send(const QVariant &message);
    void log(const QString &level, const QString &text);
    void onInit(const QVariantList &message);
    void onPcm(const QVariantList &message);
    void onClose();

    int inputFd_;
    int outputFd_;
    SherpaOnlineRecognizer recognizer_;
    QString lastText_;
    bool closed_ = false;
};

// The worker's entry: sends the worker's own address first, then serves messages.
int _sherpaAsrWorkerEntry(int inputFd, int outputFd);
