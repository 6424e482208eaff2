// The real program against the stand-in's hostile account (--hostile-texts): every title,
// description, folder, category and line name, the nickname and the course titles hold markup
// (an image of /dev/zero among it), "&", emoji, right-to-left text, line breaks and 10,000
// characters. Each screen shows them as text, and resting the mouse on the console's titles
// shows their tooltips without reading any file; the script board with its script-switching
// dialog and the interaction board take the mouse over their titles, chips, rows and category
// rails: the program stays alive throughout.
#include "../board_window/board_program.h"
#include "program_run.h"
#include "test_support.h"
#include "widgets/board/board_bottom_bar.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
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

// Text pixels inside the area, darker than `lightness` (a dialog's rows are dark on white,
// its unselected folder chips grey on light grey).
int darkPixels(const QImage &shot, const QRect &area, int lightness = 110) {
    int dark = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += shot.pixelColor(x, y).lightness() < lightness ? 1 : 0;
    return dark;
}

// Some dark text in the area (the screens are light): the screen has shown its texts.
bool showsText(const ProgramWindow &window, const QRect &area) {
    return darkPixels(window.program->grab(frameOf(window)), area) > 40;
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

// Rests the mouse on each point in turn, long enough for a tooltip to come (Qt's wake-up delay
// is 700 ms), then checks the program is still running with its window shown.
bool restOn(const ProgramWindow &window, const QList<QPoint> &points) {
    for (const QPoint &at : points) {
        moveMouse(window, at);
        QTest::qWait(800); // the tooltip's own delay: nothing to wait on in another process
        if (!window.program->running())
            return false;
    }
    return window.program->visibleWindows().contains(window.window);
}

// `steps` + 1 points evenly along the line from `from` to `to`.
QList<QPoint> pointsAlong(const QPoint &from, const QPoint &to, int steps) {
    QList<QPoint> points;
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * i / steps;
    return points;
}

// The white patch an overlay dialog draws on the dimmed board: the bounding box of the white
// pixels, every 4th one looked at.
QRect whitePatch(const QImage &shot) {
    QRect box;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            if (qGray(shot.pixel(x, y)) > 250 && qAlpha(shot.pixel(x, y)) == 255)
                box |= QRect(x, y, 1, 1);
    return box;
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
        // Below the search lines and the folder chips, where the cards and their "推送" are.
        const QRect library(300, 410, 250, 330);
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

    // A hostile script's board: the mouse over the board and its bottom bar, then the
    // script-switching dialog with hostile titles and folder chips, resting on its rows.
    void scriptBoardAndItsSwitchDialog() {
        qint64 script = 0;
        for (const QJsonValue &item : standin_->scripts(token_))
            if (item[QStringLiteral("id")].toInteger() != 14)
                script = item[QStringLiteral("id")].toInteger();
        QVERIFY(script != 0);
        ProgramWindow window;
        QVERIFY(window.open(standin_->port(),
                            {token_, QStringLiteral("/board/%1?mode=board").arg(script)}));
        // The see-through board at its default opacity.
        QVERIFY(waitUntil(
            [&] {
                return BoardProgram::grabWindow(window.window)
                           .pixelColor(5, frameOf(window).height() / 2)
                           .alpha() == 179;
            },
            30000));
        ProgramRun::xdotool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.window});
        const QSize size = frameOf(window).size();
        moveMouse(window, QPoint(size.width() / 2, size.height() / 2));
        QVERIFY(waitUntil([&] { return BoardProgram::controlsShown(window.window); }, 15000));
        const int bar = size.height() - BoardBottomBar::kHeight / 2;
        QVERIFY(restOn(window, pointsAlong(QPoint(20, size.height() / 3),
                                           QPoint(size.width() - 20, size.height() / 3), 4)));
        QVERIFY(restOn(window, pointsAlong(QPoint(20, bar), QPoint(size.width() - 20, bar), 8)));

        const QColor withoutDialog = BoardProgram::edgePixel(window.window);
        window.click(BoardProgram::chipCenter(size, BoardProgram::constantSpeedChips(),
                                              QStringLiteral("切换台词")));
        QVERIFY(waitUntil([&] { return BoardProgram::edgePixel(window.window) != withoutDialog; },
                          15000));
        // The dialog's rows (below its search row and folder chips) and its folder chips right of
        // "全部" show their titles.
        QRect rows, chips;
        const bool titlesShown = waitUntil(
            [&] {
                const QImage shot = BoardProgram::grabWindow(window.window);
                const QRect dialog = whitePatch(shot);
                rows = dialog.adjusted(16, 110, -16, -50);
                chips = QRect(dialog.left() + 80, dialog.top() + 64, dialog.width() - 100, 36);
                return dialog.height() > 200 && darkPixels(shot, rows) > 400 &&
                       darkPixels(shot, chips, 180) > 40;
            },
            30000);
        BoardProgram::grabWindow(window.window)
            .save(buildPath(QStringLiteral("hostile-board-switch.png")));
        QVERIFY2(titlesShown,
                 window.program->running() ? "no titles in the dialog" : "the program ended");
        QVERIFY(restOn(window, pointsAlong(chips.topLeft() + QPoint(20, 18),
                                           chips.topRight() + QPoint(-20, 18), 4)));
        QVERIFY(restOn(window, pointsAlong(rows.topLeft() + QPoint(rows.width() / 3, 10),
                                           rows.bottomLeft() + QPoint(rows.width() / 3, -10), 8)));
        // Still answering: Escape closes the dialog.
        window.program->key(QStringLiteral("Escape"));
        QVERIFY(waitUntil([&] { return BoardProgram::edgePixel(window.window) == withoutDialog; },
                          15000));
        QVERIFY(window.program->running());
    }

    // The interaction board on a hostile line: the mouse over its category rails and the lower
    // panel's title, then its exit back to the folder page still answers.
    void interactionBoard() {
        ProgramWindow window;
        QVERIFY(window.open(standin_->port(), {token_, QStringLiteral("/entertainment-folder")}));
        QVERIFY(BoardProgram::openInteractionBoard(*window.program, window.window));
        ProgramRun::xdotool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.window});
        const QSize size = frameOf(window).size();
        // The line on the prompter and in the lower panel, below its title.
        constexpr int kRail = 66;
        constexpr int kPanelTop = 293 + 16;
        const QRect prompterText(kRail + 10, 95, 400, 40);
        const QRect panelText(kRail + 10, kPanelTop + 52, size.width() - 2 * kRail - 30, 120);
        const QRect panelTitle(kRail + 10, kPanelTop + 4, 300, 40);
        QVERIFY(waitUntil(
            [&] {
                const QImage shot = BoardProgram::grabWindow(window.window);
                return BoardProgram::brightPixels(shot, prompterText) > 150 &&
                       BoardProgram::brightPixels(shot, panelText) > 150 &&
                       BoardProgram::brightPixels(shot, panelTitle) > 40;
            },
            20000));
        BoardProgram::grabWindow(window.window)
            .save(buildPath(QStringLiteral("hostile-interaction-board.png")));
        QVERIFY(restOn(
            window, pointsAlong(QPoint(kRail / 2, 30), QPoint(kRail / 2, size.height() - 30), 8)));
        QVERIFY(
            restOn(window, pointsAlong(QPoint(size.width() - kRail / 2, 30),
                                       QPoint(size.width() - kRail / 2, size.height() - 30), 8)));
        QVERIFY(restOn(window, pointsAlong(panelTitle.topLeft() + QPoint(10, 20),
                                           panelTitle.topRight() + QPoint(0, 20), 3)));
        // A category of its own: another line shows in the panel.
        const QImage before = BoardProgram::grabWindow(window.window).copy(panelText);
        window.click(QPoint(kRail / 2, 100));
        QVERIFY2(
            waitUntil(
                [&] { return BoardProgram::grabWindow(window.window).copy(panelText) != before; },
                15000),
            window.program->running() ? "the panel did not change" : "the program ended");

        // Exit, at the prompter area's top right inside the rail: the question, then the folder
        // page.
        moveMouse(window, QPoint(size.width() / 2, size.height() / 2));
        const QRect controls(size.width() - kRail - 220, 12, 210, 30);
        QVERIFY(waitUntil(
            [&] {
                return BoardProgram::brightPixels(BoardProgram::grabWindow(window.window),
                                                  controls) > 20;
            },
            15000));
        window.click(BoardProgram::controlCenter(QSize(size.width() - kRail, size.height()), 0) +
                     QPoint(0, -4));
        QVERIFY(waitUntil(
            [&] { return ScreenPixels::dimmed(window.program->grab(frameOf(window))); }, 15000));
        window.program->key(QStringLiteral("Return"));
        QVERIFY(waitUntil(
            [&] {
                return BoardProgram::interactionFolderShown(
                    BoardProgram::grabWindow(window.window));
            },
            20000));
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
