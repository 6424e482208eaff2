/*
 * Runs the editor of one line on an overlay and answers its opener with whether the line was
 * saved. The fields write each change into the view model, whose signals come back through
 * render() and fillTexts(). Every way out that the dialog itself offers ends in leave(), which
 * emits closeRequested; the opener function turns that signal into the answer. A save may still be
 * running when the user leaves, so its future is kept in inFlight_, which both locks the form and
 * lets the answer wait for the real result.
 */
#include "features/entertainment_folder/entertainment_line_edit_dialog.h"

#include "core/utils/overlay_dialog.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "core/window/window_close_guard.h"
#include "features/entertainment_folder/category_icon.h"
#include "features/entertainment_folder/entertainment_assets.h"
#include "features/entertainment_folder/entertainment_category_picker.h"
#include "widgets/window_drag_area.h"
#include "widgets/length_limited_text_edit.h"
#include "widgets/page_pieces.h"
#include "widgets/setting_slider.h"
#include "widgets/small_spinner.h"
#include "widgets/window_drag_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLeftColumnWidth = 300;
// Kept free on each side of the card, so it is taken off the window's width and height twice.
constexpr int kMargin = 24;
constexpr int kContentLines = 14;

// The style is bound to the object name, so the white ground and the rounding do not spread to the
// widgets inside the box.
QWidget *whiteBox(QWidget *parent, const QString &name) {
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 10px; }").arg(name));
    return box;
}

// The text is shown literally, even if it looks like markup.
QLabel *greyLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #8A94A6; font-size: 12px;"));
    return label;
}
} // namespace

// The answer is true only when a save succeeded, including one that finishes after the user left.
// Without a context the card is sized as if for a window of 1200 by 800.
Future<bool> showEntertainmentLineEditDialog(QWidget *context, EntertainmentLineEditMode mode,
                                             const std::optional<ContentItem> &seed,
                                             std::optional<qint64> presetCategoryId) {
    auto *overlay = new WindowDragOverlay(context);
    overlay->setObjectName(QStringLiteral("entertainmentLineEdit"));
    const QWidget *window = context ? context->window() : nullptr;
    const QSize area = window ? window->size() : QSize(1200, 800);
    auto *dialog = new EntertainmentLineEditDialog(mode, seed, presetCategoryId);
    // The window less both margins is the upper bound: 1200 by 800 allows at most 1152 by 752. The
    // outer qMax keeps a window smaller than the margins from producing a negative size.
    dialog->setFixedSize(
        qMax(0, qMin(EntertainmentLineEditDialog::maxWidth, area.width() - 2 * kMargin)),
        qMax(0, qMin(qRound(area.height() * EntertainmentLineEditDialog::heightShare),
                     area.height() - 2 * kMargin)));
    overlay->setCard(dialog);
    Future<bool> answer;
    // Shared by the two handlers below, which outlive this function. It is set before the overlay
    // is accepted, so the finished handler does not answer false over an answer already given or
    // still awaited.
    auto decided = std::make_shared<bool>(false);
    QObject::connect(dialog, &EntertainmentLineEditDialog::closeRequested, overlay,
                     [overlay, dialog, answer, decided](bool wasSaved) {
                         *decided = true;
                         // wasSaved has to be tested as well: after a successful save inFlight_ is
                         // still set, and that case can be answered at once. Only leaving in the
                         // middle of a save has to wait for its result.
                         if (!wasSaved && dialog->saveInFlight()) {
                             // The toast layer outlives the dialog: the folder page still reloads a
                             // line saved after the user left.
                             dialog->saveInFlight()->then(
                                 &ToastLayer::instance(), [answer](const Result<bool> &sent) {
                                     answer.complete(sent.ok() && sent.value());
                                 });
                         } else {
                             answer.complete(wasSaved);
                         }
                         overlay->accept();
                     });
    // Covers an overlay that closes without closeRequested, such as the reject() when the context
    // is destroyed. Without it the opener would wait for ever.
    QObject::connect(overlay, &OverlayDialog::finished, overlay, [answer, decided](int) {
        if (!*decided)
            answer.complete(false);
    });
    // The opener going away (a sign-out elsewhere) takes the dialog with it.
    if (context)
        QObject::connect(context, &QObject::destroyed, overlay, &OverlayDialog::reject);
    // Escape asks before leaving, wherever the focus is in the dialog (or on its backdrop).
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), overlay);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(back, &QShortcut::activated, dialog,
                     &EntertainmentLineEditDialog::confirmAndLeave);
    overlay->open();
    dialog->contentField()->setFocus(Qt::PopupFocusReason);
    return answer;
}

