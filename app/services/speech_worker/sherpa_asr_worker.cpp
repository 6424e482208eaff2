/*
 * Serves the recogniser from a blocking read loop: bytes become messages, messages become
 * recogniser calls, and the outcomes go back as tagged lists. The first message sent is the
 * exception, a plain string with the worker's address. Audio has an effect only after a successful
 * "init"; a failed "init" or chunk is reported and the loop goes on. The loop ends on "close", at
 * the end of the input or on an unreadable frame.
 */
#include "services/speech_worker/sherpa_asr_worker.h"

#include "services/asr_model_check.h"
#include "services/sherpa_asr_messages.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <cerrno>
#include <unistd.h>

namespace {

// The stack field carries the name of the step that failed, and the configuration is cut by
// _truncateJson to keep the message short.
QString initError(const QString &error, const QString &stack, const QVariant &config) {
    return QStringLiteral("phase=init; error=%1; stack=%2; config=%3")
        .arg(error, stack, _truncateJson(config));
}

} // namespace

int _sherpaAsrWorkerEntry(int inputFd, int outputFd) {
    SherpaAsrWorker worker(inputFd, outputFd);
    return worker.run();
}

// Repeats until the whole frame is out, since write may take only part of it: if it takes 100 of
// 250 bytes, the next call starts at offset 100 with 150 left. Stopping halfway would make the
// reader take later bytes for the rest of this frame.
bool SherpaAsrWorker::send(const QVariant &message) {
    const QByteArray frame = SherpaAsrMessages::encode(message);
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t n =
            ::write(outputFd_, frame.constData() + written, size_t(frame.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

void SherpaAsrWorker::log(const QString &level, const QString &text) {
    send(QVariantList{QStringLiteral("log"), level, text});
}

int SherpaAsrWorker::run() {
    if (!send(QStringLiteral("sherpa_asr:%1").arg(QCoreApplication::applicationPid())))
        return 1;
    SherpaAsrMessages::Reader reader;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (!closed_) {
        const ssize_t n = ::read(inputFd_, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the UI side is gone
        reader.append(chunk.left(n));
        // One read may bring several messages or only part of one, so everything complete is
        // handled before reading again. Testing closed_ here leaves messages queued behind "close"
        // unhandled.
        while (!closed_) {
            const auto message = reader.next();
            if (!message)
                break;
            // Messages that are not lists are skipped; an empty list gives an empty tag and
            // matches no branch.
            if (message->typeId() != QMetaType::QVariantList)
                continue;
            const QVariantList list = message->toList();
            const QString tag = list.value(0).toString();
            if (tag == QLatin1String("init"))
                onInit(list);
            else if (tag == QLatin1String("pcm"))
                onPcm(list);
            else if (tag == QLatin1String("close"))
                onClose();
        }
        // next() returns nothing both for an incomplete frame and for a broken one; only this test
        // tells them apart.
        if (reader.failed()) {
            log(QStringLiteral("E"),
                QStringLiteral("[sherpa_asr] unreadable message from the UI side; worker ends"));
            break;
        }
    }
    // Needed when the loop ended without "close"; after onClose the handles are already null and
    // this does nothing.
    recognizer_.release();
    return 0;
}

// Parses, checks and then builds, and stops at the first failure with an error message. An earlier
// recogniser survives a failure in the first two steps, because only create releases it.
void SherpaAsrWorker::onInit(const QVariantList &message) {
    const QVariant config = message.size() > 1 ? message.at(1) : QVariant();
    auto settings = SherpaRecognizerSettings::fromJson(QJsonObject::fromVariantMap(config.toMap()));
    if (!settings) {
        send(QVariantList{QStringLiteral("error"),
                          initError(settings.error(),
                                    QStringLiteral("SherpaRecognizerSettings::fromJson"), config)});
        return;
    }
    if (auto checked = AsrModelCheck::check(settings.value()); !checked) {
        send(QVariantList{
            QStringLiteral("error"),
            initError(checked.error(), QStringLiteral("AsrModelCheck::check"), config)});
        return;
    }
    log(QStringLiteral("I"),
        QStringLiteral("[sherpa_asr] speech library %1; building the recogniser")
            .arg(SherpaOnlineRecognizer::libraryVersion()));
    if (auto created = recognizer_.create(settings.value()); !created) {
        send(QVariantList{
            QStringLiteral("error"),
            initError(created.error(), QStringLiteral("SherpaOnlineRecognizer::create"), config)});
        return;
    }
    // Otherwise a first partial equal to the last text of the previous recogniser would be held
    // back.
    lastText_.clear();
    send(QVariantList{QStringLiteral("ready")});
}

void SherpaAsrWorker::onPcm(const QVariantList &message) {
    if (!recognizer_.ready())
        return;
    const QByteArray bytes = message.value(1).toByteArray();
    auto step = recognizer_.accept(_pcmInt16LeToFloat32(bytes));
    if (!step) {
        send(QVariantList{
            QStringLiteral("error"),
            QStringLiteral(
                "phase=decode; pcm_bytes=%1; error=%2; stack=SherpaOnlineRecognizer::accept")
                .arg(bytes.size())
                .arg(step.error())});
        return;
    }
    // Repeated text is sent once: results "a", "a", "ab" give the partials "a" and "ab". The
    // endpoint below does not look at lastText_, so it is sent even when its text has just gone
    // out as a partial.
    if (!step.value().text.isEmpty() && step.value().text != lastText_) {
        lastText_ = step.value().text;
        send(QVariantList{QStringLiteral("partial"), step.value().text});
    }
    if (step.value().endpoint && !step.value().text.isEmpty())
        send(QVariantList{QStringLiteral("endpoint"), step.value().text});
}

// Releases before answering, so the library's objects are gone by the time the UI side hears
// "closed".
void SherpaAsrWorker::onClose() {
    recognizer_.release();
    lastText_.clear();
    send(QVariantList{QStringLiteral("closed")});
    closed_ = true;
}
