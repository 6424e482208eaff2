/*
 * Shows one of three stacked pages: a spinner until the settings are read, a hint while no script
 * is ready, then the title row and the board. Two inputs feed it: refresh() copies the engine's
 * state into the views, and readSettings() fetches the look, applies it and queues a sync of the
 * layout values back to the engine. The engine in turn measures the board through the function
 * attached in the constructor, so vm_ and its engine must outlive this pane.
 */
#include "features/prompter_console/sync_preview_pane.h"

#include "core/constants/app_colors.h"
#include "core/utils/plain_text.h"
#include "features/phrases_page/board/board_view_model.h"
#include "features/prompter_console/prompter_console_vm.h"
#include "main/app_theme.h"
#include "provider/tavrin_setting_provider.h"
#include "widgets/board/board_looks.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"
#include "widgets/board/widget_xu_xian_render.h"
#include "widgets/small_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QStyle>

namespace {
// Pixels kept free below the lowest position of the guide line; see placeBoard().
constexpr int kGuideMargin = 24;
}

SyncPreviewPane::SyncPreviewPane(PrompterConsoleVm &vm, TavrinSettingProvider &settings,
                                 QWidget *parent)
    : QWidget(parent)
    , vm_(vm)
    , settings_(settings) {
    stack_ = new QStackedLayout(this);
    auto *waiting = new QWidget(this);
    auto *waitingRow = new QHBoxLayout(waiting);
    spinner_ = new SmallSpinner(20, waiting);
    waitingRow->addWidget(spinner_, 0, Qt::AlignCenter);
    empty_ = new QLabel(this);
    empty_->setTextFormat(Qt::RichText); // our own fixed text; the line height needs markup
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setText(QStringLiteral(
        "<div "
        "style='line-height:150%;color:#9CA3AF;font-size:13px;'>推送话术后，这里同步显示提词进度"
        "<br>（播停 / 快进快退 / AI 跟读都会跟着走）</div>"));
    content_ = new QWidget(this);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(content_);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 6, 12, 6);
    auto *book = new QLabel(header);
    book->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(14, 14));
    title_ = new QLabel(header);
    title_->setTextFormat(Qt::PlainText);
    // Ignores the text's own width, so a long title cannot force the pane wider; refresh() elides
    // it to the width the layout gives.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setStyleSheet(QStringLiteral("font-size:12px;font-weight:bold;"));
    progress_ = new QLabel(header);
    progress_->setTextFormat(Qt::PlainText);
    // name() yields #RRGGBB, so any alpha in the seed colour is dropped.
    progress_->setStyleSheet(QStringLiteral("font-size:11px;color:%1;")
                                 .arg(QColor::fromRgba(AppTheme::seedColor).name()));
    headerRow->addWidget(book);
    headerRow->addWidget(title_, 1);
    headerRow->addWidget(progress_);
    board_ = new QWidget(content_);
    // Lets the style-sheet background that readSettings() sets be painted on this plain widget.
    board_->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(header);
    column->addWidget(board_, 1);
    BoardViewModel &engine = vm_.engine();
    guideLine_ = new WidgetXuXianRender(engine, board_);
    render_ = new WidgetAiWordRender(engine, board_);
    // A click on the text must not take the focus, or the arrow keys would go to the list instead
    // of the console.
    render_->list().setFocusPolicy(Qt::NoFocus);
    // Unlike the board, the preview draws its guide line over the text.
    guideLine_->raise();
    QPointer<QWidget> board(board_);
    // Gives the engine the board's rectangle in window coordinates. The guarded pointer turns a
    // board that is already gone into "no rectangle" rather than a dangling access.
    engine.boardKey().attach([board]() -> std::optional<QRectF> {
        if (!board || !board->window())
            return std::nullopt;
        return QRectF(board->mapTo(board->window(), QPoint(0, 0)), board->size());
    });
    // The order matters: refresh() picks the waiting page by index 0.
    stack_->addWidget(waiting);
    stack_->addWidget(empty_);
    stack_->addWidget(content_);
    connect(&settings_, &TavrinSettingProvider::changed, this, &SyncPreviewPane::readSettings);
    readSettings();
}

SyncPreviewPane::~SyncPreviewPane() {
    // The views read the engine; the engine must stop measuring this box.
    vm_.engine().boardKey().detach();
}

