/*
 * Lays out the board and connects its parts to the page state. Presses, drags, taps and keys go to
 * state_, whose signals come back to refresh(), refreshRails() and refreshHeader(); place() then
 * sets the geometry, as the page has no layout of its own. Start-up takes two steps: start() in
 * the constructor and afterFirstFrame() after the first paint. Until the prompter settings are
 * read only the spinner shows. The text, guide line and panel work on the engine held by state_,
 * which fixes the order of teardown.
 */
#include "features/entertainment_board/entertainment_board_page.h"

#include "core/utils/overlay_dialog.h"
#include "features/entertainment_board/entertainment_board_splitter.h"
#include "features/entertainment_board/entertainment_category_rail.h"
#include "features/entertainment_board/entertainment_yule_panel.h"
#include "features/entertainment_board/voice_listening_dialog.h"
#include "features/entertainment_board/yule_title_block.h"
#include "features/phrases_page/board/board_desktop_window_session.h"
#include "features/phrases_page/board/board_view_model.h"
#include "features/phrases_page/board/board_window_controls.h"
#include "provider/provider_scope.h"
#include "provider/remote_provider.h"
#include "provider/set_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "widgets/board/board_bottom_bar.h"
#include "widgets/board/board_looks.h"
#include "widgets/board/board_page_focus.h"
#include "widgets/board/board_script_list.h"
#include "widgets/board/widget_ai_word_render.h"
#include "widgets/board/widget_xu_xian_render.h"
#include "widgets/small_spinner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

// Takes a plain QWidget because it runs in the page's initialiser list, when only that base part
// has been built.
BoardPageProviders providersFor(const QWidget *page) {
    ProviderScope &scope = ProviderScope::of(page);
    return {&scope.get<TavrinSettingProvider>(), &scope.get<RemoteProvider>(),
            &scope.get<SetProvider>(), &scope.get<UserInfoProvider>()};
}

// The name does not depend on Shift: the A key gives "A" even where the typed text is "a". A key
// without a name falls back to the text it typed.
QString keyLabel(const QKeyEvent *event) {
    const QString name = QKeySequence(event->key()).toString();
    return name.isEmpty() ? event->text() : name;
}

} // namespace

