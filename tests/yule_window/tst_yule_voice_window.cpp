// A question asked by voice on the interaction board of the real program: the folder page
// opens the board, "搜自定义" listens to the microphone (a test tone) through the stand-in's
// dictation service, the spoken text becomes the title, and the chat bot's answer streams
// into the lower panel; leaving the board leaves no microphone or connection behind.
#include "program_run.h"
#include "speech_test_support.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kShots = buildPath(QStringLiteral("yule-voice-shots/"));
// Where things sit in the folder page (1200 x 800) and on the board that replaces it.
const QPoint kFirstLineCard(700, 340);
const QPoint kConstantSpeedMode(405, 418);
const QPoint kCustomPill(346, 768);
const QPoint kTitleBlock(300, 334);
const QRect kPanelLine(70, 355, 1060, 40); // the first line of the lower panel's text
const QRect kWaveform(420, 360, 360, 80);  // the listening dialog's waveform, about
constexpr QRgb kWaveGreen = 0xFF30DC9B;

// Pixels of text on the dark board: anything clearly brighter than the background.
int bright(const QImage &shot, const QRect &area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y).lightness() > 120)
                ++count;
    return count;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct VoiceRun {
    SpeechTest::PulseServer pulse;
    quint16 dictationPort = freePort();
    quint16 botPort = freePort();
    std::unique_ptr<StandinProcess> standin;
    QTemporaryDir home;
    std::unique_ptr<ProgramRun> program;
    QString window;
    QRect frame;

    QList<QPair<QString, QString>> dictationSettings() const {
        return {{QStringLiteral("NORVA_DICTATION_APP_ID"), QStringLiteral("a1b2c3d4")},
                {QStringLiteral("NORVA_DICTATION_API_KEY"),
                 QStringLiteral("0123456789abcdef0123456789abcdef")},
                {QStringLiteral("NORVA_DICTATION_API_SECRET"),
                 QStringLiteral("c2VjcmV0LXNlY3JldC1zZWNyZXQtc2VjcmV0")},
                {QStringLiteral("NORVA_DICTATION_HOST"),
                 QStringLiteral("127.0.0.1:%1").arg(dictationPort)},
                {QStringLiteral("NORVA_DECIPHER_KEY"), QStringLiteral("k3y-Of-Twelv")}};
    }

    bool start() {
        if (!pulse.start())
            return false;
        for (const auto &[name, value] : dictationSettings())
            qputenv(name.toUtf8().constData(), value.toUtf8());
        standin = std::make_unique<StandinProcess>(
            QStringList{QStringLiteral("--dictation-port"), QString::number(dictationPort),
                        QStringLiteral("--bot-port"), QString::number(botPort)});
        if (!standin->started())
            return false;
        QDir().mkpath(kShots);
        const QString token = standin->signIn(QStringLiteral("voice-test"));
        ProgramRun::Start start{token, QStringLiteral("/entertainment-folder")};
        start.environment = dictationSettings();
        start.environment.append(
            {QStringLiteral("NORVA_BOT_HOST"), QStringLiteral("127.0.0.1:%1").arg(botPort)});
        program = std::make_unique<ProgramRun>(home.path(), standin->port(), start);
        if (!program->waitForWindows(1))
            return false;
        window = program->visibleWindows().first();
        frame = program->geometry(window);
        return true;
    }
    QImage shot() const { return program->grab(program->geometry(window)); }
    void click(const QPoint &at) const { program->click(window, at); }
};
} // namespace

class TestYuleVoiceWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questionByVoiceGetsTheBotsAnswer() {
        VoiceRun run;
        QVERIFY(run.start());
        // The folder page with the first category's lines (their menus' dots).
        QTRY_VERIFY_WITH_TIMEOUT(
            ScreenPixels::count(run.shot(), QRect(1115, 300, 20, 40), 0x4E5969, 40) > 5, 15000);
        run.click(kFirstLineCard);
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::dimmed(run.shot()), 10000); // the mode picker
        run.click(kConstantSpeedMode);
        // The board: the route's line in the lower panel, the toolbar while hovered.
        QTRY_VERIFY_WITH_TIMEOUT(bright(run.shot(), kPanelLine) > 300, 15000);
        const QRect board = run.program->geometry(run.window);
        ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(board.center().x()),
                             QString::number(board.bottom() - 150)});
        QTRY_VERIFY_WITH_TIMEOUT(
            ScreenPixels::count(run.shot(), QRect(kCustomPill - QPoint(30, 8), QSize(60, 16)),
                                0xFF6B3D, 60) > 20,
            10000);
        const int routeLine = bright(run.shot(), kPanelLine);
        run.shot().save(kShots + QStringLiteral("board.png"));

        // "搜自定义": the dialog listens to the tone; the stand-in hears "你好", then "世界".
        const ProgramLog log;
        run.click(kCustomPill);
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::count(run.shot(), kWaveform, kWaveGreen, 40) > 30,
                                 10000);
        run.shot().save(kShots + QStringLiteral("listening.png"));
        QVERIFY(log.waitFor(QStringLiteral("toast: 没有搜到"), 20000));
        QTRY_VERIFY_WITH_TIMEOUT(ScreenPixels::count(run.shot(), kWaveform, kWaveGreen, 40) == 0,
                                 10000);
        // Listening is over: nobody records any more.
        QTRY_COMPARE_WITH_TIMEOUT(sourceOutputs(), 0, 10000);
        const QImage titled = run.shot();
        titled.save(kShots + QStringLiteral("titled.png"));
        QVERIFY(log.text().contains(QStringLiteral("\"w\":\"世界\"")));

        // "AI 联想 下一个" asks the chat bot about "你好世界"; its answer streams in.
        run.click(kTitleBlock);
        QTRY_VERIFY_WITH_TIMEOUT(bright(run.shot(), kPanelLine) > routeLine * 3 / 2, 15000);
        run.shot().save(kShots + QStringLiteral("answer.png"));
        QCOMPARE(sourceOutputs(), 0);
    }

private:
    // The recordings open on the private sound server.
    static int sourceOutputs() {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                              QStringLiteral("source-outputs")});
        pactl.waitForFinished(5000);
        int open = 0;
        for (const QByteArray &line : pactl.readAllStandardOutput().split('\n'))
            open += line.trimmed().isEmpty() ? 0 : 1;
        return open;
    }
};

QTEST_MAIN(TestYuleVoiceWindow)
#include "tst_yule_voice_window.moc"