// Builds all widgets first, then connects the view model, draws once and only then calls init().
// render() touches widgets from the header, the left column and the content card, so none of them
// may be built later than the first call.
EntertainmentLineEditDialog::EntertainmentLineEditDialog(EntertainmentLineEditMode mode,
                                                         std::optional<ContentItem> seed,
                                                         std::optional<qint64> presetCategoryId,
                                                         QWidget *parent)
    : QWidget(parent)
    , vm_(new EntertainmentLineEditVm(
          mode, std::move(seed), presetCategoryId,
          [](const QString &text) { ToastLayer::instance().showText(text); }, this)) {
    setObjectName(QStringLiteral("entertainmentLineEditDialog"));
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#entertainmentLineEditDialog { background: #F4F6FA;"
                                 " border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    body_ = new QStackedWidget(this);
    auto *spinnerBox = new QWidget(body_);
    (new QVBoxLayout(spinnerBox))->addWidget(new SmallSpinner(32, spinnerBox), 0, Qt::AlignCenter);
    auto *form = new QWidget(body_);
    auto *formLayout = new QHBoxLayout(form);
    formLayout->setContentsMargins(16, 16, 16, 16);
    formLayout->setSpacing(16);
    // The left column has to come before the content card: buildContent() ends with
    // renderCounters(), which writes to the two counters made in buildSearchCard().
    formLayout->addWidget(buildLeftColumn());
    formLayout->addWidget(buildContent(), 1);
    // The order fixes the page numbers render() uses: 0 is the spinner, 1 the form.
    body_->addWidget(spinnerBox);
    body_->addWidget(form);
    layout->addWidget(body_, 1);

    connect(vm_, &EntertainmentLineEditVm::changed, this, &EntertainmentLineEditDialog::render);
    connect(vm_, &EntertainmentLineEditVm::textsApplied, this,
            &EntertainmentLineEditDialog::fillTexts);
    // Closing the window asks the same question as the close button and Escape. leave() takes this
    // hold back.
    WindowCloseGuard::instance().hold(this, [this] { return confirmAndLeave(); });
    render();
    // Comes after the connections, so a signal sent during init() already reaches render() and
    // fillTexts().
    vm_->init();
}

QWidget *EntertainmentLineEditDialog::buildHeader() {
    auto *header = new WindowDragArea(this);
    header->setObjectName(QStringLiteral("lineEditHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#lineEditHeader { background: white;"
                                         " border-top-left-radius: 10px;"
                                         " border-top-right-radius: 10px; }"));
    header->setFixedHeight(56);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(12, 0, 16, 0);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setIcon(EntertainmentAssets::icon(QStringLiteral("close")));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // The returned future is not needed here, because confirmAndLeave() itself leaves once the
    // user agrees.
    connect(close, &QToolButton::clicked, this, &EntertainmentLineEditDialog::confirmAndLeave);
    auto *title = new DragLabel(QStringLiteral("娱乐互动台词编辑"), header);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #1F2937;"));
    save_ = new QPushButton(QStringLiteral("保存"), header);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setCursor(Qt::PointingHandCursor);
    save_->setFixedHeight(34);
    save_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #249393; color: white; border: none; border-radius: 17px;"
        " padding: 0 22px; font-size: 14px; font-weight: 600; }"
        "QPushButton:disabled { background: #A7D3D3; }"));
    connect(save_, &QPushButton::clicked, this, &EntertainmentLineEditDialog::handleSave);
    // The title stays centred between two sides of the same width.
    auto *left = new QWidget(header);
    auto *leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(close);
    leftLayout->addStretch(1);
    auto *right = new QWidget(header);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addStretch(1);
    rightLayout->addWidget(save_);
    left->setFixedWidth(120);
    right->setFixedWidth(120);
    layout->addWidget(left);
    layout->addWidget(title, 1);
    layout->addWidget(right);
    return header;
}