// Members are initialised in the order of their declaration, so state_ has to be declared before
// panel_, which takes its scroll controller, and barScroll_ before bar_.
EntertainmentBoardPage::EntertainmentBoardPage(const EntertainmentBoardRouteExtra &extra,
                                               QWidget *parent)
    : QWidget(parent)
    , state_(new EntertainmentBoardPageState(extra, providersFor(this), this))
    , leftRail_(new EntertainmentCategoryRail(this))
    , rightRail_(new EntertainmentCategoryRail(this))
    , prompter_(new QWidget(this))
    , splitter_(new EntertainmentBoardSplitter(this))
    , panel_(new EntertainmentYulePanel(state_->viewModel().yuleScrollController(), this))
    , barScroll_(new BoardBottomBarScroll(this))
    , bar_(new BoardBottomBar(barScroll_, this))
    , spinner_(new SmallSpinner(28, this)) {
    setObjectName(QStringLiteral("entertainmentBoardPage"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    leftRail_->setObjectName(QStringLiteral("yuleLeftRail"));
    rightRail_->setObjectName(QStringLiteral("yuleRightRail"));
    buildPrompterArea();
    buildToolbar();
    titleBlock_ = new YuleTitleBlock(&state_->voiceSearch());
    titleBlock_->setObjectName(QStringLiteral("yuleTitleBlock"));
    // The panel's own title gives way to a block that is also given the voice search.
    panel_->defaultTitle()->hide();
    panel_->titleSlot()->addWidget(titleBlock_);
    listeningDialog_ = new VoiceListeningDialog(&state_->voiceSearch(), this);

    connect(leftRail_, &EntertainmentCategoryRail::pressed, state_,
            &EntertainmentBoardPageState::_handleYuleButtonType);
    connect(rightRail_, &EntertainmentCategoryRail::pressed, state_,
            &EntertainmentBoardPageState::_handleYuleButtonType);
    connect(splitter_, &EntertainmentBoardSplitter::hoverChanged, state_,
            &EntertainmentBoardPageState::setSplitterHovered);
    connect(splitter_, &EntertainmentBoardSplitter::dragStarted, state_,
            [this] { state_->setSplitterDragging(true); });
    connect(splitter_, &EntertainmentBoardSplitter::dragEnded, state_,
            [this] { state_->setSplitterDragging(false); });
    connect(splitter_, &EntertainmentBoardSplitter::dragged, state_,
            &EntertainmentBoardPageState::dragSplitter);
    connect(state_, &EntertainmentBoardPageState::changed, this, &EntertainmentBoardPage::refresh);
    connect(state_, &EntertainmentBoardPageState::categoriesChanged, this,
            &EntertainmentBoardPage::refreshRails);
    connect(state_, &EntertainmentBoardPageState::yuleTitleChanged, this,
            &EntertainmentBoardPage::refreshHeader);
    connect(state_, &EntertainmentBoardPageState::yuleTextChanged, this,
            [this] { panel_->setText(state_->yuleText()); });
    connect(&state_->frame(), &BoardPageVm::realignNeeded, this,
            &EntertainmentBoardPage::realignAfterFrame);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { reclaimFocus(now); });
    WindowManager::instance().addListener(this);
    // Comes after all the connections, so nothing that start() emits is lost.
    state_->start();
    // The text and the rest are shown once by hand, in case start() emitted nothing.
    panel_->setText(state_->yuleText());
    refresh();
}

// The order matters: first the page stops listening, then the views go, and the state they read is
// disposed of last.
EntertainmentBoardPage::~EntertainmentBoardPage() {
    WindowManager::instance().removeListener(this);
    // Signals sent during the teardown would otherwise reach slots that touch views already
    // deleted.
    state_->disconnect(this);
    state_->frame().disconnect(this);
    // Deleting child widgets can move the focus, and reclaimFocus() would then run on a page that
    // is being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    // The views read the engine; they go before it.
    delete render_;
    delete guideLine_;
    delete panel_;
    // The attached callback reads prompter_, so it is taken away before the base class deletes
    // that child.
    state_->viewModel().boardKey().detach();
    // The state is only disposed of here; being a child of the page, it is deleted afterwards by
    // the base class.
    state_->dispose();
}

// Creates what lies in or over the prompter area and connects it. Nothing is given a size here;
// place() does that on each refresh and resize.
void EntertainmentBoardPage::buildPrompterArea() {
    BoardViewModel &engine = state_->viewModel();
    prompter_->setObjectName(QStringLiteral("yulePrompterArea"));
    prompter_->installEventFilter(this);
    guideLine_ = new WidgetXuXianRender(engine, prompter_);
    render_ = new WidgetAiWordRender(engine, prompter_);
    // Neither the list nor the pick button takes the focus, so the keys keep going to the page's
    // keyPressEvent().
    render_->list().setFocusPolicy(Qt::NoFocus);
    guideLine_->stackUnder(render_);
    dots_ = new BoardStatusDots(prompter_);
    // The controls keep to the prompter area's top right, but may reach over the left rail
    // on a narrow window rather than lose their left end.
    controls_ = new BoardWindowControls(this);
    // Without this a press between the buttons would travel on to the page, which is the parent of
    // the controls.
    controls_->setAttribute(Qt::WA_NoMousePropagation);
    pickButton_ = new QPushButton(QStringLiteral("选择直播台词"), prompter_);
    pickButton_->setObjectName(QStringLiteral("yulePickScript"));
    pickButton_->setFocusPolicy(Qt::NoFocus);
    pickButton_->setCursor(Qt::PointingHandCursor);
    pickButton_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #249393; color: white; border: none; border-radius: 18px;"
        " padding: 8px 22px; font-size: 15px; font-weight: 600; }"
        "QPushButton:hover { background: #2BA6A6; }"));
    connect(pickButton_, &QPushButton::clicked, this,
            [this] { state_->debouncePicker([this] { _buildPopupSpeech(); }); });
    QPointer<EntertainmentBoardPage> self(this);
    // The rectangle is worked out, in window coordinates, each time it is asked for, so it stays
    // right after a resize or a move of the splitter. No value stands for a page that is gone.
    engine.boardKey().attach([self]() -> std::optional<QRectF> {
        if (!self || !self->window())
            return std::nullopt;
        return QRectF(self->prompter_->mapTo(self->window(), QPoint(0, 0)),
                      self->prompter_->size());
    });
    connect(&render_->list(), &BoardScriptList::tapped, state_,
            &EntertainmentBoardPageState::tapPrompter);
    connect(controls_->pin(), &QAbstractButton::clicked, this,
            [this] { _setAlwaysOnTop(!state_->frame().isAlwaysOnTop()); });
    connect(controls_->minimizeButton(), &QAbstractButton::clicked, &state_->frame(),
            &BoardPageVm::minimize);
    connect(controls_->fullScreenButton(), &QAbstractButton::clicked, this,
            &EntertainmentBoardPage::toggleFullScreen);
    connect(controls_->exitButton(), &QAbstractButton::clicked, this,
            [this] { _handleButtonType(ButtonType::popBack); });
}

// Finds a chip by the text it shows at present; null if there is none. isHidden() looks at the
// chip's own flag, so a chip is still found while the whole bar is out of sight, where isVisible()
// would be false.
BoardBottomBarAction *EntertainmentBoardPage::chip(const QString &label) const {
    for (BoardBottomBarAction *action : chips_)
        if (action->text() == label && !action->isHidden())
            return action;
    return nullptr;
}

