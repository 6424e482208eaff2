// The libmpv player and its software video output against clips that the stand-in serves over
// HTTPS with the test CA: the first picture arrives, pausing and seeking reach the library, a
// missing clip reports its failure, and the library runs with certificate checks on and without
// an outside downloader.
#include "media_fixture.h"
#include "services/media/media_playback.h"
#include "services/media/mpv_core.h"
#include "services/media/mpv_player.h"
#include "services/media/mpv_video_output.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <mpv/client.h>

namespace {
// Plays clips through the libmpv player and reads the outcome back from the library, its signals
// and the drawn frames. Every test creates its own player; the playback tests also create a
// fixture and attach a sized output before opening a clip. The library works asynchronously, so
// effects are polled with a timeout instead of being checked right after a call. The helper here
// asks the core's handle for an option by name; mpv allocates that text, so it must be released
// with mpv_free once copied.
QString mpvOption(MpvPlayer &player, const char *name) {
    char *value = mpv_get_property_string(player.core()->handle(), name);
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}
} // namespace

class TestMediaPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unsafeDefaultsAreOff();
    void firstPictureOfAClipOverHttps();
    void pauseAndSeekReachTheLibrary();
    void aMissingClipReportsItsFailure();
};

void TestMediaPlayer::unsafeDefaultsAreOff() {
    QVERIFY(MediaPlayback::ensureInitialized());
    MpvPlayer player;
    QVERIFY(player.isValid());
    // Reading the values back from the library shows what is in force, not merely what was
    // requested.
    QCOMPARE(mpvOption(player, "tls-verify"), QStringLiteral("yes"));
    QCOMPARE(mpvOption(player, "ytdl"), QStringLiteral("no"));
    QCOMPARE(mpvOption(player, "config"), QStringLiteral("no"));
    QCOMPARE(mpvOption(player, "load-scripts"), QStringLiteral("no"));
}

void TestMediaPlayer::firstPictureOfAClipOverHttps() {
    MediaFixture media;
    QVERIFY2(media.ready(), qPrintable(media.error()));
    MpvPlayer player;
    MpvVideoOutput output(&player);
    QVERIFY(output.isValid());
    output.setTargetSize(QSize(480, 270));
    // Both spies exist before open is called, so no early signal can be missed.
    QSignalSpy loaded(&player, &MpvPlayer::fileLoaded);
    QSignalSpy failed(&player, &MpvPlayer::loadFailed);
    QVERIFY(player.open(media.clipUrl(1)).ok());
    QTRY_VERIFY_WITH_TIMEOUT(output.frameCount() > 0, 10000);
    QVERIFY(failed.isEmpty());
    QCOMPARE(loaded.size(), 1);
    const QImage frame = output.frame();
    QCOMPARE(frame.size(), QSize(480, 270));
    // The test pattern fills the middle with colour; the sides of a 4:3 clip are black bars.
    QCOMPARE(qAlpha(frame.pixel(240, 135)), 255);
    QVERIFY(QColor(frame.pixel(240, 135)) != QColor(Qt::black));
    // At 270 high, a 4:3 picture is 360 wide, which leaves a bar of (480 - 360) / 2 = 60 pixels on
    // each side. Column 5 lies inside the left bar and column 240 in the middle of the picture.
    QCOMPARE(QColor(frame.pixel(5, 135)), QColor(Qt::black));
    QTRY_VERIFY_WITH_TIMEOUT(player.state().durationS > 2.5, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(player.state().positionS > 0.2, 5000);
    QVERIFY(!media.standin().requestsTo(QStringLiteral("/media/1.mp4")).isEmpty());
}

void TestMediaPlayer::pauseAndSeekReachTheLibrary() {
    MediaFixture media;
    QVERIFY2(media.ready(), qPrintable(media.error()));
    MpvPlayer player;
    MpvVideoOutput output(&player);
    output.setTargetSize(QSize(320, 240));
    QVERIFY(player.open(media.clipUrl(2)).ok());
    QTRY_VERIFY_WITH_TIMEOUT(output.frameCount() > 0, 10000);
    player.pause();
    // The pause must have taken effect before the seek, otherwise playback would run on and leave
    // the 0.3 second window around the target.
    QTRY_VERIFY_WITH_TIMEOUT(player.state().paused, 5000);
    player.seek(2.0);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.state().positionS - 2.0) < 0.3, 5000);
    player.setMuted(true);
    QTRY_VERIFY_WITH_TIMEOUT(player.state().muted, 5000);
    player.togglePause();
    QTRY_VERIFY_WITH_TIMEOUT(!player.state().paused, 5000);
}

void TestMediaPlayer::aMissingClipReportsItsFailure() {
    MediaFixture media;
    QVERIFY2(media.ready(), qPrintable(media.error()));
    MpvPlayer player;
    MpvVideoOutput output(&player);
    output.setTargetSize(QSize(320, 240));
    QSignalSpy failed(&player, &MpvPlayer::loadFailed);
    // Opening succeeds even for a missing clip, because it only hands the address over; the
    // failure arrives later through loadFailed.
    QVERIFY(player.open(media.clipUrl(3)).ok());
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 10000);
    QCOMPARE(output.frameCount(), quint64(0));
}

QTEST_MAIN(TestMediaPlayer)
#include "tst_media_player.moc"
