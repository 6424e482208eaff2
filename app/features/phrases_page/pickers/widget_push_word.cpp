/*
 * Builds the script picker: a waiting page and a content page with search row, folder chips, cards
 * and page bar, held in one stack. User actions go to the view model, whose changed signal leads
 * back to render, which copies the state into the widgets and rebuilds the cards when the items
 * have a new revision. The button on a card ends in push, which calls the owner's action or emits
 * pushed once. showDialog puts a picker into a dialog and turns that signal, or a dismissal, into
 * the result of a future.
 */
#include "features/phrases_page/pickers/widget_push_word.h"

#include "core/utils/overlay_dialog.h"
#include "core/utils/tool.h"
#include "features/phrases_page/pickers/folder_chip_bar.h"
#include "features/phrases_page/pickers/widget_word_item.h"
#include "main/app_theme.h"
#include "widgets/dialog_sheet.h"
#include "widgets/pagination_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kPadding = 16;
constexpr int kCardGap = 6;
constexpr int kFieldMaxWide = 360;
const QString kMemoryHelp = QStringLiteral(
    "开启后，直播过程中切换其他台词，读完之后再切换回来，可以重新定位到上一个台词读到的位置。");

// Gives the drawing function a transparent 32 x 32 canvas with a grey round-capped pen already
// set, so the icons below hold nothing but coordinates in that square.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8C, 0x8C, 0x8C), 3, Qt::SolidLine, Qt::RoundCap));
    draw(painter);
    return QIcon(pixmap);
}

QIcon searchIcon() {
    return drawnIcon([](QPainter &p) {
        p.drawEllipse(QRectF(6, 6, 15, 15));
        p.drawLine(QPointF(19, 19), QPointF(26, 26));
    });
}

QIcon clearIcon() {
    return drawnIcon([](QPainter &p) {
        p.drawLine(QPointF(9, 9), QPointF(23, 23));
        p.drawLine(QPointF(23, 9), QPointF(9, 23));
    });
}
} // namespace

WidgetPushWord::WidgetPushWord(OnPush onPush, QWidget *parent)
    : QWidget(parent)
    , vm_(new WidgetPushWordVm(this))
    , onPush_(std::move(onPush)) {
    stack_ = new QStackedLayout(this);
    stack_->addWidget(buildWaiting());

    content_ = new QWidget(this);
    auto *column = new QVBoxLayout(content_);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding / 2);
    column->setSpacing(10);
    column->addWidget(buildSearchRow());
    chips_ = new FolderChipBar(content_);
    connect(chips_, &FolderChipBar::onSelected, this, [this](int position) {
        // Clearing the field fires textChanged, which hands the empty text to the view model as
        // well. That happens after the folder switch, and setKeyword sends no request of its own.
        vm_->setFolderIndex(position);
        search_->clear();
    });
    column->addWidget(chips_);

    list_ = new QScrollArea(content_);
    list_->setObjectName(QStringLiteral("wordList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cardsHolder = new QWidget;
    cards_ = new QVBoxLayout(cardsHolder);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(kCardGap);
    // This stretch stays the last item of the layout and pushes the cards to the top. renderItems
    // counts on it when it clears and refills the list.
    cards_->addStretch();
    list_->setWidget(cardsHolder);
    // Has to follow setWidget, because QScrollArea turns the background filling of its widget on
    // there.
    cardsHolder->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    column->addWidget(list_, 1);

    pages_ = new PaginationBar(content_);
    connect(pages_, &PaginationBar::onPageChanged, vm_, &WidgetPushWordVm::loadPage);
    column->addWidget(pages_);
    stack_->addWidget(content_);

    // Connected before init so that no change is missed. The direct call to render puts the stack
    // and the error block into their first state without waiting for a signal.
    connect(vm_, &WidgetPushWordVm::changed, this, &WidgetPushWord::render);
    render();
    vm_->init();
}

// Spinner and failure block share this page and take turns: the spinner hides itself while there
// is an error text, and render shows the failure block in just that case. Pressing retry goes
// straight to the view model, whose next change swaps them back.
QWidget *WidgetPushWord::buildWaiting() {
    waiting_ = new QWidget(this);
    auto *centre = new QVBoxLayout(waiting_);
    centre->addStretch();
    auto *spinner = new ProgressSpinner(waiting_);
    spinner->setObjectName(QStringLiteral("foldersSpinner"));
    centre->addWidget(spinner, 0, Qt::AlignHCenter);
    folderFailure_ = new QWidget(waiting_);
    auto *failure = new QVBoxLayout(folderFailure_);
    folderError_ = new QLabel(folderFailure_);
    folderError_->setObjectName(QStringLiteral("folderError"));
    // The message is shown literally, even if it contains something that looks like markup.
    folderError_->setTextFormat(Qt::PlainText);
    folderError_->setWordWrap(true);
    folderError_->setAlignment(Qt::AlignCenter);
    auto *retry = new QPushButton(QStringLiteral("重试"), folderFailure_);
    retry->setObjectName(QStringLiteral("retryFolders"));
    retry->setFocusPolicy(Qt::NoFocus);
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, vm_, &WidgetPushWordVm::retryFolders);
    failure->addWidget(folderError_);
    failure->addWidget(retry, 0, Qt::AlignHCenter);
    centre->addWidget(folderFailure_);
    centre->addStretch();
    // The spinner is the context object, so the connection ends with it.
    connect(vm_, &WidgetPushWordVm::changed, spinner,
            [this, spinner] { spinner->setVisible(vm_->folderError().isEmpty()); });
    return waiting_;
}

