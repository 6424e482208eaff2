// Board list benchmark: scrolls a 50,000-character styled script at constant speed on the
// window's own frames and prints the paint time per frame and the frame pacing.
// Run under a display (xvfb-run) so the window's update requests pace the frames.
#include "widgets/board/board_script_list.h"

#include "core/utils/clock.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kScriptUnits = 50000;
constexpr qreal kSpeedPxPerSecond = 180;
constexpr int kFrames = 600;

class TimedList : public BoardScriptList {
public:
    TimedList() { wall.start(); }
    std::vector<double> paintMs;
    // Wall time and offset of each paint, to see the pacing as it reaches the screen.
    std::vector<std::pair<qint64, qreal>> painted;
    QElapsedTimer wall;

protected:
    void paintEvent(QPaintEvent *event) override {
        QElapsedTimer timer;
        timer.start();
        BoardScriptList::paintEvent(event);
        paintMs.push_back(timer.nsecsElapsed() / 1e6);
        painted.emplace_back(wall.nsecsElapsed(), scrollOffset());
    }
};

// Lines of up to 500 units, every few words another style: bold, italic, underline, colours.
QList<BoardListSegment> styledScript() {
    const QString words[] = {QStringLiteral("各位朋友大家好，"), QStringLiteral("欢迎来到直播间。"),
                             QStringLiteral("Today we read "),   QStringLiteral("今天的新品"),
                             QStringLiteral("限时优惠，"),       QStringLiteral("数量有限！")};
    QList<BoardListSegment> segments;
    int total = 0;
    int w = 0;
    while (total < kScriptUnits) {
        BoardListSegment segment;
        const int lineUnits = 60 + (segments.size() * 37) % 440;
        while (segment.text.size() < lineUnits) {
            const QString &word = words[w % 6];
            QTextCharFormat format;
            switch (w % 5) {
            case 0:
                format.setFontWeight(700);
                break;
            case 1:
                format.setFontItalic(true);
                break;
            case 2:
                format.setFontUnderline(true);
                break;
            case 3:
                format.setForeground(QColor(0xFF, 0xD7, 0x00));
                break;
            default:
                format.setBackground(QColor(0x33, 0x33, 0x99));
                break;
            }
            segment.formats.append({int(segment.text.size()), int(word.size()), format});
            segment.text += word;
            ++w;
        }
        segment.text += u' ';
        total += int(segment.text.size());
        segments.append(segment);
    }
    return segments;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv) {
    // One update request per displayed frame at 60 frames per second.
    QApplication app(argc, argv);
    TimedList list;
    QPalette palette = list.palette();
    palette.setColor(QPalette::Window, Qt::black);
    list.setPalette(palette);
    list.setAutoFillBackground(true);
    QFont font;
    font.setPixelSize(36);
    list.setTextStyle(BoardListTextStyle{font, 1.5, Qt::AlignHCenter});
    list.setTextColor(Qt::white);
    list.resize(1280, 720);
    list.setSpacers(130, 720 - 130);
    QElapsedTimer setUp;
    setUp.start();
    list.setSegments(styledScript());
    const double setUpMs = setUp.nsecsElapsed() / 1e6;
    // A read part reaching into the first screens, as in speech following.
    list.setReadIndex(4000);
    list.setMirrored(qEnvironmentVariableIsSet("BENCH_MIRROR"));
    list.show();

    std::vector<double> ratios;    // offset advanced / frame interval, per frame
    std::vector<double> intervals; // frame interval in ms
    qint64 previous = -1;
    qreal previousOffset = 0;
    int frames = 0;
    QObject::connect(&list, &BoardScriptList::frameTick, &list, [&](qint64 now) {
        if (previous >= 0) {
            const qreal offset = list.scrollOffset() + (now - previous) / 1e6 * kSpeedPxPerSecond;
            list.jumpTo(offset);
            const double seconds = (now - previous) / 1e6;
            ratios.push_back((list.scrollOffset() - previousOffset) / seconds);
            intervals.push_back(seconds * 1000);
        }
        previous = now;
        previousOffset = list.scrollOffset();
        if (++frames < kFrames)
            list.requestFrame();
        else
            app.quit();
    });
    Clock::singleShot(500, &list, [&] { list.requestFrame(); });
    QElapsedTimer run;
    run.start();
    app.exec();
    const double seconds = run.nsecsElapsed() / 1e9 - 0.5;

    // Paints from the first frames before scrolling started are dropped with the first ten.
    std::vector<double> paints(list.paintMs.begin() + std::min<size_t>(10, list.paintMs.size()),
                               list.paintMs.end());
    double worstError = 0;
    for (double ratio : ratios)
        worstError = std::max(worstError, std::abs(ratio / kSpeedPxPerSecond - 1));
    std::vector<double> wallErrors;
    for (size_t i = 11; i < list.painted.size(); ++i) {
        const double seconds = (list.painted[i].first - list.painted[i - 1].first) / 1e9;
        const qreal moved = list.painted[i].second - list.painted[i - 1].second;
        if (seconds > 0 && moved > 0)
            wallErrors.push_back(std::abs(moved / seconds / kSpeedPxPerSecond - 1) * 100);
    }
    std::printf("board list: %d segments, %d units, set-up %.2f ms\n", list.segmentCount(),
                kScriptUnits, setUpMs);
    std::printf("frames %d in %.2f s (%.1f fps), interval median %.2f ms, worst %.2f ms\n", frames,
                seconds, frames / seconds, percentile(intervals, 0.5), percentile(intervals, 1));
    std::printf("paint per frame: median %.3f ms, p99 %.3f ms, worst %.3f ms, paints %zu\n",
                percentile(paints, 0.5), percentile(paints, 0.99), percentile(paints, 1),
                paints.size());
    std::printf("pacing: offset advanced / interval vs %.0f px/s: worst error %.4f %% over %zu "
                "frames\n",
                kSpeedPxPerSecond, worstError * 100, ratios.size());
    std::printf("pacing as painted (wall clock between paints): error median %.2f %%, p95 %.2f "
                "%%, worst %.2f %%\n",
                percentile(wallErrors, 0.5), percentile(wallErrors, 0.95),
                percentile(wallErrors, 1));

    // Laying out a whole script at once (what the idle slices spread over many turns).
    for (int copies : {1, 4}) {
        BoardScriptList whole;
        whole.resize(1280, 720);
        whole.setTextStyle(BoardListTextStyle{font, 1.5, Qt::AlignHCenter});
        QList<BoardListSegment> segments;
        for (int i = 0; i < copies; ++i)
            segments += styledScript();
        whole.setSegments(segments);
        QElapsedTimer layout;
        layout.start();
        whole.layOutAll();
        std::printf("layout of every segment, %d units: %.1f ms\n", copies * kScriptUnits,
                    layout.nsecsElapsed() / 1e6);
    }
    return 0;
}
