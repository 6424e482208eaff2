// Speech following on the board of the real program: a private PulseAudio server's pipe source
// is the microphone, fed in real time by the test, the program's own recorder and recogniser
// worker hear it on the tiny generated model, and the part of the script read so far turns
// grey on the board itself.
#include "../speech/speech_test_support.h"
#include "board_program.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace BoardProgram;

namespace {

constexpr QRgb kReadGrey = 0xFF8C8C8C;

// The tiny model's tokens in order, as sentences: the tone is heard as exactly this text.
QString tokenScript() {
    return (SpeechTest::tinyTokens() + QStringLiteral("。\n")).repeated(30);
}

// Read text: the grey of spoken characters, over the board above its bottom bar.
int readPixels(const QString &window, const QRect &frame) {
    return ScreenPixels::count(grabWindow(window), QRect(0, 0, frame.width(), frame.height() - 70),
                               kReadGrey, 10);
}

// The default yellow of unread text.
int unreadPixels(const QString &window, const QRect &frame) {
    return ScreenPixels::count(grabWindow(window), QRect(0, 0, frame.width(), frame.height() - 70),
                               0xFFFBFC7F, 24);
}

// The microphone's sound: 100 ms of silence or of a tone every 100 ms into the pipe source's
// file, as a live microphone delivers it.
class MicrophoneFeed : public QObject {
public:
    explicit MicrophoneFeed(const QString &fifo)
        : fd_(::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK)) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            const QByteArray pcm = speaking ? SpeechTest::tone(100) : SpeechTest::silence(100);
            // A full pipe (the source not reading) loses the piece, as a microphone would.
            const ssize_t written = ::write(fd_, pcm.constData(), size_t(pcm.size()));
            Q_UNUSED(written)
        });
        timer_.start(100);
    }
    ~MicrophoneFeed() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool opened() const { return fd_ >= 0; }
    bool speaking = false;

private:
    int fd_;
    QTimer timer_;
};

} // namespace

class TestBoardFollowingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void spokenTextGreysOnTheBoard();

private:
    SpeechTest::PulseServer pulse_;
};

void TestBoardFollowingWindow::initTestCase() {
    if (ProgramRun::xdotool({QStringLiteral("version")}).isEmpty())
        QFAIL("xdotool is missing: run tools/install-deps.sh");
    // Before anything touches the audio system; the program finds it through PULSE_SERVER.
    QVERIFY2(pulse_.start(), "pulseaudio did not start");
}

void TestBoardFollowingWindow::spokenTextGreysOnTheBoard() {
    StandinProcess standin;
    QVERIFY(standin.started());
    const QString token = standin.signIn(QStringLiteral("board-test"));
    QVERIFY(!token.isEmpty());
    const QJsonObject edited = standin.post(QStringLiteral("/api/dialogue/edit"),
                                            {{QStringLiteral("id"), 1},
                                             {QStringLiteral("title"), QStringLiteral("跟读")},
                                             {QStringLiteral("content"), tokenScript()}},
                                            token);
    QCOMPARE(edited.value(QStringLiteral("code")).toInt(), 1);
    QTemporaryDir home;
    QVERIFY(SpeechTest::installTinyModel(home.filePath(QStringLiteral("programdata"))));
    // The microphone is silent until the board listens.
    const QString fifo = home.filePath(QStringLiteral("microphone"));
    QCOMPARE(pulse_.pactl({"load-module", "module-pipe-source", "source_name=voice", "file=" + fifo,
                           "format=s16le", "rate=16000", "channels=1"}),
             0);
    QCOMPARE(pulse_.pactl({"set-default-source", "voice"}), 0);
    QCOMPARE(pulse_.pactl({"unload-module", "module-sine-source"}), 0);
    MicrophoneFeed microphone(fifo);
    QVERIFY(microphone.opened());

    ProgramRun::xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    ProgramRun::Start start{token, QStringLiteral("/board/1?mode=ai"), {}, {}};
    start.environment = {
        {QStringLiteral("PROGRAMDATA"), home.filePath(QStringLiteral("programdata"))}};
    ProgramRun program(home.path(), standin.port(), start);
    QVERIFY(program.waitForWindows(1));
    const QString window = program.visibleWindows().first();
    QTRY_VERIFY_WITH_TIMEOUT(
        !preference(program.preferences(), QStringLiteral("window_board_session_w")).isUndefined(),
        15000);
    const QRect frame = program.geometry(window);
    QTRY_VERIFY_WITH_TIMEOUT(unreadPixels(window, frame) > 500, 15000);

    // The board records from the microphone (the program's capture stream on the server).
    QTRY_VERIFY_WITH_TIMEOUT(
        pulse_.pacmd({"list-source-outputs"}).contains(QRegularExpression("index: \\d+")), 30000);
    QCOMPARE(readPixels(window, frame), 0);

    // Speaking: the text heard is the script's beginning, and the board greys what was read.
    microphone.speaking = true;
    QTRY_VERIFY_WITH_TIMEOUT(readPixels(window, frame) > 300, 30000);

    // The exit button stops the microphone along with the board.
    ProgramRun::xdotool({QStringLiteral("mousemove"), QString::number(frame.center().x()),
                         QString::number(frame.center().y())});
    QTRY_VERIFY_WITH_TIMEOUT(
        brightPixels(grabWindow(window), QRect(frame.width() - 200, 10, 190, 40)) > 20, 10000);
    const QColor beforeQuestion = edgePixel(window);
    program.click(window, controlCenter(frame.size(), 0));
    QTRY_VERIFY_WITH_TIMEOUT(edgePixel(window) != beforeQuestion, 10000);
    program.key(QStringLiteral("Return"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !pulse_.pacmd({"list-source-outputs"}).contains(QRegularExpression("index: \\d+")), 15000);
}

QTEST_MAIN(TestBoardFollowingWindow)
#include "tst_board_following_window.moc"