// Creates two lines: one for the field, the button and the memory switch, and a second that holds
// just a stretch until fitSearchRow moves the label and the switch there. content_ must exist
// already, as it becomes the parent.
QWidget *WidgetPushWord::buildSearchRow() {
    searchRow_ = new QWidget(content_);
    auto *lines = new QVBoxLayout(searchRow_);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    auto *row = fieldLine_ = new QHBoxLayout;
    memoryLine_ = new QHBoxLayout;
    lines->addLayout(fieldLine_);
    lines->addLayout(memoryLine_);
    search_ = new QLineEdit(searchRow_);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->addAction(searchIcon(), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(clearIcon(), QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("clearSearch"));
    clear_->setVisible(false);
    // Fires for typing and for clear() alike, so the view model's text follows the field. A search
    // starts on Enter, the button or the clear icon, not on each letter.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        vm_->setKeyword(text);
        clear_->setVisible(!text.isEmpty());
    });
    connect(search_, &QLineEdit::returnPressed, vm_, &WidgetPushWordVm::refresh);
    search_->installEventFilter(this);
    connect(clear_, &QAction::triggered, this, [this] {
        // Unlike typing, the clear icon searches at once. The keyword has to be empty before
        // refresh, or the old text would be asked for again.
        search_->clear();
        vm_->setKeyword(QString());
        vm_->refresh();
    });
    searchButton_ = new QPushButton(QStringLiteral("搜索"), searchRow_);
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    searchButton_->setFocusPolicy(Qt::NoFocus);
    searchButton_->setCursor(Qt::PointingHandCursor);
    connect(searchButton_, &QPushButton::clicked, vm_, &WidgetPushWordVm::refresh);
    memoryLabel_ = new QToolButton(searchRow_);
    memoryLabel_->setObjectName(QStringLiteral("memoryLabel"));
    memoryLabel_->setAutoRaise(true);
    memoryLabel_->setFocusPolicy(Qt::NoFocus);
    memoryLabel_->setCursor(Qt::PointingHandCursor);
    memoryLabel_->setStyleSheet(QStringLiteral("QToolButton { border: none; color: #4B5563; }"));
    connect(memoryLabel_, &QToolButton::clicked, this, &WidgetPushWord::showMemoryHelp);
    memory_ = new ToggleSwitch(searchRow_);
    memory_->setObjectName(QStringLiteral("memorySwitch"));
    memory_->setFocusPolicy(Qt::NoFocus);
    connect(memory_, &ToggleSwitch::toggled, vm_, &WidgetPushWordVm::updateMemory);
    row->addWidget(search_, 1);
    row->addWidget(searchButton_);
    // This stretch is item 2 of the line, after the field and the button, and fitSearchRow sets
    // its factor by that index. A widget added before it shifts the index.
    row->addStretch(0);
    row->addWidget(memoryLabel_);
    row->addWidget(memory_);
    // The label and the switch are inserted in front of this stretch, so on their own line they
    // sit at the left.
    memoryLine_->addStretch(1);
    // Comes last because it touches every piece of the row. The width is provisional here;
    // resizeEvent repeats the call with the real one.
    fitSearchRow(width());
    return searchRow_;
}

