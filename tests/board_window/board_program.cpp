/*
 * Lets tests watch and operate the program from outside, as a separate process seen through its
 * window. Windows are named by their X11 id as a string; their state is read from screen grabs and
 * from the output of xwininfo and xprop. Places to click are either fixed points or computed from
 * the size hints of the program's own widgets. Since the other process can't signal a change,
 * waiting is done by polling with a time limit.
 */
#include "board_program.h"

#include "features/phrases_page/board/board_window_controls.h"
#include "main/app_theme.h"
#include "widgets/board/board_bottom_bar.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace BoardProgram {

namespace {
// Returns what the tool printed to standard output within 10 s. A tool that can't be started gives
// an empty string, the same as one that prints nothing there.
QString run(const QString &program, const QStringList &arguments) {
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The folder page in the 1200 x 800 window: its first card and the mode picker's first card.
const QPoint kFirstLineCard(700, 330);
// These places hold for one window size and page layout; a change to either means measuring them
// again.
const QRect kSelectedCategoryIcon(326, 240, 28, 28);
const QRect kLineMenus(1110, 300, 40, 420); // the line cards' three dots
const QPoint kConstantSpeedMode(405, 418);
constexpr QRgb kSeed = 0xFF249393;
} // namespace

ProgramRun::Start signedInAt(const StandinProcess &standin, const QString &location) {
    return {standin.signIn(QStringLiteral("board-test")), location};
}

QImage grabWindow(const QString &window) {
    // The id must be written in decimal, as toULongLong() reads base 10 by default.
    return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
}

QString windowInfo(const QString &window) {
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
}

QString windowProperty(const QString &window, const QString &property) {
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, property}).trimmed();
}

int brightPixels(const QImage &image, const QRect &area) {
    int count = 0;
    // Keeps the loops inside the image, so an area that sticks out is cut and a null image counts
    // 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) > 180)
                ++count;
    return count;
}

bool controlsShown(const QString &window) {
    const QImage shot = grabWindow(window);
    // The area hangs on the right edge: in a window 1200 px wide it covers x 1000 to 1189 and y 10
    // to 49.
    return brightPixels(shot, QRect(shot.width() - 200, 10, 190, 40)) > 20;
}

QColor edgePixel(const QString &window) {
    const QImage shot = grabWindow(window);
    return shot.pixelColor(5, shot.height() / 2);
}

// Returns the picture once it has stayed the same for quietMs. If it is still changing after
// timeoutMs, the latest one is returned and the caller isn't told.
QImage settledPicture(const std::function<QImage()> &shot, int quietMs, int timeoutMs) {
    QImage last = shot();
    QElapsedTimer quiet;
    quiet.start();
    const QDeadlineTimer deadline(timeoutMs);
    while (quiet.elapsed() < quietMs && !deadline.hasExpired()) {
        QTest::qWait(50); // another process: polled, it cannot signal us
        const QImage now = shot();
        if (now != last) {
            last = now;
            // Any difference starts the quiet period anew, so short pauses within a movement don't
            // end the wait.
            quiet.restart();
        }
    }
    return last;
}

// The order matters: chipCenter() adds up the widths from left to right.
QStringList constantSpeedChips() {
    return {QStringLiteral("开始滚动"),  QStringLiteral("循环"),     QStringLiteral("重播"),
            QStringLiteral("切换台词"),  QStringLiteral("透明悬浮"), QStringLiteral("文字设置"),
            QStringLiteral("辅助线设置")};
}

QPoint chipCenter(const QSize &window, const QStringList &shown, const QString &label) {
    // The chips' widths come from the same fonts the program uses on this machine.
    QWidget root;
    // Applied before the chips are made, because their size hints depend on the theme's fonts.
    AppTheme::apply(&root);
    int x = BoardBottomBarScrollRow::kInset;
    for (const QString &text : shown) {
        BoardBottomBarAction chip(text, Qt::white, false, {}, &root);
        const int width = chip.sizeHint().width();
        if (text == label)
            return QPoint(x + width / 2, window.height() - BoardBottomBar::kHeight / 2);
        x += width + BoardBottomBarScrollRow::kChipGap;
        // Another 28 px and a gap follow this chip, and the chips after it are shifted by them.
        if (text == QStringLiteral("切换台词"))
            x += 28 + BoardBottomBarScrollRow::kChipGap;
    }
    // A label that isn't among the shown chips gives the point (0, 0).
    return {};
}

