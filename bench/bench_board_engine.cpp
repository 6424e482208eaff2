// Board engine figures: the time from a recognised text to the read position updated and the
// scroll onto the guide line started, on a 20,000-character script drawn by the real text view
// (offscreen), median and worst over a reading of the whole script.
#include "core/utils/manual_clock.h"
#include "features/phrases_page/board/board_view_model.h"
#include "provider/tavrin_setting_provider.h"
#include "services/prompter_text_algorithm.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QString script(int length, QRandomGenerator &rng) {
    QString text;
    while (text.size() < length) {
        const int roll = int(rng.bounded(40));
        if (roll == 0)
            text += u'\n';
        else if (roll < 4)
            text += QChar(rng.bounded(2) ? 0xFF0C : 0x3002);
        else
            text += QChar(char16_t(0x4E00 + rng.bounded(3000)));
    }
    return text.left(length);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    ManualClock clock;
    Clock::setInstance(&clock);

    QRandomGenerator rng(7);
    const QString text = script(20000, rng);
    TavrinSettingProvider settings;
    BoardViewModel vm(&settings, PrompterType::ai, nullptr, nullptr, nullptr, 0);
    QWidget window;
    window.resize(480, 640);
    WidgetAiWordRender render(vm, &window);
    render.setGeometry(0, 0, 480, 640);
    render.setHeight(640);
    QObject::connect(&vm, &BoardViewModel::changed, &render, [&render] { render.refresh(); });
    window.show();
    vm.setAIMode();
    vm._initAISplitText(text);
    QCoreApplication::processEvents();

    // A reader working through the script: each utterance is the next stretch of it, delivered
    // as growing texts the way the recogniser repeats them.
    std::vector<double> times;
    QElapsedTimer timer;
    int position = 0;
    for (int utterance = 0; utterance < 2000 && vm.currentIndex() < text.size(); ++utterance) {
        const QString ahead =
            PrompterTextAlgorithm::filter(text.mid(vm.currentIndex(), 400)).left(16);
        if (ahead.isEmpty())
            break;
        for (int n = 2; n <= ahead.size(); n += 2) {
            const int before = vm.currentIndex();
            timer.start();
            vm.onSpeechResult(ahead.left(n));
            const bool moved = vm.currentIndex() != before;
            const double ms = timer.nsecsElapsed() / 1e6;
            if (moved && render.list().isAnimating())
                times.push_back(ms);
            clock.advance(16);
            render.list().deliverFrame();
        }
        if (vm.currentIndex() == position)
            vm.forwardOrBack(1, 1, 10); // unmatched stretch: step on like a reader would
        position = vm.currentIndex();
        QCoreApplication::processEvents();
    }
    Clock::setInstance(nullptr);
    if (times.empty()) {
        std::printf("no scroll was started\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("recognised text -> currentIndex + scroll started, 20,000-character script: "
                "median %.3f ms, worst %.3f ms over %zu texts (position %d of %d)\n",
                times[times.size() / 2], times.back(), times.size(), vm.currentIndex(),
                int(text.size()));
    vm.closeModelView();
    return 0;
}