// Takes the width inside the page's padding and sets texts, sizes and line breaks from it. A
// picker 500 px wide passes 500 - 32 = 468, which is neither narrow (below 440) nor wide (from
// 560): the long hint stays, the label is the short one and the font is 14 px before scaling.
void WidgetPushWord::fitSearchRow(int width) {
    const bool narrow = width < narrowRow;
    const bool wide = width >= wideRow;
    search_->setPlaceholderText(narrow ? QStringLiteral("输入关键词")
                                       : QStringLiteral("输入关键词回车搜索"));
    // A wide row caps the field at 360 px; QWIDGETSIZE_MAX lifts that cap again when the row gets
    // smaller.
    search_->setMaximumWidth(wide ? kFieldMaxWide : QWIDGETSIZE_MAX);
    memoryLabel_->setText(wide ? QStringLiteral("台词定位") : QStringLiteral("定位"));
    const int pixels = qRound((narrow ? 12 : 14) * AppTheme::textScale());
    QFont rowFont = font();
    rowFont.setPixelSize(pixels);
    for (QWidget *piece : {static_cast<QWidget *>(search_), static_cast<QWidget *>(searchButton_),
                           static_cast<QWidget *>(memoryLabel_)})
        piece->setFont(rowFont);
    const int fieldHeight = narrow ? 30 : 34;
    search_->setFixedHeight(fieldHeight);
    // The radius stays just under half the height so that the ends look round: 34 px gives 16 and
    // 30 px gives 14.
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: #F5F6F8; border: 1px solid"
                                          " #E5E7EB; border-radius: %1px; padding: 0 6px; }"
                                          "QLineEdit:focus { border: 1px solid #249393; }")
                               .arg(fieldHeight / 2 - 1));
    searchButton_->setStyleSheet(
        QStringLiteral("QPushButton { padding: %1; border-radius: %2px; }")
            .arg(narrow ? QStringLiteral("4px 12px") : QStringLiteral("6px 20px"))
            .arg(narrow ? 13 : 16));
    fieldLine_->setSpacing(narrow ? 6 : 12);
    // The stretch after the button only takes room once the field stops growing.
    fieldLine_->setStretch(2, wide ? 1 : 0);
    // A column too narrow for the whole hint beside the switch puts the switch on the next line.
    const int hintRoom = search_->fontMetrics().horizontalAdvance(search_->placeholderText()) +
                         fieldHeight + 24; // the search icon, the padding and the round ends
    // These size hints depend on the fonts, texts, style and spacing set above, so the measuring
    // has to come after them.
    const int besideHint = searchButton_->sizeHint().width() + memoryLabel_->sizeHint().width() +
                           memory_->sizeHint().width() + 3 * fieldLine_->spacing();
    // If the hint needs 200 px and the rest 250 px, a row of 449 px is tight and one of 450 px
    // keeps everything on one line.
    const bool tight = width < hintRoom + besideHint;
    QHBoxLayout *memoryHome = tight ? memoryLine_ : fieldLine_;
    // Runs when the switch is not yet on the line it belongs to, so most resizes move nothing.
    // Removing a widget from a layout that does not hold it has no effect, which lets both
    // directions share the four calls. On the field line the two go to the end, behind the
    // stretch; on the second line they go to places 0 and 1, ahead of it.
    if (memoryHome->indexOf(memory_) < 0) {
        fieldLine_->removeWidget(memoryLabel_);
        fieldLine_->removeWidget(memory_);
        memoryLine_->removeWidget(memoryLabel_);
        memoryLine_->removeWidget(memory_);
        memoryHome->insertWidget(tight ? 0 : memoryHome->count(), memoryLabel_);
        memoryHome->insertWidget(tight ? 1 : memoryHome->count(), memory_);
    }
}

void WidgetPushWord::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Subtracts the left and right margins of the content column, since the thresholds refer to
    // the row itself.
    fitSearchRow(width() - 2 * kPadding);
}

