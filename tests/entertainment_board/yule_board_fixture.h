#pragma once

// What the interaction board's in-process tests share: the board in a window of its own that
// the window manager follows, the demo account's categories, the manual clock moved on with the
// event loop, and the stand-in's event-stream scripts.
#include "../api/standin_fixture.h"
#include "board_host_window.h"
#include "core/utils/manual_clock.h"
#include "core/utils/toast_layer.h"
#include "features/entertainment_board/entertainment_board_page.h"
#include "features/entertainment_board/entertainment_category_rail.h"
#include "features/entertainment_board/entertainment_pop_group.h"
#include "features/entertainment_board/entertainment_yule_panel.h"
#include "features/phrases_page/board/board_view_model.h"
#include "realtime/sse_stream_writer.h"
#include "test_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

inline constexpr qint64 kDemoUser = 1;
inline constexpr qint64 kOwnCategory = 4; // "我的常用语", three own lines
inline constexpr qint64 kSystemCategory = 1;

// The program's window with the interaction board in it, the window manager following it.
struct YuleWindow : BoardHostWindow<EntertainmentBoardPage> {
    explicit YuleWindow(const EntertainmentBoardRouteExtra &extra, QSize size = {900, 600})
        : BoardHostWindow(extra, size) {}
    EntertainmentBoardPageState &state() { return page->state(); }
    BoardViewModel &engine() { return state().viewModel(); }
    bool ready() { return state().frame().config().has_value(); }
    bool railsLoaded() { return !state().leftCategories().isEmpty(); }
    void hover(bool inside) {
        QEvent event(inside ? QEvent::Enter : QEvent::Leave);
        QCoreApplication::sendEvent(page, &event);
    }
    void key(int key, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(page, &press);
    }
    EntertainmentCategoryButton *button(qint64 categoryId) {
        for (EntertainmentCategoryRail *rail : {page->leftRail(), page->rightRail()})
            for (EntertainmentCategoryButton *button : rail->buttons())
                if (button->category().id == categoryId)
                    return button;
        return nullptr;
    }
    FolderItem category(qint64 id) {
        EntertainmentCategoryButton *found = button(id);
        return found ? found->category() : FolderItem();
    }
    QList<EntertainmentPopSegmentButton *> segments() {
        drainEvents(); // rebuilt groups delete their old buttons later
        return page->yulePanel()->popGroup()->segmentButtons();
    }
    EntertainmentPopSegmentButton *segment(const QString &label) {
        for (EntertainmentPopSegmentButton *button : segments())
            if (button->segment().label == label)
                return button;
        return nullptr;
    }
};

inline ContentItem routeLine(qint64 id, const QString &content, const QString &desc) {
    ContentItem line;
    line.id = id;
    line.content = content;
    Category category;
    category.desc = desc;
    line.category = category;
    return line;
}

inline EntertainmentBoardRouteExtra
routeExtra(qint64 id = 1, PrompterType mode = PrompterType::board, const ContentItem &line = {}) {
    EntertainmentBoardRouteExtra extra;
    extra.contentId = id;
    extra.content = line;
    extra.mode = mode;
    return extra;
}

inline QString shownToast() {
    QLabel *label = ToastLayer::instance().currentText();
    return label ? label->text() : QString();
}

inline const QString kChat = QStringLiteral("/api/interaction/chat");

// Runs the event loop until done() holds, the manual clock moving no faster than real time:
// the stand-in answers on real time, and the program's own time-outs must not run ahead of it.
inline bool runUntil(ManualClock &clock, const std::function<bool()> &done, int timeoutMs = 10000) {
    return advanceUntil(clock, done, {.stepMs = 10, .realMs = 10, .timeoutMs = timeoutMs});
}

// The stream writers of the stand-in's open event-stream connections.
inline QList<QPointer<SseStreamWriter>> openStreams(StandinFixture &standin) {
    QList<QPointer<SseStreamWriter>> open;
    for (SseStreamWriter *writer : standin.api().httpServer().findChildren<SseStreamWriter *>())
        open.append(writer);
    return open;
}

inline SseScript lineScript(const QStringList &pieces) {
    SseScript script;
    script.pieces.append(SseScript::event("start", QStringLiteral("开始")));
    for (const QString &piece : pieces)
        script.pieces.append(SseScript::event("message", piece));
    script.pieces.append(SseScript::event("done", {}));
    return script;
}

// The busy box of a press (mounted on the toast layer) is up.
inline bool busyBoxShown() {
    return !ToastLayer::instance().overlays().isEmpty();
}

// One manual clock for the whole run: a request still in flight when a test ends keeps timers
// armed on it.
inline ManualClockScope &manualClock() {
    static ManualClockScope *scope = new ManualClockScope;
    return *scope;
}