// Brings every part in line with the state. It sets values and toggles nothing, so it can run as
// often as changed() is emitted.
void EntertainmentBoardPage::refresh() {
    const std::optional<ModelLiveConfig> &config = state_->frame().config();
    const bool ready = config.has_value();
    // The looks are built again only for settings that differ from those last shown, which spares
    // the text and the panel that work on an ordinary refresh.
    if (ready && config != shownConfig_) {
        shownConfig_ = config;
        render_->setConfig(BoardLooks::textLook(*config));
        guideLine_->setConfig(BoardLooks::guideLineLook(*config));
        panel_->setLook(BoardLooks::textLook(*config));
    }
    render_->refresh();
    guideLine_->refresh();
    const bool hasScript = state_->scriptId().has_value();
    render_->setVisible(ready && hasScript);
    // A prompter area dragged down to a height of 4 or less has no guide line.
    guideLine_->setVisible(ready && hasScript && state_->prompterHeight() > 4);
    pickButton_->setVisible(ready && !hasScript);
    spinner_->setVisible(!ready); // until the prompter settings are read
    const BoardViewModel &engine = state_->viewModel();
    RemoteProvider *remote = state_->frame().remote();
    dots_->setState(remote && remote->connected(),
                    engine.remoteTextLocal() || engine.remoteTextOther());
    dots_->setVisible(ready && hasScript);
    const bool hovered = state_->frame().hovering();
    controls_->setState(state_->frame().isAlwaysOnTop(), state_->frame().isFullScreen());
    controls_->setVisible(ready && hasScript && hovered);
    bar_->setVisible(ready && hovered);
    leftRail_->setVisible(ready);
    rightRail_->setVisible(ready);
    splitter_->setVisible(ready);
    panel_->setVisible(ready);
    // During a drag the pointer can leave the narrow handle, so either flag keeps it lit.
    splitter_->setLit(state_->splitterHovered() || state_->splitterDragging());
    refreshChips();
    refreshHeader();
    // Has to follow the visibility calls above, because place() asks whether the bar is visible to
    // learn how much height is left.
    place();
    update();
}

// Both rails get the selection as a test on the category, since the selected one may be in either
// of them.
void EntertainmentBoardPage::refreshRails() {
    const auto selected = [this](const FolderItem &category) {
        return state_->isSelected(category);
    };
    leftRail_->setCategories(state_->leftCategories(), selected);
    rightRail_->setCategories(state_->rightCategories(), selected);
    // The segments in the header depend on the selection too.
    refreshHeader();
}

// Also runs alone when just the title changes. The segments are built anew each time, as their
// counts drop with every line taken.
void EntertainmentBoardPage::refreshHeader() {
    const QString title = state_->yuleTitle();
    panel_->setHeader(title, state_->popMode(), state_->popSegments());
    panel_->defaultTitle()->hide(); // the title block stands in its place
    titleBlock_->setTitle(title);
    titleBlock_->setVisible(!title.isEmpty());
}

// Sets all positions from the page's size: a rail at each side, the prompter, splitter and panel
// stacked between them, and the bar at the bottom.
void EntertainmentBoardPage::place() {
    // A hidden bar takes no room, so the rails and the panel reach down to the page's edge until
    // the pointer brings it back.
    const int barHeight = bar_->isVisible() ? BoardBottomBar::kHeight : 0;
    const int rowHeight = std::max(0, height() - barHeight);
    const int rail = EntertainmentCategoryRail::kWidth;
    leftRail_->setGeometry(0, 0, rail, rowHeight);
    // With rails 100 wide, a page of 600 puts the right one at 500 and leaves 400 between them. A
    // page of 150 would put it at 50, over the left rail, so it stays at 100 and the centre gets
    // 0.
    rightRail_->setGeometry(std::max(rail, width() - rail), 0, rail, rowHeight);
    const int centreWidth = std::max(0, width() - 2 * rail);
    // Rounded once and used for all three parts below, so the prompter, splitter and panel meet
    // without a gap or an overlap.
    const int prompterHeight = int(std::lround(state_->prompterHeight()));
    prompter_->setGeometry(rail, 0, centreWidth, prompterHeight);
    splitter_->setGeometry(rail, prompterHeight, centreWidth, EntertainmentBoardSplitter::kHeight);
    const int panelTop = prompterHeight + EntertainmentBoardSplitter::kHeight;
    // A prompter that fills the row leaves the panel a height of 0, not a negative one.
    panel_->setGeometry(rail, panelTop, centreWidth, std::max(0, rowHeight - panelTop));
    // Placed even while hidden, so it is where it belongs as soon as it is shown.
    bar_->setGeometry(0, height() - BoardBottomBar::kHeight, width(), BoardBottomBar::kHeight);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);

    const QRect area = prompter_->rect();
    // The text and the guide line get the same lower limit for their top edge. An area smaller
    // than the margin gives 0.
    const qreal bound = std::max<qreal>(area.height() - BoardViewModel::kGuideLineMargin, 0);
    guideLine_->setGeometry(area);
    render_->setGeometry(area);
    render_->setHeight(area.height());
    render_->setMaxTop(bound);
    guideLine_->setMaxTop(bound);
    const QSize dots = dots_->sizeHint();
    dots_->setGeometry((area.width() - dots.width()) / 2, kDotsTop, dots.width(), dots.height());
    const QSize controls = controls_->sizeHint();
    // QRect::right() is one less than the true edge: an area that starts at 100 and is 400 wide
    // reports 499, and the added 1 gives 500.
    const int controlsRight = prompter_->geometry().right() + 1 - kControlsMargin;
    controls_->setGeometry(std::max(0, controlsRight - controls.width()), kControlsMargin,
                           controls.width(), controls.height());
    // The controls are a sibling of the prompter and the rails and may overlap both, so they are
    // brought to the front.
    controls_->raise();
    const QSize pick = pickButton_->sizeHint();
    pickButton_->setGeometry((area.width() - pick.width()) / 2, (area.height() - pick.height()) / 2,
                             pick.width(), pick.height());
}

