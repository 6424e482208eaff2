// The audio and video tool in the real program against the stand-in: a short clip made with
// ffmpeg chosen through the platform's file dialog, its upload shown by the progress toast,
// the transcript awaited in the edit dialog and saved, and the script list shown after; then
// an empty recording, whose refusal by the service the user sees while the tool stays.
#include "import_tool_run.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace ScreenPixels;

constexpr QRgb kAccent = ImportToolRun::accent;
const QString kTranscript = QStringLiteral("窗口里等到的转写文本");

bool makeClip(const QString &path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15",
                  "-f", "lavfi", "-i", "sine=frequency=440", "-t", "2", "-c:v", "mpeg4", "-c:a",
                  "aac", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Dark pixels of a toast in a band of rows around `dy` from the window's middle.
int darkAround(const QImage &shot, int dy) {
    const QRect band(shot.width() / 2 - 80, shot.height() / 2 + dy - 6, 160, 12);
    int dark = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            dark += shot.pixelColor(x, y).lightness() < 90 ? 1 : 0;
    return dark;
}
// The 180 x 180 progress box in the middle of the window (dark well above its middle too).
bool progressBoxShown(const QImage &shot) {
    return darkAround(shot, 0) > 800 && darkAround(shot, -70) > 800;
}
// A text toast: a dark strip in the middle, only a few lines high.
bool textToastShown(const QImage &shot) {
    return darkAround(shot, 0) > 800 && darkAround(shot, -70) < 100;
}

struct MediaTool : ImportToolRun {
    StandinProcess standin;
    QString token;

    explicit MediaTool(const QStringList &arguments)
        : standin(arguments) {}
    bool start() {
        if (!standin.started())
            return false;
        token = standin.signIn(QStringLiteral("media-test"));
        return open(standin.port(), ProgramRun::Start{token, QStringLiteral("/video-script")});
    }
    QPoint box() const { return QPoint((frame.width() + 260) / 2, 300); }
    bool choose(const QString &path) const { return ImportToolRun::choose(box(), path); }
    QString contentOf(const QString &title) const { return standin.scriptContent(token, title); }
};
} // namespace

class TestVideoScriptWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir files_;
    QString clip_;

private Q_SLOTS:
    void initTestCase() {
        clip_ = files_.filePath(QStringLiteral("live-clip.mp4"));
        if (!makeClip(clip_))
            QSKIP("ffmpeg could not make the clip: run tools/install-deps.sh");
    }

    void clipIsTranscribedIntoANewScript() {
        // The upload's answer is held back a moment, so its progress toast can be seen; the
        // job ends on the first status query.
        MediaTool tool({QStringLiteral("--transcribe-polls"), QStringLiteral("1"),
                        QStringLiteral("--transcribe-text"), kTranscript,
                        QStringLiteral("--reply-delay"),
                        QStringLiteral("/api/transcribe/upload=3000")});
        QVERIFY(tool.start());
        // The empty card with its film reel, no start button yet.
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), tool.contentArea(), kAccent, 16) > 500, 15000);
        QVERIFY(ImportToolRun::accentCentre(tool.shot(), tool.belowBox()).isNull());
        QVERIFY(tool.choose(clip_));
        const QPoint start = tool.startButton();
        QVERIFY(!start.isNull());
        tool.program->click(tool.window, start);
        QTRY_VERIFY_WITH_TIMEOUT(progressBoxShown(tool.shot()) && !dimmed(tool.shot()), 3000);
        // Then the edit dialog waits for the transcript; saving works once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(tool.shot()), 10000);
        QVERIFY(tool.saveEditDialog(30000));
        QTRY_COMPARE_WITH_TIMEOUT(tool.contentOf(QStringLiteral("识别结果")).contains(kTranscript),
                                  true, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ImportToolRun::scriptListShown(tool.shot()), 10000);
    }

    void emptyRecordingIsRefusedOnScreen() {
        const QString empty = files_.filePath(QStringLiteral("empty.mp3"));
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        MediaTool tool({});
        QVERIFY(tool.start());
        QTRY_VERIFY_WITH_TIMEOUT(count(tool.shot(), tool.contentArea(), kAccent, 16) > 500, 15000);
        QVERIFY(tool.choose(empty));
        const QPoint start = tool.startButton();
        QVERIFY(!start.isNull());
        tool.program->click(tool.window, start);
        // The service's refusal shows; no dialog opens and the file stays chosen.
        QTRY_VERIFY_WITH_TIMEOUT(textToastShown(tool.shot()), 5000);
        QVERIFY(!progressBoxShown(tool.shot()));
        QTest::qWait(2500);
        QVERIFY(!dimmed(tool.shot()));
        QVERIFY(!ImportToolRun::accentCentre(tool.shot(), tool.belowBox()).isNull());
    }
};

QTEST_MAIN(TestVideoScriptWindow)
#include "tst_video_script_window.moc"
