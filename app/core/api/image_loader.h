#pragma once

#include "core/async/future.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QQueue>
#include <QSize>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// What the image loader accepts, and how much it does at once.
struct ImageLoaderLimits {
    qint64 maxBytes = 8 * 1024 * 1024;
    QSize maxSize = QSize(4096, 4096);
    int allocationLimitMb = 128; // what QImageReader may allocate for one picture
    int cacheCostKb = 32 * 1024;
    int maxConcurrent = 4;
    int connectTimeoutMs = 20000;
    int receiveTimeoutMs = 30000;
    // A picture that failed is not asked for again within this time (lists re-render often).
    int failureMemoryMs = 60000;
};

// The one loader of pictures from the service (the customer-service QR code, course posters):
// HTTPS only, with the program's certificate trust; a cap on the bytes read and on the picture's
// size before it is decoded; decoding off the screen's thread; a small cache; a few downloads
// at a time, the rest queued. A failure is logged and handed back, and the caller shows its own
// fallback picture; the same address fails at once for a while after that.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    using Limits = ImageLoaderLimits;

    static ImageLoader &instance();

    Future<QImage> load(const QString &url);

    Limits limits() const { return limits_; }
    // Tests: other limits, an empty cache and a fresh network manager.
    void resetForTests(const Limits &limits = {});

private:
    struct Job {
        QUrl url;
        Future<QImage> future;
    };

    ImageLoader();
    void pump();
    void fetch(const Job &job);
    void finish(const QUrl &url, const Result<QImage> &result);
    void decode(const QUrl &url, const QByteArray &bytes);

    Limits limits_;
    QNetworkAccessManager *network_ = nullptr;
    QCache<QString, QImage> cache_;
    QHash<QString, Future<QImage>> inFlight_;
    struct Failure {
        qint64 atMs;
        QString error;
    };
    QHash<QString, Failure> failures_;
    QQueue<Job> queue_;
    int active_ = 0;
};