// Counts buttons from the right, starting at 0: in a window 1200 px wide, button 0 is centred at x
// 1168 and button 1 at 1134, both at y 30.
QPoint controlCenter(const QSize &window, int fromRight) {
    // 10 px from the edges, a 6 px inner margin, 32 x 32 buttons 2 px apart.
    return QPoint(window.width() - 10 - 6 - 16 - fromRight * 34, 10 + 4 + 16);
}

QPoint moveHandleCenter(const QSize &window) {
    QWidget root;
    AppTheme::apply(&root);
    BoardWindowButton move(BoardWindowButton::Icon::move, QStringLiteral("移动"), &root);
    // The button carries a label, so its width is asked for, not fixed. Its right edge lies left
    // of four 34 px button steps, at x 1046 in a window 1200 px wide.
    const int width = move.sizeHint().width();
    return QPoint(window.width() - 10 - 6 - 4 * 34 - 2 - width / 2, 10 + 4 + 16);
}

// Reads values, then the key, then value. Malformed text or a missing step gives an empty object
// on the way, so the result is an undefined value.
QJsonValue preference(const QString &preferences, const QString &key) {
    return QJsonDocument::fromJson(preferences.toUtf8())
        .object()
        .value(QStringLiteral("values"))
        .toObject()
        .value(key)
        .toObject()
        .value(QStringLiteral("value"));
}

bool interactionFolderShown(const QImage &shot) {
    // Both areas must match: the icon shows that the category is selected, the dots that the line
    // cards are drawn and can be clicked.
    return ScreenPixels::count(shot, kSelectedCategoryIcon, kSeed, 40) > 100 &&
           ScreenPixels::count(shot, kLineMenus, 0x4E5969, 40) > 5;
}

bool openInteractionBoard(const ProgramRun &program, const QString &window) {
    if (!QTest::qWaitFor([&window] { return interactionFolderShown(grabWindow(window)); }, 20000))
        return false;
    // A window manager that has just mapped the window may take a first click for itself.
    const auto picking = [&window] { return ScreenPixels::dimmed(grabWindow(window)); };
    // Up to three clicks with 4 s for each. The condition looks at the window again, so a picker
    // that opened late isn't clicked a second time.
    for (int attempt = 0; attempt < 3 && !picking(); ++attempt) {
        program.click(window, kFirstLineCard);
        if (QTest::qWaitFor(picking, 4000))
            break;
    }
    if (!picking())
        return false;
    // An opacity of 0.7 is 0.7 * 255 = 178.5, rounded to the alpha of 179 awaited below.
    program.click(window, kConstantSpeedMode);
    // The see-through board at its default opacity 0.7, left of its lower panel's text.
    return QTest::qWaitFor(
        [&window] { return grabWindow(window).pixelColor(QPoint(66 + 40, 700)).alpha() == 179; },
        15000);
}

// start() doesn't wait for the window manager to take over, so ready() has to be called before
// relying on it.
Openbox::Openbox() {
    process_.setProgram(QStringLiteral("openbox"));
    process_.setArguments({QStringLiteral("--sm-disable")});
    process_.start();
}

Openbox::~Openbox() {
    process_.terminate();
    // Openbox gets 5 s to end by itself before it is killed.
    if (!process_.waitForFinished(5000))
        process_.kill();
}

bool Openbox::ready() {
    return QTest::qWaitFor(
        [] {
            // A new xprop runs for each poll. It prints a window id once a window manager has set
            // this property on the root window.
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(5000);
            return xprop.readAllStandardOutput().contains("window id");
        },
        10000);
}

} // namespace BoardProgram
