/*
 * Draws the recycle bin from the view model's state: its changed signal makes render rebuild the
 * rows, choose between spinner, list and empty page, and update the page bar. Page turns go
 * straight to loadPage, while a row's buttons first open a confirmation dialog and only then call
 * restore or destroy. A success removes the row from the view model, which triggers another
 * rebuild. Because rebuilds delete row widgets at times a pending answer cannot foresee, code that
 * waits for one must not hold a bare row pointer.
 */
#include "features/recover_page/recover_view.h"

#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "features/recover_page/recover_vm.h"
#include "widgets/component_empty_page.h"
#include "widgets/elided_text_label.h"
#include "widgets/page_pieces.h"
#include "widgets/pagination_bar.h"
#include "widgets/small_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// Header and rows use the same stretch factors and side margins, so the columns line up: 1100 px
// of free width splits into roughly 500, 300 and 300.
constexpr int nameStretch = 5;
constexpr int timeStretch = 3;
constexpr int actionsStretch = 3;

// Outside text on one line, cut with an ellipsis; painted, so never read as markup.
ElidedTextLabel *oneLine(const QString &text, QRgb color, bool italic, int pixelSize) {
    auto *label = new ElidedTextLabel(1);
    QFont font = label->font();
    font.setItalic(italic);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // fromRgb ignores the alpha byte, so colours written without one, such as 0x1D2129, still come
    // out opaque.
    label->setColor(QColor::fromRgb(color));
    label->setText(text);
    return label;
}

// Filled red marks the destructive action, outlined teal the other. Both styles carry a paler
// disabled look, which shows while setRowBusy holds the row's buttons back.
QPushButton *actionButton(const QString &name, const QString &text, bool filled) {
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(30);
    button->setStyleSheet(
        filled ? QStringLiteral("QPushButton { background: #F04438; color: white; border: none;"
                                " border-radius: 5px; padding: 0 14px; font-size: 13px; }"
                                "QPushButton:disabled { background: #F7A39C; }")
               : QStringLiteral("QPushButton { background: white; color: #249393;"
                                " border: 1px solid #249393; border-radius: 5px; padding: 0 14px;"
                                " font-size: 13px; }"
                                "QPushButton:disabled { color: #A7D3D3; border-color: #A7D3D3; }"));
    return button;
}

QWidget *headerRow() {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("recoverHeader"));
    // The id selector keeps the background on the row itself; a bare declaration would cascade to
    // the labels inside it.
    row->setStyleSheet(QStringLiteral("#recoverHeader { background: #F7F8FA; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 12, 20, 12);
    const QString style = QStringLiteral("color: #86909C; font-size: 13px; font-weight: 600;");
    layout->addWidget(PagePieces::plainLabel(QStringLiteral("名称"), style), nameStretch);
    layout->addWidget(PagePieces::plainLabel(QStringLiteral("删除时间"), style), timeStretch);
    QLabel *actions = PagePieces::plainLabel(QStringLiteral("操作"), style);
    actions->setAlignment(Qt::AlignCenter);
    layout->addWidget(actions, actionsStretch);
    return row;
}

} // namespace

// The members made here without a parent get one when a layout or the stacked widget takes them
// in. The rows layout can only be made in the body, once its host widget exists.
RecoverView::RecoverView(RecoverVm *vm, QWidget *parent)
    : QWidget(parent)
    , vm_(vm)
    , body_(new QStackedWidget)
    , spinner_(new SmallSpinner)
    , rows_(new QWidget)
    , empty_(new ComponentEmptyPage(QStringLiteral("暂无已删除的台词，删除的整场台词会出现在这里")))
    , pages_(new PaginationBar) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    QLabel *heading = PagePieces::plainLabel(
        QStringLiteral("台词恢复"),
        QStringLiteral("font-size: 20px; font-weight: 600; color: #1D2129;"));
    layout->addWidget(heading);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("recoverCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#recoverCard { background: white; border-radius: 12px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 12);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(headerRow());

    auto *spinnerBox = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    QScrollArea *scroll = PagePieces::rowsScrollArea(rows_);
    auto *emptyBox = new QWidget;
    auto *emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->addWidget(empty_, 0, Qt::AlignCenter);
    // The order of these three calls fixes the indices render relies on: 0 spinner, 1 rows, 2
    // empty page.
    body_->addWidget(spinnerBox);
    body_->addWidget(scroll);
    body_->addWidget(emptyBox);
    cardLayout->addWidget(body_, 1);
    cardLayout->addWidget(pages_);
    layout->addWidget(card, 1);

    connect(pages_, &PaginationBar::onPageChanged, vm_, [this](int page) { vm_->loadPage(page); });
    connect(vm_, &RecoverVm::changed, this, &RecoverView::render);
    // Shows the initial state, since no signal has arrived yet. When the page then calls refresh,
    // the view model emits changed before it sends the request, and the spinner takes over.
    render();
}

