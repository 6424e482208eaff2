// Board screen benchmark, on the real board page in a 1920 x 1080 window (run under xvfb-run):
// - a font-size change on a 50,000-character script: time from the stored change to the first
//   painted frame of the re-aligned list;
// - opacity drag and hover: segment layouts made (should be none: a repaint only);
// - constant-speed scrolling with the bottom bar shown: window paint time per frame;
// - a resize drag of the window edge: handling time per event and preference writes per second,
//   driven by resize() calls and by size requests from another X client (support/resize_drag.h).
// The window is made as the program makes its own: translucent before it is shown, the page
// filling it at every size.
#include "core/utils/system_ability.h"
#include "core/window/window_manager.h"
#include "features/phrases_page/board/board_desktop_window_session.h"
#include "features/phrases_page/board/board_page.h"
#include "features/phrases_page/board/board_view_model.h"
#include "provider/provider_scope.h"
#include "provider/tavrin_setting_provider.h"
#include "support/board_bench_script.h"
#include "support/resize_drag.h"
#include "support/timed_window.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kScriptUnits = 50000;

// Counts the list's paints.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5))];
}

void spin(const std::function<bool()> &done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("NORVA_API_HOST", "127.0.0.1:1"); // no service: the script is set directly
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    ResizeDrag::TimingApplication app(argc, argv);
    SystemAbility::resetForTests();

    TimedWindow window;
    window.resize(1920, 1080);
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto *page = new BoardPage({0, false, PrompterType::board}, &window);
    auto *fill = new QVBoxLayout(&window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(page);
    WindowManager::instance().ensureInitialized(page);
    window.show();
    BoardViewModel &engine = page->viewModel().engine();
    TavrinSettingProvider &settings = ProviderScope::of(page).get<TavrinSettingProvider>();
    spin([&] { return page->viewModel().config().has_value(); });
    engine._initAISplitText(boardBenchScript(kScriptUnits));
    engine.reset();
    BoardScriptList &list = page->textView()->list();
    PaintCounter counter;
    list.installEventFilter(&counter);
    spin([&] { return counter.paints > 0 && page->viewModel().isAlwaysOnTop(); });
    std::printf("board page: %d segments, %d units\n", list.segmentCount(), kScriptUnits);

    // Font size: from the stored change to the first painted frame of the new layout.
    std::vector<double> fontMs;
    for (int i = 0; i < 20; ++i) {
        const int size = i % 2 ? 30 : 44;
        const int paintsBefore = counter.paints;
        QElapsedTimer timer;
        timer.start();
        settings.setConfig({{QStringLiteral("fontSizeValue"), size}});
        spin([&] {
            return list.textStyle().font.pixelSize() == size && counter.paints > paintsBefore;
        });
        fontMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf(
        "font-size change to re-aligned frame: median %.2f ms, worst %.2f ms (%zu changes)\n",
        percentile(fontMs, 0.5), percentile(fontMs, 1), fontMs.size());

    // Opacity drag and hover: paints only.
    spin([&] { return false; }, 300);
    const qint64 layoutsBefore = list.segmentLayOutCount();
    const int paintsBefore = counter.paints;
    for (int step = 0; step <= 100; ++step) {
        page->viewModel().setBgOpacity(step / 100.0);
        window.repaint();
    }
    for (int i = 0; i < 50; ++i) {
        page->viewModel().setHovering(i % 2 == 0);
        window.repaint();
    }
    std::printf("opacity drag (101 steps) and hover (50 changes): %lld segment layouts, %d list "
                "paints\n",
                list.segmentLayOutCount() - layoutsBefore, counter.paints - paintsBefore);

    // Constant-speed scrolling with the bottom bar shown.
    page->viewModel().setHovering(true);
    settings.setConfig(
        {{QStringLiteral("speedValue"), 120}, {QStringLiteral("fontSizeValue"), 36}});
    spin([&] { return engine.speedValue() == 120; });
    window.frameMs.clear();
    window.recording = true;
    engine.play();
    spin([&] { return window.frameMs.size() >= 610; }, 20000);
    window.recording = false;
    engine.pause();
    std::vector<double> frames(window.frameMs.begin() + std::min<size_t>(10, window.frameMs.size()),
                               window.frameMs.end());
    std::printf(
        "scrolling 1920x1080 with the bar: paint per frame median %.3f ms, p99 %.3f ms, "
        "worst %.3f ms, frames over 16 ms %ld of %zu\n",
        percentile(frames, 0.5), percentile(frames, 0.99), percentile(frames, 1),
        long(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16; })),
        frames.size());

    // A resize drag: one event per 16 ms for three seconds, the same sizes both ways.
    const auto writes = [] { return BoardDesktopWindowSession::boardSizeWrites(); };
    ResizeDrag::byResizeCalls(window, writes)
        .print("resize drag, resize() and repaint() per event");
    ResizeDrag::byConfigureRequests(window, writes)
        .print("resize drag, sizes asked by another X client, from the X event to its frame");
    // The same drags of the window without the page: what Qt and the X server take alone.
    page->hide();
    ResizeDrag::byResizeCalls(window, writes).print("  the window alone, resize() and repaint()");
    ResizeDrag::byConfigureRequests(window, writes).print("  the window alone, asked from outside");
    delete page;
    return 0;
}
