// Main frame benchmark: a sidebar click until the new inner screen has been painted, and a
// microphone chunk until the level meter's bars have been painted. Checks on the way that the
// routed page is not built again on hover or resize.
// Run under a display (xvfb-run) so the window's update requests pace the frames.
#include "core/router/app_router.h"
#include "core/utils/system_ability.h"
#include "features/shell/shell_page.h"
#include "features/shell/shell_setting.h"
#include "features/shell/shell_setting_pieces.h"
#include "features/shell/shell_setting_vm.h"
#include "features/shell/shell_sidebar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr int kClicks = 90;
constexpr int kChunks = 60;

// Ends the wait once `target` has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QEventLoop &loop)
        : loop_(loop) {}
    // The filter sees the event before the widget paints. The quit is therefore queued: the loop
    // handles it after the paint has been delivered, so the measured time includes the painting.
    // Returning false lets the widget get its event as usual.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    // Only a reference, so the loop must outlive the watch. The caller declares the loop first for
    // that reason.
    QEventLoop &loop_;
};

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tries for about two seconds, 200 turns of 10 ms. The window handle is null until the native
// window exists, so it is checked before use, and the state is asked once more at the end because
// the loop may have run out of turns.
bool waitExposed(QWidget &window) {
    for (int i = 0; i < 200 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        wait(10);
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// A left click as the mouse gives it: press and release in the middle of the widget.
void click(QWidget *widget) {
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &press);
    // The held buttons are empty here because they describe the state after the release, while the
    // button that caused the event is still the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(widget, &release);
}

// Sends an enter and then a leave, so the tile is back in its normal state before the next one is
// tried.
void hover(QWidget *widget) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(widget, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

// Needs at least one value. With an even count it takes the upper of the two middle ones: index 45
// of 90.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // The p90 index is worked out in whole numbers: 90 * 9 / 10 = 81 for the clicks and 60 * 9 /
    // 10 = 54 for the chunks.
    std::printf("%s: median %.2f ms, p90 %.2f ms, max %.2f ms (n=%zu)\n", what, median(values),
                values[values.size() * 9 / 10], values.back(), values.size());
}

// Signed 16-bit little-endian samples of a 440 Hz sine at 16,000 samples a second. The amplitude
// must stay within 0 and 1 to fit the sample: 0.4 gives a peak of about 13,106.
QByteArray tone(int samples, double amplitude) {
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(amplitude * 32767 * std::sin(i * 2 * M_PI * 440 / 16000)),
                                bytes.data() + 2 * i);
    return bytes;
}

int sidebarBench() {
    int built = 0;
    // Each route gets an empty page that only fills its background, so the clicks measure the
    // frame and the router, not the content of the real pages. The counter shows whether a page
    // was built again.
    for (const ShellNavItem &item : ShellNav::items())
        appRouter().setPageBuilder(item.route, [&built](const RouteState &state) -> QWidget * {
            ++built;
            auto *page = new QWidget;
            page->setObjectName(state.path);
            page->setAutoFillBackground(true);
            return page;
        });
    appRouter().setShellBuilder([](Navigator *inner) -> QWidget * { return new ShellPage(inner); });
    QWidget window;
    window.resize(1200, 800);
    Navigator *root = appRouter().buildRootNavigator(&window);
    root->resize(window.size());
    window.show();
    if (!waitExposed(window))
        return 1;
    wait(200);
    ShellSidebar *sidebar = window.findChild<ShellSidebar *>();
    ShellPage *shell = window.findChild<ShellPage *>();
    std::vector<double> clickToPaint;
    for (int i = 0; i < kClicks; ++i) {
        // Starts with the second tile and goes round, so with more than one tile no two clicks in
        // a row hit the same one.
        ShellSidebarNavTile *tile = sidebar->tiles()[(i + 1) % sidebar->tiles().size()];
        QEventLoop loop;
        PaintWatch watch(loop);
        QElapsedTimer timer;
        timer.start();
        click(tile);
        // The new page is looked up right after the click, so the router must have put it on top
        // by the time click() returns. The watch is installed before the loop runs, so the paint
        // that follows is not missed.
        QWidget *page = shell->child()->topPage();
        page->installEventFilter(&watch);
        loop.exec();
        clickToPaint.push_back(timer.nsecsElapsed() / 1e6);
        page->removeEventFilter(&watch);
        wait(5);
    }
    report("sidebar click to new page painted", clickToPaint);

    // Remembers the count after the clicks, so only pages built by the hovering and resizing below
    // are reported.
    const int before = built;
    QWidget *page = shell->child()->topPage();
    for (ShellSidebarNavTile *tile : sidebar->tiles())
        hover(tile);
    for (int w = 1000; w <= 1400; w += 100) {
        window.resize(w, 800);
        // The root navigator is not in a layout, so it has to be resized by hand to follow the
        // window.
        root->resize(window.size());
        wait(20);
    }
    // Two separate checks: no further page was built, and the widget on top is still the very same
    // object.
    std::printf("pages built on hover and resize: %d (page kept: %s)\n", built - before,
                shell->child()->topPage() == page ? "yes" : "no");
    // The page builders hold a reference to the local counter, so they must be dropped from the
    // shared router before this function returns.
    appRouter().resetForTests();
    return 0;
}

int meterBench() {
    QWidget window;
    window.resize(1200, 800);
    window.show();
    if (!waitExposed(window))
        return 1;
    auto *setting = new ShellSetting(&window);
    setting->setGeometry(160, 56, 880, 688);
    setting->show();
    ShellSettingVm *vm = setting->vm();
    MicLevelBars *bars = setting->levelBars();
    bars->show(); // the bench feeds the meter itself, with or without a microphone
    wait(200);
    std::vector<double> chunkToPaint;
    // 640 samples are 1,280 bytes, or 40 ms of sound at 16,000 samples a second.
    const QByteArray chunk = tone(640, 0.4);
    for (int i = 0; i < kChunks; ++i) {
        wait(45); // beyond the meter's 40 ms limit
        QEventLoop loop;
        // Connected before the chunk is fed, so its paint cannot be missed. The connection is
        // queued, so the loop ends after the code that sent the signal has finished, and it goes
        // away with this round's loop.
        QObject::connect(bars, &MicLevelBars::painted, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        QElapsedTimer timer;
        timer.start();
        // Goes straight to the view model, so the figure covers the level calculation and the
        // painting but no recording delay.
        vm->onMicPcm(chunk);
        loop.exec();
        chunkToPaint.push_back(timer.nsecsElapsed() / 1e6);
    }
    report("microphone chunk to bars painted", chunkToPaint);
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    // The place for data is set up before the token is saved below, which is the first write to
    // local storage.
    QStandardPaths::setTestModeEnabled(true);
    SystemAbility::saveLocalStorage(QStringLiteral("token"), QStringLiteral("bench"));
    // A failed first part ends the program with its code, and the meter is not measured.
    if (const int failed = sidebarBench())
        return failed;
    return meterBench();
}