void RecoverView::render() {
    // Taking an item only detaches it from the layout, so the widget and the item are deleted
    // separately. The closing stretch has no widget; deleting that null pointer does nothing.
    while (QLayoutItem *item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<WordItem> &scripts = vm_->scripts();
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        if (i > 0)
            rowsLayout_->addWidget(PagePieces::separatorLine());
        rowsLayout_->addWidget(buildRow(scripts[i]));
    }
    rowsLayout_->addStretch();
    // Rows win over the loading flag, so turning from a filled page keeps the old rows in view
    // until the reply. With no rows, a running load gives the spinner (0) and a finished one the
    // empty page (2).
    if (!scripts.isEmpty())
        body_->setCurrentIndex(1);
    else
        body_->setCurrentIndex(vm_->loading() ? 0 : 2);
    pages_->setState(vm_->page(), std::max(vm_->lastPage(), 1), vm_->loading());
}

QWidget *RecoverView::buildRow(const WordItem &script) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("recoverRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 12, 20, 12);

    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    auto *name =
        oneLine(RecoverVm::displayName(script), RecoverVm::isUnnamed(script) ? 0xA9AEB8 : 0x1D2129,
                RecoverVm::isUnnamed(script), 14);
    name->setObjectName(QStringLiteral("name"));
    names->addWidget(name);
    // Trimmed first, so a description of spaces counts as missing and gets the grey placeholder.
    const QString description = script.description.trimmed();
    auto *about = oneLine(description.isEmpty() ? QStringLiteral("暂无描述") : description,
                          description.isEmpty() ? 0xC9CDD4 : 0x86909C, description.isEmpty(), 12);
    about->setObjectName(QStringLiteral("description"));
    names->addWidget(about);
    layout->addLayout(names, nameStretch);

    const QString when = RecoverVm::deletedAt(script);
    QLabel *time = PagePieces::plainLabel(
        when.isEmpty() ? QStringLiteral("—") : when,
        when.isEmpty() ? QStringLiteral("color: #A9AEB8; font-style: italic;")
                       : QStringLiteral("color: #4E5969; font-size: 13px;"));
    time->setObjectName(QStringLiteral("deletedAt"));
    layout->addWidget(time, timeStretch);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    // This stretch and the one after the buttons centre the pair under the centred column heading.
    actions->addStretch();
    QPushButton *restore = actionButton(QStringLiteral("restore"), QStringLiteral("恢复"), false);
    QPushButton *destroy =
        actionButton(QStringLiteral("destroy"), QStringLiteral("彻底删除"), true);
    actions->addWidget(restore);
    actions->addWidget(destroy);
    actions->addStretch();
    layout->addLayout(actions, actionsStretch);

    // The lambdas copy the script because the reference points into the view model's list, which a
    // later load replaces. The bare row pointer is good at click time, as the buttons are the
    // row's own children.
    connect(restore, &QPushButton::clicked, this,
            [this, script, row] { confirmRestore(script, row); });
    connect(destroy, &QPushButton::clicked, this,
            [this, script, row] { confirmDestroy(script, row); });
    return row;
}

namespace {
// One request per row at a time: its buttons stay disabled until the answer.
void setRowBusy(QWidget *row, bool busy) {
    for (QPushButton *button : row->findChildren<QPushButton *>())
        button->setEnabled(!busy);
}

// Asks first; on confirmation runs the action for a row with an id and toasts its success.
void confirmThen(QWidget *context, QWidget *row, const CustomDialogRequest &request,
                 std::optional<qint64> id, std::function<Future<bool>(qint64)> action,
                 const QString &doneText) {
    // The row can be rebuilt while the dialog is open or the request is running. The guarded
    // pointer turns null then, and the busy state is skipped instead of touching a deleted widget.
    QPointer<QWidget> alive(row);
    Tool::customDialog(context, request).then(context, [=](const Result<bool> &confirmed) {
        // A failed dialog, a refusal and a row without an id all end here, with no request sent.
        if (!confirmed.ok() || !confirmed.value() || !id)
            return;
        if (alive)
            setRowBusy(alive, true);
        // The action needs only the id, so it runs even if the row is gone. On failure the view
        // model logs and answers false: the buttons come back and no toast appears. On success it
        // has already dropped the row before answering.
        action(*id).then(context, [=](const Result<bool> &done) {
            if (alive)
                setRowBusy(alive, false);
            if (done.ok() && done.value())
                ToastLayer::instance().showText(doneText);
        });
    });
}
} // namespace

// The dialog quotes the display name, so an untitled script still reads sensibly. The request
// itself goes by id.
void RecoverView::confirmRestore(const WordItem &script, QWidget *row) {
    const QString name = RecoverVm::displayName(script);
    CustomDialogRequest request;
    request.title = QStringLiteral("恢复台词");
    request.content =
        QStringLiteral("确定将「") + name + QStringLiteral("」恢复到「我的台词」列表吗？");
    request.confirmText = QStringLiteral("恢复");
    confirmThen(
        this, row, request, script.id, [this](qint64 id) { return vm_->restore(id); },
        QStringLiteral("已恢复"));
}

// Takes the same path as confirmRestore but ends in destroy, so the text warns that the script
// cannot be recovered.
void RecoverView::confirmDestroy(const WordItem &script, QWidget *row) {
    const QString name = RecoverVm::displayName(script);
    CustomDialogRequest request;
    request.title = QStringLiteral("彻底删除");
    request.content = QStringLiteral("「") + name +
                      QStringLiteral("」将从回收站永久清除，无法恢复。确定删除吗？");
    request.confirmText = QStringLiteral("彻底删除");
    confirmThen(
        this, row, request, script.id, [this](qint64 id) { return vm_->destroy(id); },
        QStringLiteral("已删除"));
}
