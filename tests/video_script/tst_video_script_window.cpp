// The audio and video tool in the real program against the stand-in: a short clip made with
// ffmpeg chosen through the platform's file dialog, its upload shown by the progress toast,
// the transcript awaited in the edit dialog and saved, and the script list shown after; then
// an empty recording, whose refusal by the service the user sees while the tool stays.
#include "program_run.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace ScreenPixels;

constexpr QRgb kAccent = 0x249393;
const QString kTranscript = QStringLiteral("窗口里等到的转写文本");

bool makeClip(const QString &path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15",
                  "-f", "lavfi", "-i", "sine=frequency=440", "-t", "2", "-c:v", "mpeg4", "-c:a",
                  "aac", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// The middle of the accent-coloured pixels in an area: the outlined start button below the
// card's box; null when there are none.
QPoint accentCentre(const QImage &shot, const QRect &area) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(shot.pixelColor(x, y), kAccent, 30))
                found = found.united(QRect(x, y, 1, 1));
    return found.width() > 40 ? found.center() : QPoint();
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

// The script list: its start pills, filled accent patches taller than the card's thin ring.
bool scriptListShown(const QImage &shot) {
    return !firstFilled(shot, QRect(shot.width() * 3 / 4, 200, shot.width() / 4 - 1, 400), kAccent,
                        16, QPoint())
                .isNull();
}

struct MediaTool {
    StandinProcess standin;
    QString token;
    QTemporaryDir home;
    std::unique_ptr<ProgramRun> program;
    QString window;
    QRect frame;

    explicit MediaTool(const QStringList &arguments)
        : standin(arguments) {}
    bool start() {
        if (!standin.started())
            return false;
        token = standin.signIn(QStringLiteral("media-test"));
        program = std::make_unique<ProgramRun>(
            home.path(), standin.port(), ProgramRun::Start{token, QStringLiteral("/video-script")});
        if (!program->waitForWindows(1))
            return false;
        window = program->visibleWindows().first();
        frame = program->geometry(window);
        return true;
    }
    QImage shot() const { return program->grab(frame); }
    QRect contentArea() const { return QRect(270, 100, frame.width() - 271, frame.height() - 101); }
    QPoint box() const { return QPoint((frame.width() + 260) / 2, 300); }
    QRect belowBox() const { return QRect(270, 640, frame.width() - 271, frame.height() - 641); }

    // Taps the card and answers the file dialog with the path, as a user typing it would.
    bool choose(const QString &path) const {
        program->click(window, box());
        if (!program->waitForWindows(2, 10000))
            return false;
        program->type(path);
        program->key(QStringLiteral("Return"));
        return program->waitForWindows(1, 10000);
    }
    QPoint startButton() const {
        QPoint start;
        QTest::qWaitFor([&] { return !(start = accentCentre(shot(), belowBox())).isNull(); },
                        10000);
        return start;
    }
    QString contentOf(const QString &title) const {
        const QJsonArray rows =
            standin
                .get(QStringLiteral("/api/dialogue/index"),
                     QUrlQuery{{QStringLiteral("page"), QStringLiteral("1")},
                               {QStringLiteral("limit"), QStringLiteral("100")}},
                     token)
                .value(QStringLiteral("data"))
                .toObject()
                .value(QStringLiteral("data"))
                .toArray();
        for (const QJsonValue &row : rows)
            if (row.toObject().value(QStringLiteral("title")).toString() == title)
                return row.toObject().value(QStringLiteral("content")).toString();
        return QString();
    }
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
        QVERIFY(accentCentre(tool.shot(), tool.belowBox()).isNull());
        QVERIFY(tool.choose(clip_));
        const QPoint start = tool.startButton();
        QVERIFY(!start.isNull());
        tool.program->click(tool.window, start);
        QTRY_VERIFY_WITH_TIMEOUT(progressBoxShown(tool.shot()) && !dimmed(tool.shot()), 3000);
        // Then the edit dialog waits for the transcript; saving works once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(dimmed(tool.shot()), 10000);
        const QRect topRight(tool.frame.width() / 2, 20, tool.frame.width() / 2 - 20, 100);
        QPoint save;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(save = firstFilled(tool.shot(), topRight, kAccent, 16, QPoint(30, 12))).isNull(),
            10000);
        QDeadlineTimer deadline(30000);
        while (dimmed(tool.shot()) && !deadline.hasExpired()) {
            tool.program->click(tool.window, save);
            QTest::qWait(1000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(tool.contentOf(QStringLiteral("识别结果")).contains(kTranscript),
                                  true, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(scriptListShown(tool.shot()), 10000);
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
        QVERIFY(!accentCentre(tool.shot(), tool.belowBox()).isNull());
    }
};

QTEST_MAIN(TestVideoScriptWindow)
#include "tst_video_script_window.moc"
