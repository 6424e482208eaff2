// The shared image loader against the stand-in's pictures over HTTPS: a good picture loads and
// is cached; a broken one, a header that claims 30,000 x 30,000 pixels, a page that is no
// picture, an oversized body, a missing one and every address that is not HTTPS fail, and the
// caller is told so.
#include "core/api/image_loader.h"
#include "core/utils/manual_clock.h"
#include "media_fixture.h"
#include "test_support.h"

#include <QTest>

class TestImageLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void goodPictureLoadsOnceAndIsCached();
    void badInputFails_data();
    void badInputFails();
    void oversizedBodyFails();
    void queuedBeyondTheConcurrencyLimitAllComplete();
    void aFailureIsRememberedForAWhile();
};

void TestImageLoader::init() {
    ImageLoader::instance().resetForTests();
}

void TestImageLoader::goodPictureLoadsOnceAndIsCached() {
    StandinFixture standin;
    QVERIFY(standin.started());
    const QString url = standin.api().origin() + QStringLiteral("/images/good.png");
    const Result<QImage> first = waitFor(ImageLoader::instance().load(url));
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QCOMPARE(first.value().size(), QSize(64, 64));
    const Result<QImage> second = waitFor(ImageLoader::instance().load(url));
    QVERIFY(second.ok());
    QCOMPARE(standin.requestsTo(QStringLiteral("/images/good.png")).size(), 1);
}

void TestImageLoader::badInputFails_data() {
    QTest::addColumn<QString>("address"); // "@" stands for the stand-in's origin
    QTest::addColumn<bool>("reachesServer");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("http-scheme-only") << QStringLiteral("http:") << false;
    QTest::newRow("file-scheme") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("plain-http") << QStringLiteral("http://127.0.0.1/images/good.png") << false;
    QTest::newRow("broken-png") << QStringLiteral("@/images/broken.png") << true;
    QTest::newRow("huge-png-header") << QStringLiteral("@/images/huge.png") << true;
    QTest::newRow("not-an-image") << QStringLiteral("@/images/not-image.png") << true;
    QTest::newRow("missing") << QStringLiteral("@/images/missing.png") << true;
}

void TestImageLoader::badInputFails() {
    QFETCH(QString, address);
    QFETCH(bool, reachesServer);
    StandinFixture standin;
    QVERIFY(standin.started());
    address.replace(QLatin1Char('@'), standin.api().origin());
    const Result<QImage> result = waitFor(ImageLoader::instance().load(address));
    QVERIFY(!result.ok());
    QCOMPARE(standin.api().requests().isEmpty(), !reachesServer);
    QVERIFY(standin.log().contains(QStringLiteral("[Image] ")));
}

void TestImageLoader::oversizedBodyFails() {
    StandinFixture standin;
    QVERIFY(standin.started());
    ImageLoaderLimits limits;
    limits.maxBytes = 100;
    ImageLoader::instance().resetForTests(limits);
    const Result<QImage> result = waitFor(
        ImageLoader::instance().load(standin.api().origin() + QStringLiteral("/images/good.png")));
    QVERIFY(!result.ok());
    QCOMPARE(result.error(), QStringLiteral("图片过大"));
}

void TestImageLoader::queuedBeyondTheConcurrencyLimitAllComplete() {
    StandinFixture standin;
    QVERIFY(standin.started());
    ImageLoaderLimits limits;
    limits.maxConcurrent = 1;
    ImageLoader::instance().resetForTests(limits);
    const QString origin = standin.api().origin();
    const auto good = ImageLoader::instance().load(origin + QStringLiteral("/images/good.png"));
    const auto broken = ImageLoader::instance().load(origin + QStringLiteral("/images/broken.png"));
    const auto again = ImageLoader::instance().load(origin + QStringLiteral("/images/good.png"));
    QVERIFY(waitFor(good).ok());
    QVERIFY(!waitFor(broken).ok());
    QVERIFY(waitFor(again).ok());
    // The second request for the same address shared the first download.
    QCOMPARE(standin.requestsTo(QStringLiteral("/images/good.png")).size(), 1);
}

void TestImageLoader::aFailureIsRememberedForAWhile() {
    ManualClockScope clock; // outlives the stand-in and every reply
    StandinFixture standin;
    QVERIFY(standin.started());
    ImageLoader::instance().resetForTests();
    const QString url = standin.api().origin() + QStringLiteral("/images/broken.png");
    const auto first = ImageLoader::instance().load(url);
    QVERIFY(!waitFor(first).ok());
    // A list drawn again asks again at once: the answer is the same, without a download.
    const auto again = ImageLoader::instance().load(url);
    QVERIFY(again.isFinished() && !again.result().ok());
    QCOMPARE(again.result().error(), first.result().error());
    QCOMPARE(standin.requestsTo(QStringLiteral("/images/broken.png")).size(), 1);
    clock.clock().advance(ImageLoaderLimits().failureMemoryMs);
    const auto later = ImageLoader::instance().load(url);
    QVERIFY(!waitFor(later).ok());
    QCOMPARE(standin.requestsTo(QStringLiteral("/images/broken.png")).size(), 2);
}

QTEST_MAIN(TestImageLoader)
#include "tst_media_image_loader.moc"