// Queued, so the realignment runs after the present event has been dealt with and not in the
// middle of the change that asked for it. The board may be closed by then, hence the checks inside
// the call.
void EntertainmentBoardPage::realignAfterFrame() {
    QPointer<EntertainmentBoardPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->state_->frame().isClosed() && !self->state_->isDisposed())
                self->state_->viewModel().forwardOrBack(0, 0, 10);
        },
        Qt::QueuedConnection);
}

// exiting_ goes along so that the helper can tell a page that is leaving from one that still wants
// the keys.
void EntertainmentBoardPage::reclaimFocus(QWidget *now) {
    BoardPageFocus::reclaim(this, now, exiting_);
}

// The helper sees each event first, and what it does not report as handled goes on to QWidget. The
// hover state it finds is stored in the frame, where refresh() reads it to show the bar and the
// window controls.
bool EntertainmentBoardPage::event(QEvent *event) {
    return BoardPageFocus::handle(this, event,
                                  [this](bool on) { state_->frame().setHovering(on); }) ||
           QWidget::event(event);
}

bool EntertainmentBoardPage::eventFilter(QObject *watched, QEvent *event) {
    // A tap on the prompter area outside the text (the text's own list reports its taps).
    if (watched == prompter_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        state_->tapPrompter();
    // The tap is only observed; the area still receives the event unless the base class says
    // otherwise.
    return QWidget::eventFilter(watched, event);
}

void EntertainmentBoardPage::paintEvent(QPaintEvent *) {
    if (const std::optional<ModelLiveConfig> &config = state_->frame().config()) {
        QColor background = BoardLooks::background(*config, state_->frame().bgOpacity());
        // A window system may let the pointer through where a window is fully transparent, and
        // hovering would then go unnoticed. An alpha of 0 is therefore painted as
        // kHoverFloorAlpha, while a higher one stays as it is.
        background.setAlpha(std::max(background.alpha(), kHoverFloorAlpha));
        QPainter painter(this);
        // Source mode replaces the pixels together with their alpha; the default mode would blend
        // the colour with what is already there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), background);
    }
    if (!firstFramePainted_) {
        // Set before the call is queued, so further paints that come before it runs do not queue
        // another. The height is read when the call runs, not now.
        firstFramePainted_ = true;
        QPointer<EntertainmentBoardPage> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->isVisible())
                    self->state_->afterFirstFrame(self->height());
            },
            Qt::QueuedConnection);
    }
}

void EntertainmentBoardPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The state hears of the new height first, because place() then reads prompterHeight() from
    // it.
    state_->setWindowHeight(height());
    place();
}

void EntertainmentBoardPage::onWindowResize() {
    BoardDesktopWindowSession::persistPrompterWindowSize();
    // The window can enter or leave full screen by other means than the page's own button, so the
    // buttons are set from the frame here too.
    controls_->setState(state_->frame().isAlwaysOnTop(), state_->frame().isFullScreen());
}

void EntertainmentBoardPage::keyPressEvent(QKeyEvent *event) {
    // Accepted before any test, so keys the board ignores do not travel on to a parent widget.
    event->accept();
    // With a dialog open, a key that still reaches the page must not steer the prompter beneath
    // it.
    if (OverlayDialog::isAnyOpen() || event->key() == Qt::Key_Escape)
        return; // the board is left only by its exit button
    // The repeat flag lets the state tell a key that is held down from a new press.
    state_->keyDown(event->key(), keyLabel(event), event->isAutoRepeat());
}
