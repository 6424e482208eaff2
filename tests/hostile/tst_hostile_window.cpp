// The real program against the stand-in's hostile account (--hostile-texts): every title,
// description, folder, category and line name, the nickname and the course titles hold markup
// (an image of /dev/zero among it), "&", emoji, right-to-left text, line breaks and 10,000
// characters. Each screen shows them as text, and resting the mouse on the console's titles
// shows their tooltips without reading any file: the program stays alive throughout.
#include "program_run.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace {
constexpr QRgb kAccent = 0x249393;

// The window's frame now: the program centres its window after showing it.
QRect frameOf(const ProgramWindow &window) {
    return window.program->geometry(window.window);
}

QPoint mousePoint(const ProgramWindow &window, const QPoint &at) {
    return frameOf(window).topLeft() + at;
}

void moveMouse(const ProgramWindow &window, const QPoint &at) {
    const QPoint global = mousePoint(window, at);
    ProgramRun::xdotool(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Some dark text in the area (the screens are light): the screen has shown its texts.
bool showsText(const ProgramWindow &window, const QRect &area) {
    const QImage shot = window.program->grab(frameOf(window));
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += shot.pixelColor(x, y).lightness() < 110 ? 1 : 0;
    return dark > 40;
}

// Polls the condition, running the event loop, until it holds or the real time is up.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// Every 40th pixel each way is white.
bool whiteAllOver(const QImage &shot) {
    for (int y = 0; y < shot.height(); y += 40)
        for (int x = 0; x < shot.width(); x += 40)
            if (shot.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// The program's windows other than the main one (a tooltip is a window of its own).
QStringList otherWindows(const ProgramWindow &window) {
    QStringList windows = window.program->visibleWindows();
    windows.removeAll(window.window);
    return windows;
}
} // namespace

class TestHostileWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        standin_ = std::make_unique<StandinProcess>(QStringList{QStringLiteral("--hostile-texts")});
        QVERIFY(standin_->started());
        token_ = standin_->signIn(QStringLiteral("hostile-desk"));
        QVERIFY(!token_.isEmpty());
        // Something in the recycle bin.
        QUrlQuery script;
        script.addQueryItem(QStringLiteral("id"), QStringLiteral("14"));
        QCOMPARE(standin_->get(QStringLiteral("/api/dialogue/del"), script, token_)
                     .value(QStringLiteral("code"))
                     .toInt(),
                 1);
    }

    // Each screen opens with the hostile texts laid out, and the program is still there once the
    // mouse has passed over every row of them.
    void everyScreenShowsItsTexts_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QRect>("texts"); // where the screen's outside texts are
        QTest::newRow("home-with-nickname") << "/" << QRect(1000, 40, 190, 30);
        QTest::newRow("script-list") << "/phrases" << QRect(320, 230, 340, 480);
        QTest::newRow("recycle-bin") << "/recover" << QRect(300, 200, 340, 100);
        QTest::newRow("official-speeches")
            << "/official-speeches/live" << QRect(320, 230, 340, 480);
        QTest::newRow("interaction-folders")
            << "/entertainment-folder" << QRect(540, 290, 430, 440);
        QTest::newRow("course-tutorials") << "/course-tutorials" << QRect(340, 240, 280, 270);
        QTest::newRow("script-picker") << "/prompter-console" << QRect(300, 360, 240, 370);
    }
    void everyScreenShowsItsTexts() {
        QFETCH(QString, location);
        QFETCH(QRect, texts);
        ProgramWindow window;
        QVERIFY(window.open(standin_->port(), {token_, location}));
        QVERIFY(waitUntil([&] { return showsText(window, texts); }, 30000));
        for (int y = texts.top(); y <= texts.bottom(); y += 24)
            moveMouse(window, QPoint(texts.center().x(), y));
        QVERIFY(window.program->running());
        QVERIFY(window.program->visibleWindows().contains(window.window));
    }

    // The console shows the pushed script's full title as a tooltip of the status bar and of the
    // preview's header: escaped, so its image tag is text and /dev/zero is never read.
    void consoleTitleTooltipsAreText_data() {
        QTest::addColumn<QPoint>("title");
        QTest::newRow("status-bar") << QPoint(640, 127);
        QTest::newRow("preview-header") << QPoint(1000, 265);
    }
    void consoleTitleTooltipsAreText() {
        QFETCH(QPoint, title);
        ProgramWindow window;
        QVERIFY(window.open(standin_->port(),
                            {token_,
                             QStringLiteral("/prompter-console"),
                             {},
                             {{QStringLiteral("NORVA_RELAY_HOST"),
                               QStringLiteral("127.0.0.1:%1").arg(standin_->relayPort())}}}));
        // Tooltips show for the active window only.
        ProgramRun::xdotool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.window});
        const QRect library(300, 360, 250, 380);
        QPoint push;
        QVERIFY(waitUntil(
            [&] {
                push = ScreenPixels::firstFilled(window.program->grab(frameOf(window)), library,
                                                 kAccent, 20, QPoint(4, 4));
                return !push.isNull();
            },
            15000));
        window.click(push);
        const QRect previewHeader(920, 256, 200, 20);
        QVERIFY(waitUntil([&] { return showsText(window, previewHeader); }, 15000));

        moveMouse(window, title);
        QVERIFY2(waitUntil([&] { return otherWindows(window).size() == 1; }, 10000),
                 window.program->running() ? "no tooltip" : "the program ended");
        const QRect tip = window.program->geometry(otherWindows(window).first());
        // Many lines of text: the title's first 500 characters, wrapped, not a picture.
        QVERIFY2(tip.height() > 100,
                 qPrintable(QStringLiteral("%1 x %2").arg(tip.width()).arg(tip.height())));
        QVERIFY(ScreenPixels::count(window.program->grab(tip), QRect(QPoint(), tip.size()),
                                    0x000000, 90) > 200);
        moveMouse(window, QPoint(10, 790));
        QVERIFY(window.program->running());
    }

    // Under a white cover, so what the last program left on the screen (there is no
    // compositor) cannot pass for the next one's texts before it has drawn them.
    void init() {
        QScreen *screen = QGuiApplication::primaryScreen();
        cover_ = std::make_unique<QWidget>();
        cover_->setAutoFillBackground(true);
        QPalette white = cover_->palette();
        white.setColor(QPalette::Window, Qt::white);
        cover_->setPalette(white);
        cover_->setGeometry(screen->geometry());
        cover_->show();
        QVERIFY(QTest::qWaitForWindowExposed(cover_.get()));
        QVERIFY(
            waitUntil([screen] { return whiteAllOver(screen->grabWindow(0).toImage()); }, 10000));
    }
    void cleanup() { cover_.reset(); }
    void cleanupTestCase() { standin_.reset(); }

private:
    std::unique_ptr<StandinProcess> standin_;
    std::unique_ptr<QWidget> cover_;
    QString token_;
};

QTEST_MAIN(TestHostileWindow)
#include "tst_hostile_window.moc"