bool WidgetPushWord::eventFilter(QObject *watched, QEvent *event) {
    // A held Enter searches once, not once per repeat.
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Covers the main and the keypad key. The first press passes through; repeats are
        // swallowed here, before the field can emit returnPressed.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->isAutoRepeat())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Runs on each change of the view model and can be repeated freely, as it sets widgets from the
// current state. Until there are folders it stops after the waiting page, so chips, page bar and
// cards are first filled when the content can be seen.
void WidgetPushWord::render() {
    const bool ready = !vm_->folders().isEmpty();
    stack_->setCurrentWidget(ready ? content_ : waiting_);
    folderFailure_->setVisible(!vm_->folderError().isEmpty());
    folderError_->setText(QStringLiteral("文件夹加载失败：") + vm_->folderError());
    if (!ready)
        return;
    memory_->setChecked(vm_->isMemory());
    chips_->setFolders(vm_->folders(), vm_->foldersRevision(), vm_->folderIndex());
    pages_->setState(vm_->page(), vm_->lastPage(), vm_->loading());
    // shownItemsRevision_ starts at -1 and the view model counts from 0, so the first pass with
    // folders builds the list. Later changes, such as the loading flag alone, leave the cards in
    // place.
    if (vm_->itemsRevision() != shownItemsRevision_)
        renderItems();
}

void WidgetPushWord::renderItems() {
    shownItemsRevision_ = vm_->itemsRevision();
    // Stops at one item to spare the stretch: with 15 cards the count is 16 and 15 are removed.
    // Deleting a layout item does not delete its widget, hence the two deletes.
    while (cards_->count() > 1) {
        QLayoutItem *item = cards_->takeAt(0);
        delete item->widget();
        delete item;
    }
    int position = 0;
    for (const WordItem &item : vm_->items()) {
        // The card keeps the folder position valid at this moment and passes it back with the id
        // when its button is clicked.
        auto *card = new WidgetWordItem(item, vm_->folderIndex(),
                                        [this](qint64 id, int index) { push(id, index); });
        card->setObjectName(QStringLiteral("wordCard_%1").arg(position));
        // Inserting at the running position keeps the order of the items and leaves the stretch at
        // the end.
        cards_->insertWidget(position++, card);
    }
}

// With an owner's action each click is passed on and pushedOnce_ plays no part, so the same script
// can be sent repeatedly.
void WidgetPushWord::push(qint64 id, int folderIndex) {
    if (onPush_) {
        onPush_(id, folderIndex);
        return;
    }
    // A double tap closes the dialog once, with the first choice.
    if (pushedOnce_)
        return;
    // Set before the signal, so a second call made while the slots are still running is already
    // turned away.
    pushedOnce_ = true;
    emit pushed(id, folderIndex);
}

void WidgetPushWord::showMemoryHelp() {
    CustomDialogRequest request;
    request.content = kMemoryHelp;
    request.showCancel = false;
    Tool::customDialog(this, request);
}

// The future completes when the dialog's own future does. After a push, choice holds the script;
// after a dismissal nothing has written to it and the result is empty.
Future<std::optional<PushedWord>> WidgetPushWord::showDialog(QWidget *context) {
    auto *picker = new WidgetPushWord;
    DialogSheet::Look look;
    look.maxWidth = dialogMaxWidth;
    look.maxHeightShare = dialogMaxHeightShare;
    look.fillHeight = true;
    OverlayDialog *dialog = DialogSheet::dialog(context, picker, look);
    // Shared by two lambdas that run after this function has returned, so it cannot be a local
    // variable. It is filled before accept, because closing leads to the code that reads it.
    auto choice = std::make_shared<std::optional<PushedWord>>();
    connect(picker, &WidgetPushWord::pushed, dialog, [dialog, choice](qint64 id, int index) {
        *choice = PushedWord{id, index};
        dialog->accept();
    });
    Future<std::optional<PushedWord>> picked;
    // The application object serves as context here, since it outlives the picker and the dialog.
    // The lambda completes its own copy of picked, which relies on copies of a Future sharing one
    // state.
    dialog->open().then(QCoreApplication::instance(),
                        [picked, choice](const Result<int> &) { picked.complete(*choice); });
    return picked;
}