QWidget *EntertainmentLineEditDialog::buildLeftColumn() {
    auto *column = new QWidget(this);
    // The column may shrink from 300 to 240 pixels; the content card has the stretch and takes the
    // remaining width.
    column->setMaximumWidth(kLeftColumnWidth);
    column->setMinimumWidth(qMin(kLeftColumnWidth, 240));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(buildSearchCard());
    layout->addWidget(buildCategoryRow());
    layout->addWidget(buildFontCard());
    layout->addStretch(1);
    return column;
}

QWidget *EntertainmentLineEditDialog::buildSearchCard() {
    QWidget *box = whiteBox(this, QStringLiteral("searchCard"));
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    search_ = new QLineEdit(box);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(QStringLiteral("输入语音搜索词，可不填"));
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent;"
                                          " font-size: 16px; font-weight: 600; }"));
    // Also fires when fillTexts() sets the field, so the view model is then handed its own text
    // back.
    connect(search_, &QLineEdit::textChanged, vm_, &EntertainmentLineEditVm::setSearchText);
    layout->addWidget(search_, 1);
    auto *counters = new QVBoxLayout;
    counters->setSpacing(2);
    // Both counters start empty, since the content field they describe does not exist yet.
    count_ = greyLabel(QString(), box);
    count_->setObjectName(QStringLiteral("wordCount"));
    estimate_ = greyLabel(QString(), box);
    estimate_->setObjectName(QStringLiteral("estimate"));
    counters->addWidget(count_, 0, Qt::AlignRight);
    counters->addWidget(estimate_, 0, Qt::AlignRight);
    layout->addLayout(counters);
    return box;
}

QWidget *EntertainmentLineEditDialog::buildCategoryRow() {
    auto *row = new QPushButton(this);
    row->setObjectName(QStringLiteral("categoryRow"));
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(50);
    row->setStyleSheet(QStringLiteral("#categoryRow { background: white; border: none;"
                                      " border-radius: 10px; }"));
    categoryRow_ = row;
    // Kept as a member because the category's icon is not made here: render() inserts it at
    // position 0, left of the text, once it knows the address.
    categoryLayout_ = new QHBoxLayout(row);
    categoryLayout_->setContentsMargins(12, 8, 10, 8);
    categoryLayout_->setSpacing(4);
    categoryText_ = new QLabel(row);
    categoryText_->setObjectName(QStringLiteral("categoryText"));
    categoryText_->setTextFormat(Qt::PlainText);
    categoryText_->setStyleSheet(QStringLiteral("color: #1F2937; font-size: 14px;"));
    // Overrides the label's own minimum, which is the width of its whole text. A long category
    // title is then clipped instead of pushing the column wider.
    categoryText_->setMinimumWidth(1);
    auto *arrow = new QLabel(row);
    arrow->setPixmap(EntertainmentAssets::icon(QStringLiteral("arrow_down")).pixmap(18, 18));
    categoryLayout_->addWidget(categoryText_, 1);
    categoryLayout_->addWidget(arrow);
    connect(row, &QPushButton::clicked, this, &EntertainmentLineEditDialog::chooseCategory);
    return row;
}

