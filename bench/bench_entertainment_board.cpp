// Interaction board benchmark, on the real board page in a 1280 x 800 window (run under
// xvfb-run), against the stand-in in a thread of its own:
// - a press on an own category of 10,000 lines: time from the press to the first line shown;
// - the lower panel holding 20,000 characters while it scrolls: window paint time per frame.
#include "core/api/api.h"
#include "core/utils/system_ability.h"
#include "core/window/window_manager.h"
#include "features/entertainment_board/entertainment_board_page.h"
#include "features/entertainment_board/entertainment_category_rail.h"
#include "features/entertainment_board/entertainment_yule_panel.h"
#include "features/phrases_page/board/board_view_model.h"
#include "models/model_yule_folder_content.h"
#include "provider/provider_scope.h"
#include "provider/tavrin_setting_provider.h"
#include "support/bench_support.h"
#include "support/timed_window.h"
#include "widgets/board/board_script_list.h"

#include "api_server.h"
#include "support/standin_api_thread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {

constexpr int kLines = 10000;
// Counted in UTF-16 units, as QString::size() does.
constexpr int kPanelUnits = 20000;
constexpr qint64 kCategory = 4; // the demo account's own category

// The stand-in with a category of kLines own lines.
void seedOwnLines(StandinApiServer &api) {
    StandinDb &db = api.db();
    db.transaction([&] {
        for (int n = 1; n <= kLines; ++n)
            db.exec(QStringLiteral("INSERT INTO lines (category_id, user_id, content, search,"
                                   " weigh) VALUES (?, 1, ?, '', ?)"),
                    {kCategory, QStringLiteral("第 %1 条：欢迎来到直播间，点点关注不迷路").arg(n),
                     kLines - n});
        return true;
    });
}

// Times the paint events of one widget by handling them itself.
class PaintTimer : public QObject {
public:
    std::vector<double> paintMs;
    // Off at first, so that paints during setup are not recorded; main switches it on just before
    // the scrolling.
    bool recording = false;

protected:
    // Hands the paint event to the widget directly, times that call and returns true, which keeps
    // Qt from delivering the same event a second time. Other events, and paints while not
    // recording, take the normal way.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || !recording || inside_)
            return QObject::eventFilter(watched, event);
        inside_ = true;
        QElapsedTimer timer;
        timer.start();
        watched->event(event);
        paintMs.push_back(timer.nsecsElapsed() / 1e6);
        inside_ = false;
        return true;
    }

private:
    // Set while a timed paint runs. A further paint event that arrives meanwhile passes through
    // untimed, so its time is not counted twice.
    bool inside_ = false;
};

// Sorts a copy, so the caller's times keep their order. The index is rounded to the nearest entry:
// for 10 values p = 0.5 gives entry 5 and p = 1 gives entry 9, the worst. An empty list returns 0
// before size() - 1 could wrap around.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5))];
}

