/*
 * Downloads pictures over HTTPS, decodes them on a pool thread and hands each result to everyone
 * who asked for that address. A request goes from load() through the queue to pump() and fetch(),
 * then to decode() and finish(), which alone completes the future. The fully encoded address is
 * the key for the cache, the running requests and the remembered failures. That shared state has
 * no lock, so only the decoding leaves the loader's thread and its result is queued back.
 */
#include "core/api/image_loader.h"

#include "core/api/application_network.h"
#include "core/api/tls_trust.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>

#include <memory>

namespace {
QString shown(const QUrl &url) {
    // Query strings may carry signatures; they stay out of the log.
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

Result<QImage> decodeBytes(const QByteArray &bytes, const ImageLoader::Limits &limits) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead())
        return fail(QStringLiteral("不是图片"));
    // The header's size is checked before any pixels are made. A format that cannot tell its size
    // in advance gives an invalid QSize and passes here, so the decoded image is measured again
    // below.
    if (size.isValid() &&
        (size.width() > limits.maxSize.width() || size.height() > limits.maxSize.height()))
        return fail(QStringLiteral("图片尺寸过大 %1x%2").arg(size.width()).arg(size.height()));
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("图片解码失败: %1").arg(reader.errorString()));
    if (image.width() > limits.maxSize.width() || image.height() > limits.maxSize.height())
        return fail(QStringLiteral("图片尺寸过大 %1x%2").arg(image.width()).arg(image.height()));
    return image;
}
} // namespace

ImageLoader &ImageLoader::instance() {
    // Never deleted, so the loader is not torn down among the other statics at program exit.
    static ImageLoader *loader = new ImageLoader;
    return *loader;
}

ImageLoader::ImageLoader() {
    resetForTests();
}

void ImageLoader::resetForTests(const Limits &limits) {
    limits_ = limits;
    // A picture whose header promises more than this is refused before its pixels are made.
    QImageReader::setAllocationLimit(limits.allocationLimitMb);
    cache_.clear();
    failures_.clear();
    cache_.setMaxCost(limits.cacheCostKb);
    if (network_)
        network_->deleteLater();
    // This policy lets Qt follow redirects but not from https down to http.
    network_ = newApplicationNetwork(this, QNetworkRequest::NoLessSafeRedirectPolicy);
}

Future<QImage> ImageLoader::load(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        LogUtils::e(QStringLiteral("[Image] 图片地址无效 \"%1\"").arg(shown(url)));
        return Future<QImage>::ready(fail(QStringLiteral("图片地址无效")));
    }
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const QImage *cached = cache_.object(key))
        return Future<QImage>::ready(*cached);
    // A second request for an address still being fetched shares the first one's future, so one
    // download serves both.
    if (inFlight_.contains(key))
        return inFlight_.value(key);
    // With the default 60000 ms, a failure at 5000 is repeated from memory up to 64999; at 65000
    // the address is downloaded again. The old entry stays until finish() overwrites or removes
    // it.
    const auto failed = failures_.constFind(key);
    if (failed != failures_.constEnd() &&
        Clock::instance().monotonicMs() - failed->atMs < limits_.failureMemoryMs)
        return Future<QImage>::ready(fail(failed->error));
    Future<QImage> future;
    // The entry must exist before pump() runs, because finish() finds the future to complete
    // through this map.
    inFlight_.insert(key, future);
    queue_.enqueue({url, future});
    pump();
    return future;
}

void ImageLoader::pump() {
    // Counts downloads only: a slot is given back when the reply finishes, before its picture is
    // decoded.
    while (active_ < limits_.maxConcurrent && !queue_.isEmpty()) {
        ++active_;
        fetch(queue_.dequeue());
    }
}

void ImageLoader::fetch(const Job &job) {
    QNetworkRequest request(job.url);
    request.setSslConfiguration(TlsTrust::configuration());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = network_->get(request);
    TlsTrust::watch(reply, {QStringLiteral("[TLS][Image]")});

    auto tooLarge = std::make_shared<bool>(false);
    auto timedOut = std::make_shared<bool>(false);
    // As a child of the reply, the timer goes away together with it.
    auto *timer = new ClockTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &ClockTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort() emits finished() before it returns, so the flag has to be set first for the
        // handler below to see it.
        reply->abort();
    });
    timer->start(limits_.connectTimeoutMs);
    const qint64 maxBytes = limits_.maxBytes;
    const int receiveMs = limits_.receiveTimeoutMs;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, timer, tooLarge, maxBytes, receiveMs](qint64 received, qint64 total) {
                // The first progress signal replaces the connect limit with the receive limit, and
                // each later one starts it anew. By default that is 20 s until something arrives,
                // then 30 s of silence at most.
                timer->start(receiveMs);
                // An announced total above the limit stops the download early. When the length is
                // unknown, total is -1 and only the received count applies.
                if (received > maxBytes || total > maxBytes) {
                    *tooLarge = true;
                    reply->abort();
                }
            });
    const QUrl url = job.url;
    connect(reply, &QNetworkReply::finished, this, [this, reply, timer, url, tooLarge, timedOut] {
        timer->stop();
        reply->deleteLater();
        --active_;
        pump();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Both flags are looked at before error(), since an aborted reply would otherwise be
        // reported as a plain cancel.
        if (*tooLarge)
            return finish(url, fail(QStringLiteral("图片过大")));
        if (*timedOut)
            return finish(url, fail(QStringLiteral("图片下载超时")));
        if (reply->error() != QNetworkReply::NoError)
            return finish(url, fail(reply->errorString()));
        if (status < 200 || status > 299)
            return finish(url, fail(QStringLiteral("图片下载失败 HTTP %1").arg(status)));
        decode(url, reply->readAll());
    });
}

void ImageLoader::decode(const QUrl &url, const QByteArray &bytes) {
    // The worker gets its own copy of the limits, so it reads no member of the loader while
    // resetForTests() may be changing them.
    const Limits limits = limits_;
    QPointer<ImageLoader> self(this);
    QThreadPool::globalInstance()->start([self, url, bytes, limits] {
        const Result<QImage> result = decodeBytes(bytes, limits);
        QMetaObject::invokeMethod(
            self.data(),
            [self, url, result] {
                if (self)
                    self->finish(url, result);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::finish(const QUrl &url, const Result<QImage> &result) {
    const QString key = url.toString(QUrl::FullyEncoded);
    // The entry is removed and the outcome stored before the future completes, so a caller that
    // reacts by calling load() again meets the cache or the remembered failure, not a finished
    // request.
    const Future<QImage> future = inFlight_.take(key);
    if (result.ok()) {
        // The cost is in KB and at least 1, so a tiny picture still counts. A 4096x4096 picture
        // with 4 bytes per pixel costs 65536, above the default 32768; QCache then drops it at
        // once, while the caller still gets it from result.
        const int costKb = int(qMax<qsizetype>(1, result.value().sizeInBytes() / 1024));
        cache_.insert(key, new QImage(result.value()), costKb);
        failures_.remove(key);
    } else {
        failures_.insert(key, {Clock::instance().monotonicMs(), result.error()});
        LogUtils::e(
            QStringLiteral("[Image] 图片加载失败 \"%1\" %2").arg(shown(url), result.error()));
    }
    future.complete(result);
}