QWidget *EntertainmentLineEditDialog::buildFontCard() {
    QWidget *box = whiteBox(this, QStringLiteral("fontCard"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(PagePieces::plainLabel(QStringLiteral("编辑设置"),
                                             QStringLiteral("font-weight: 700; color: #1F2937;")));
    auto *row = new QHBoxLayout;
    row->addWidget(PagePieces::plainLabel(QStringLiteral("字号"),
                                          QStringLiteral("color: #4E5969; font-size: 13px;")));
    fontSlider_ = new SettingSlider(12, 28, 16, box);
    fontSlider_->setObjectName(QStringLiteral("fontSlider"));
    fontSlider_->setValue(fontDefault);
    row->addWidget(fontSlider_, 1);
    fontValue_ = greyLabel(QString::number(fontDefault), box);
    fontValue_->setObjectName(QStringLiteral("fontValue"));
    fontValue_->setMinimumWidth(24);
    row->addWidget(fontValue_);
    layout->addLayout(row);
    // Puts the slider back on a whole pixel, so 17.6 becomes 18 in the slider, the number and the
    // field alike. The size changes only how the field looks and is not passed to the view model.
    // content_ is still unset when this lambda is made; it is read only once the slider is used,
    // after buildContent() has run.
    const auto apply = [this](double value) {
        const int size = qRound(value);
        fontSlider_->setValue(size);
        fontValue_->setText(QString::number(size));
        QFont font = content_->font();
        font.setPixelSize(size);
        content_->setFont(font);
    };
    connect(fontSlider_, &SettingSlider::moved, this, apply);
    connect(fontSlider_, &SettingSlider::released, this, apply);
    return box;
}

QWidget *EntertainmentLineEditDialog::buildContent() {
    QWidget *box = whiteBox(this, QStringLiteral("contentCard"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->setSpacing(4);
    content_ = new LengthLimitedTextEdit(EntertainmentLineEditVm::contentLimit, box);
    content_->setObjectName(QStringLiteral("contentField"));
    content_->setPlaceholderText(QStringLiteral("请输入台词"));
    content_->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the text width constant, so lines do not wrap anew when the
    // text outgrows the field.
    content_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = content_->font();
    font.setPixelSize(fontDefault);
    content_->setFont(font);
    // Room for 14 lines at the default size plus 12 pixels: a line spacing of 20 gives 292. It is
    // not worked out again when the slider changes the font, so larger letters show fewer lines.
    content_->setMinimumHeight(QFontMetrics(font).lineSpacing() * kContentLines + 12);
    // Typing and fillTexts() both come through here, which keeps the view model and the counters
    // in step with the field.
    connect(content_, &QPlainTextEdit::textChanged, this, [this] {
        vm_->setContentText(content_->toPlainText());
        renderCounters();
    });
    layout->addWidget(content_, 1);
    limit_ = greyLabel(QString(), box);
    limit_->setObjectName(QStringLiteral("contentLimit"));
    layout->addWidget(limit_, 0, Qt::AlignRight);
    renderCounters();
    return box;
}

// Replaces what both fields hold. setPlainText() also resets the undo history, so undo cannot
// bring back the text from before the fill.
void EntertainmentLineEditDialog::fillTexts() {
    search_->setText(vm_->searchText());
    content_->setPlainText(vm_->contentText());
}

// All three labels come from one length, taken from the field that enforces the limit, so they
// cannot disagree with each other.
void EntertainmentLineEditDialog::renderCounters() {
    const int units = content_->length();
    count_->setText(EntertainmentLineEditVm::countText(units));
    estimate_->setText(EntertainmentLineEditVm::estimateText(units));
    limit_->setText(QStringLiteral("%1/%2").arg(units).arg(content_->maxLength()));
}

// Brings every widget in line with the view model and inFlight_, and may be called at any time
// after construction. The view model sends no signal for inFlight_, so code that clears it has to
// call this itself.
void EntertainmentLineEditDialog::render() {
    body_->setCurrentIndex(vm_->loading() ? 0 : 1);
    // Locked until this dialog has heard the save's answer, so what was sent is what it holds.
    const bool saving = vm_->saving() || inFlight_;
    save_->setEnabled(!vm_->loading() && !saving);
    categoryRow_->setEnabled(!vm_->loading() && !saving);
    // Read-only rather than disabled: the text can still be selected and copied while the save
    // runs.
    search_->setReadOnly(saving);
    content_->setReadOnly(saving);
    const std::optional<FolderItem> &category = vm_->selectedCategory();
    const QString address = category ? category->icon : QString();
    // CategoryIcon takes its address only at construction, so a new address needs a new widget. An
    // unchanged address keeps the old one, as render() runs at each change of the view model and
    // would otherwise load the picture again. The null test makes the first icon even when there
    // is no category and both addresses are empty; it then shows the folder.
    if (!categoryIcon_ || address != categoryIconAddress_) {
        delete categoryIcon_;
        categoryIcon_ = new CategoryIcon(
            address, {30, 6, CategoryIcon::Fallback::folder, CategoryIcon::Fallback::blankSquare},
            categoryRow_);
        categoryIcon_->setObjectName(QStringLiteral("categoryIcon"));
        categoryIconAddress_ = address;
        categoryLayout_->insertWidget(0, categoryIcon_);
    }
    // Cuts to 200 characters before tidying, which bounds the work for a huge title. simplified()
    // turns line breaks and runs of blanks into single spaces, so the label stays on one line.
    const QString title = category ? category->title.left(200).simplified() : QString();
    categoryText_->setText(QStringLiteral(" 娱乐分类:  ") +
                           (category ? title : QStringLiteral("请选择")));
}

// Checks the same states for which render() disables the row, so a call from elsewhere cannot open
// the picker during a load or a save.
void EntertainmentLineEditDialog::chooseCategory() {
    if (vm_->loading() || vm_->saving() || inFlight_)
        return;
    pickEntertainmentCategory(this, vm_->categories())
        .then(this, [this](const Result<std::optional<FolderItem>> &picked) {
            // Two things are tested: the future may have failed, and a sheet closed without a
            // choice succeeds with an empty optional. In both cases the category stays as it was.
            if (picked.ok() && picked.value())
                vm_->chooseCategory(*picked.value());
        });
}

// Sends the line once; a second press returns early until the first save has been answered.
// Success closes the dialog, failure unlocks it with the texts untouched.
void EntertainmentLineEditDialog::handleSave() {
    if (vm_->loading() || vm_->saving() || inFlight_)
        return;
    const Future<bool> saved = vm_->save();
    if (!vm_->saving())
        return; // refused before anything was sent; the reason was shown
    // From here on the form stays locked even if the view model's own saving flag falls first, and
    // a user who leaves now gets the answer from this future.
    inFlight_ = saved;
    const LoadingHandle box = Loading::show(QStringLiteral("保存中"));
    // The box belongs to the toast layer: it closes even when the user has left the dialog.
    QPointer<EntertainmentLineEditDialog> self(this);
    saved.then(&ToastLayer::instance(), [self, box](const Result<bool> &done) {
        // Closed before the check for the dialog, or the box would stay on screen after an early
        // leave.
        box.close();
        if (!self)
            return;
        if (done.ok() && done.value()) {
            // inFlight_ is deliberately not reset on this path, so the form stays locked while the
            // dialog closes.
            self->leave(true);
            return;
        }
        // The save failed or was turned down: dropping the future and drawing again makes the
        // fields and the button usable for another try.
        self->inFlight_.reset();
        self->render();
    });
}

// The hold on the window is released before the signal, because the receiver closes the overlay at
// once and the window must no longer ask a dialog that is going away.
void EntertainmentLineEditDialog::leave(bool saved) {
    WindowCloseGuard::instance().release(this);
    Q_EMIT closeRequested(saved);
}

// Yields true when the user agrees to leave, and has then already left. While the question is
// open, Escape, the close button and a closing window all share its one future, so no second
// question is stacked on the first.
Future<bool> EntertainmentLineEditDialog::confirmAndLeave() {
    if (leaveQuestion_)
        return *leaveQuestion_;
    Future<bool> answer;
    // Stored before the question is shown, so a call arriving meanwhile already finds it.
    leaveQuestion_ = answer;
    CustomDialogRequest request;
    request.title = QStringLiteral("确认返回");
    request.content = QStringLiteral("当前内容可能尚未保存，确定要返回吗？");
    Tool::customDialog(this, request).then(this, [this, answer](const Result<bool> &confirmed) {
        // Cleared whatever the reply was; after a refusal the next attempt asks afresh.
        leaveQuestion_.reset();
        const bool confirmedLeave = confirmed.ok() && confirmed.value();
        if (confirmedLeave)
            leave(false);
        // Comes after leave(), so the dialog's own result is on its way before whoever waits for
        // this question, such as the closing window, goes on. Only the captured copy is used here,
        // not the dialog.
        answer.complete(confirmedLeave);
    });
    return answer;
}

void EntertainmentLineEditDialog::mousePressEvent(QMouseEvent *event) {
    // Presses on the dialog's own ground stay in it; they never reach the backdrop.
    event->accept();
}