QString panelText() {
    const QString line = QStringLiteral("感谢宝宝送的小心心，今天的福利马上就来，大家不要走开！");
    QString text;
    // Breaks the line after every sixth sentence. The loop may overshoot by part of a sentence,
    // and left() then cuts the text to exactly kPanelUnits.
    for (int i = 0; text.size() < kPanelUnits; ++i) {
        text += line;
        if (i % 6 == 5)
            text += u'\n';
    }
    return text.left(kPanelUnits);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    // Set before the application object exists, so that whatever looks up the data folder later
    // finds the temporary one, which is removed when the run ends.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    SystemAbility::resetForTests();
    StandinApiThread standin(seedOwnLines);
    const quint16 port = standin.startAndWait();
    if (port == 0)
        return 1;
    // The address and the certificate file have to be in the environment before the sign-in below,
    // the first request of this run.
    qputenv("NORVA_API_HOST", QByteArray("127.0.0.1:") + QByteArray::number(port));
    qputenv("NORVA_EXTRA_CA_FILE", QByteArray(NORVA_TEST_CA_DIR) + "/ca.pem");
    if (!BenchSupport::signInDemo()) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }

    TimedWindow window;
    window.resize(1280, 800);
    EntertainmentBoardRouteExtra extra;
    extra.contentId = 1;
    extra.mode = PrompterType::board;
    auto *page = new EntertainmentBoardPage(extra, &window);
    page->setGeometry(window.rect());
    WindowManager::instance().ensureInitialized(page);
    window.show();
    EntertainmentBoardPageState &state = page->state();
    // The category is looked up in the lists just below, so the page must have its script and its
    // categories first.
    BenchSupport::waitUntil(
        [&] { return state.scriptId().has_value() && !state.rightCategories().isEmpty(); });
    FolderItem category;
    for (const FolderItem &item : state.leftCategories() + state.rightCategories())
        if (item.id == kCategory)
            category = item;

    // Press to first line: the line is in the panel's list, painted at the next frame.
    std::vector<double> pressMs;
    for (int i = 0; i < 10; ++i) {
        // Empties the panel before the timer starts. Segments left from the previous press would
        // otherwise meet the wait's second condition before the new line arrived.
        state.setYuleText(QString());
        QElapsedTimer timer;
        timer.start();
        const Future<Unit> pressed = state._handleYuleButtonType(category);
        BenchSupport::waitUntil(
            [&] { return pressed.isFinished() && page->yulePanel()->list().segmentCount() > 0; });
        // Paints at once instead of at the next turn of the event loop, so the time includes the
        // line's first paint.
        window.repaint();
        pressMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The same request without the page. The difference from the press times is what the page
    // adds.
    std::vector<double> requestMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        BenchSupport::await(Api::apiGetUserList(kCategory));
        requestMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("press on a category of %d own lines to the first line painted: median %.1f ms, "
                "worst %.1f ms (%zu presses); %lld lines queued\n",
                kLines, percentile(pressMs, 0.5), percentile(pressMs, 1), pressMs.size(),
                qint64(state.userLines().size()));
    std::printf("  of which the request and its reading: median %.1f ms\n",
                percentile(requestMs, 0.5));
    {
        // The reading alone: the reply's bytes as the client gets them, parsed and read.
        QJsonArray list;
        for (int n = 1; n <= kLines; ++n)
            list.append(QJsonObject{
                {QStringLiteral("id"), n},
                {QStringLiteral("category_id"), kCategory},
                {QStringLiteral("search"), QString()},
                {QStringLiteral("weigh"), n},
                {QStringLiteral("status"), 1},
                {QStringLiteral("create_time"), QString()},
                {QStringLiteral("update_time"), QString()},
                {QStringLiteral("content"), QStringLiteral("第 %1 条：欢迎来到直播间").arg(n)},
                {QStringLiteral("user_id"), 1},
                {QStringLiteral("category"),
                 QJsonObject{{QStringLiteral("id"), kCategory},
                             {QStringLiteral("title"), QStringLiteral("我的常用语")},
                             {QStringLiteral("desc"), QStringLiteral("互动分类")},
                             {QStringLiteral("is_system"), 0}}}});
        // The reply is built and encoded before the timer starts, so only parsing and reading
        // count.
        const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("list"), list}})
                                     .toJson(QJsonDocument::Compact);
        QElapsedTimer timer;
        timer.start();
        const QJsonObject parsed = QJsonDocument::fromJson(bytes).object();
        // An intermediate reading of a timer that runs on. The records' time is the later reading
        // minus this one: 45 ms in total with 30 ms here would print 15 ms.
        const double parseMs = timer.nsecsElapsed() / 1e6;
        const Result<ModelYuleFolderContent> read = ModelYuleFolderContent::fromJson(parsed);
        std::printf("  reading %lld bytes alone: JSON %.1f ms, records %.1f ms (%s)\n",
                    qint64(bytes.size()), parseMs, timer.nsecsElapsed() / 1e6 - parseMs,
                    read.ok() ? "ok" : "failed");
    }

    // The lower panel with 20,000 characters, scrolled by the engine at its speed.
    page->state().frame().setHovering(true);
    ProviderScope::of(page).get<TavrinSettingProvider>().setConfig(
        {{QStringLiteral("speedValue"), 120}, {QStringLiteral("fontSizeValue"), 36}});
    // Waits until the new speed has reached the view model, so that playing does not start at
    // another speed.
    BenchSupport::waitUntil([&] { return state.viewModel().speedValue() == 120; });
    state.setYuleText(panelText());
    BoardScriptList &list = page->yulePanel()->list();
    // Lays out the whole text and paints it once before recording, which keeps this one-time work
    // out of the frame times.
    list.layOutAll();
    window.repaint();
    PaintTimer listPaints;
    list.installEventFilter(&listPaints);
    // A second timer on the page shows how often it is repainted behind the scrolling panel and
    // what that costs.
    PaintTimer pagePaints;
    page->installEventFilter(&pagePaints);
    pagePaints.recording = true;
    // Drops what the window may have recorded earlier. Recording is on before playYule() so that
    // the count starts with the first scrolled frame.
    window.frameMs.clear();
    window.recording = true;
    listPaints.recording = true;
    state.viewModel().playYule();
    // Ends at 600 frames or after 20 seconds, whichever comes first. A slow run goes on with the
    // frames it has.
    BenchSupport::waitUntil([&] { return window.frameMs.size() >= 600; }, 20000);
    window.recording = false;
    listPaints.recording = false;
    // Leaves out the first 40 frames, in which the scrolling starts up. The min() keeps the start
    // within the list: with 25 frames it would be empty, and percentile would then report 0.
    std::vector<double> frames(window.frameMs.begin() + std::min<size_t>(40, window.frameMs.size()),
                               window.frameMs.end());
    // The offset beside the full extent shows whether the text ran out before the recording ended.
    std::printf("lower panel with %lld characters scrolling (offset %.0f of %.0f px): paint per "
                "frame median %.3f ms, p99 %.3f ms, worst %.3f ms, %zu frames\n",
                qint64(state.yuleText().size()), list.scrollOffset(), list.maxScrollExtent(),
                percentile(frames, 0.5), percentile(frames, 0.99), percentile(frames, 1),
                frames.size());
    std::printf("  the page behind it: %zu paints, median %.3f ms\n", pagePaints.paintMs.size(),
                percentile(pagePaints.paintMs, 0.5));
    std::printf("  of which the panel's own paint: median %.3f ms, p99 %.3f ms, worst %.3f ms, "
                "%zu paints\n",
                percentile(listPaints.paintMs, 0.5), percentile(listPaints.paintMs, 0.99),
                percentile(listPaints.paintMs, 1), listPaints.paintMs.size());
    delete page;
    return 0;
}
