/*
 * Carries the view model's state into the painted list. Look changes go through applyLook(), and
 * text, read position and spacers through refresh(), which ends by placing the list. In the other
 * direction, the end of a scroll is handed to the view model's debounce. The view model is held by
 * reference and must outlive the widget.
 */
#include "widgets/board/widget_ai_word_render.h"

#include "widgets/board/board_script_list.h"
#include "widgets/board/board_scroll_controller.h"

#include <QPointer>

#include <algorithm>

namespace {

Qt::Alignment alignmentFor(const QString &alignType) {
    if (alignType == QLatin1String("right"))
        return Qt::AlignRight;
    if (alignType == QLatin1String("left"))
        return Qt::AlignLeft;
    // Any other value, an empty one included, centres the text.
    return Qt::AlignHCenter;
}

} // namespace

WidgetAiWordRender::WidgetAiWordRender(BoardTextViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , list_(new BoardScriptList(this)) {
    list_->setScrollController(&viewModel_.scrollController());
    connect(list_, &BoardScriptList::scrollEnded, this, &WidgetAiWordRender::onScrollEnded);
    applyLook();
    refresh();
}

WidgetAiWordRender::~WidgetAiWordRender() = default;

void WidgetAiWordRender::setConfig(const BoardTextLook &config) {
    config_ = config;
    applyLook();
    refresh();
}

void WidgetAiWordRender::setHeight(qreal height) {
    height_ = height;
    refresh();
}

void WidgetAiWordRender::setMaxTop(std::optional<qreal> maxTop) {
    maxTop_ = maxTop;
    refresh();
}

void WidgetAiWordRender::applyLook() {
    QFont font = this->font();
    if (!config_.fontFamilies.isEmpty())
        font.setFamilies(config_.fontFamilies);
    // QFont rejects pixel sizes of 0 or less, so a tiny or unset size becomes 1.
    font.setPixelSize(std::max(1, qRound(config_.fontSize)));
    list_->setTextStyle(
        BoardListTextStyle{font, config_.lineHeight, alignmentFor(config_.alignType)});
    list_->setTextColor(config_.fontColor);
    list_->setMirrored(config_.isMirror);
}

void WidgetAiWordRender::refresh() {
    const QStringList &segments = viewModel_.segments();
    const QList<QList<BoardStyleRun>> &runs = viewModel_.styledRuns();
    // Rebuilding the segments is limited to real changes of text or styling, since refresh() also
    // runs for changes of height, look or read position. The copies kept here are what the next
    // call compares with.
    if (segments != shownSegments_ || runs != shownRuns_) {
        shownSegments_ = segments;
        shownRuns_ = runs;
        segments_ = BoardTextSegments::build(viewModel_);
        list_->setSegments(segments_.segments());
    }
    list_->setReadIndex(viewModel_.isAI() ? segments_.listReadIndex(viewModel_.currentIndex()) : 0);
    qreal top = viewModel_.dashedTop();
    if (maxTop_)
        top = std::max<qreal>(0, std::min(top, *maxTop_));
    // A height of 600 and a top of 200 leave 400 below; a top of 595 still leaves the minimum of
    // 10.
    list_->setSpacers(top, std::max(height_ - top, kMinBottomSpacer));
    placeList();
}

// Half the window's width in half-screen mode, unless the board stands upright.
void WidgetAiWordRender::placeList() {
    int width = this->width();
    // In a 1000 px window an 800 px widget gets a 500 px list, starting at 150 to stay centred.
    if (viewModel_.isHalfScreen() && config_.boardScreenDirection != QLatin1String("vertical"))
        width = std::min(width, window()->width() / 2);
    list_->setGeometry((this->width() - width) / 2, 0, width, height());
}

void WidgetAiWordRender::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeList();
}

void WidgetAiWordRender::onScrollEnded() {
    if (!viewModel_.isAI())
        return;
    BoardTextViewModel *viewModel = &viewModel_;
    // The widget may be deleted or hidden by the time the callback runs, so both are tested there
    // and not when it is queued.
    viewModel_.debounceScroll([guard = QPointer<WidgetAiWordRender>(this), viewModel] {
        if (guard && guard->isVisible())
            viewModel->onScroll();
    });
}