void SyncPreviewPane::readSettings() {
    // Each read gets a number and only the newest may apply. If a second read starts before the
    // first answers, the first reply is dropped whichever order they arrive in, so older settings
    // cannot overwrite newer ones.
    const int generation = ++readGeneration_;
    // Counts reads started, including those that fail or are overtaken.
    ++settingsReads_;
    QPointer<SyncPreviewPane> self(this);
    settings_.config().then(this, [self, generation](const Result<ModelLiveConfig> &config) {
        if (!self || generation != self->readGeneration_ || !config.ok())
            return;
        // An empty config_ differs from any value, so the first successful read is applied in
        // full. A failed read never gets here: the last good look stays, or the spinner if there
        // was none.
        if (self->config_ != config.value()) {
            self->config_ = config.value();
            self->render_->setConfig(BoardLooks::textLook(*self->config_));
            self->guideLine_->setConfig(BoardLooks::guideLineLook(*self->config_));
            const QList<QColor> &colours = AppColors::colorsBackground();
            // The range is checked on the 64-bit value before it is narrowed to int. With 8
            // colours, 0 to 7 pick one, while -1 or 8 gives black.
            const qint64 choice = self->config_->backgroundColorValueChoice;
            const QColor background =
                choice >= 0 && choice < colours.size() ? colours[int(choice)] : QColor(Qt::black);
            self->board_->setStyleSheet(QStringLiteral("background:%1;").arg(background.name()));
        }
        self->refresh();
        self->syncAfterFrame();
    });
}

// Several requests before the event loop runs collapse into one sync, which reads config_ when it
// runs and so uses the latest values.
void SyncPreviewPane::syncAfterFrame() {
    if (syncQueued_)
        return;
    syncQueued_ = true;
    QPointer<SyncPreviewPane> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the sync, so that a settings change arriving during it can queue
            // another.
            self->syncQueued_ = false;
            if (self->config_)
                self->vm_.syncSettings(*self->config_);
        },
        Qt::QueuedConnection);
}

QString SyncPreviewPane::headerTitle() const {
    return vm_.lastPushedTitle().value_or(QString());
}

QString SyncPreviewPane::progressText() const {
    // Asks about visibility relative to this pane, so the answer does not depend on whether the
    // pane's own window is shown.
    return progress_->isVisibleTo(this) ? progress_->text() : QString();
}

bool SyncPreviewPane::showsBoard() const {
    return stack_->currentWidget() == content_;
}

void SyncPreviewPane::refresh() {
    const BoardViewModel &engine = vm_.engine();
    // A script without segments still counts as not pushed: there would be nothing to draw, so the
    // hint stays.
    const bool pushed = engine.wordItem().has_value() && !engine.segments().isEmpty();
    if (!config_)
        stack_->setCurrentIndex(0);
    else
        stack_->setCurrentWidget(pushed ? content_ : empty_);
    // The board's views keep their last contents while hidden; they are refreshed again once a
    // script is ready.
    if (!pushed)
        return;
    const QString title = headerTitle();
    title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, title_->width()));
    // The tooltip carries the full title, since the label may show a shortened one.
    PlainText::setToolTip(title_, title);
    progress_->setVisible(engine.isAI());
    progress_->setText(QStringLiteral("进度 ") + QString::number(engine.currentIndex()));
    // The board gets its size from the layout, which can happen without a resize of the pane, so
    // the geometry is checked here too and before the views redraw.
    placeBoard();
    render_->refresh();
    guideLine_->refresh();
}

void SyncPreviewPane::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeBoard();
}

// Fits the text and the guide line to the whole board. Unchanged geometry returns early, which
// keeps the frequent calls from refresh() cheap.
void SyncPreviewPane::placeBoard() {
    const QRect area(QPoint(0, 0), board_->size());
    if (render_->geometry() == area)
        return;
    const int height = area.height();
    // A board 300 px high gives a limit of 276. At 24 px or less the margin would leave zero or a
    // negative limit, so the full height is used.
    const qreal bound = height > kGuideMargin ? height - kGuideMargin : height;
    render_->setGeometry(area);
    guideLine_->setGeometry(area);
    render_->setHeight(height);
    // Text and guide line get the same limit, so both stop at the same height.
    render_->setMaxTop(bound);
    guideLine_->setMaxTop(bound);
}
