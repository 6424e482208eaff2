/*
 * Builds the check's two halves, an editor card and a side panel, and keeps them in step with the
 * view model. Typing travels from the field to the text controller, whose change signal leads back
 * to a render; the view model's own signal leads to the same render. That one method sets the
 * button states, the field's text, the marked words and the summary from the view model, so the
 * button handlers never touch those themselves. Both halves must be built before the first render,
 * because it uses widgets from each of them.
 */
#include "features/sensitive_page/sensitive_view.h"

#include "core/utils/toast_layer.h"
#include "features/phrases_page/edit_word/page_edit_word.h"
#include "features/sensitive_page/sensitive_highlighter.h"
#include "features/sensitive_page/sensitive_vm.h"
#include "main/app_theme.h"
#include "widgets/changed_lines_repaint.h"
#include "widgets/dashed_border.h"
#include "widgets/flow_layout.h"
#include "widgets/length_limited_text_edit.h"
#include "widgets/page_pieces.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextCursor>

namespace {

// Sets the least height of the field, in text lines; the field may still grow beyond it with the
// card.
constexpr int minimumLines = 20;

// Runs from left to right only, as y stays 0. It is a brush in style sheet syntax, put in through
// %1 wherever a border or background needs it.
const QString kGradient =
    QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #8B5CF6, stop:1 #22D3EE)");

// An outlined button with a gradient ring while enabled and a grey one when disabled.
QPushButton *ringButton(const QString &name, const QString &text) {
    // The 18 px radius in the style is half the fixed 36 px height, which gives fully round ends.
    // Change the two together.
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(36);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #4E5969; border: 1px solid;"
                       " border-color: %1; border-radius: 18px; padding: 0 18px;"
                       " font-size: 14px; }"
                       "QPushButton:disabled { color: #C9CDD4; border-color: #E5E6EB; }")
            .arg(kGradient));
    return button;
}

// The filled counterpart of the outlined button. The gradient is the normal background, and the
// disabled rule replaces it with flat grey, which is also how the detect button looks while a
// check runs.
QPushButton *gradientPill(const QString &name, const QString &text) {
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(36);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 18px; padding: 0 20px; font-size: 14px;"
                                         " font-weight: 600; }"
                                         "QPushButton:disabled { background: #C9CDD4; }")
                              .arg(kGradient));
    return button;
}

} // namespace

// The view keeps a plain pointer to the view model, which must not be null and must outlive the
// view, since the handlers and the render read it without a test.
SensitiveView::SensitiveView(SensitiveVm *vm, QWidget *parent)
    : QWidget(parent)
    , vm_(vm) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(20);
    // The editor takes all spare width through its stretch of 1. The panel has none and is aligned
    // to the top, so it keeps its own height beside a tall editor.
    layout->addWidget(buildEditorCard(), 1);
    layout->addWidget(buildPanel(), 0, Qt::AlignTop);
    // Hits and loading state are announced by the view model, the text by its controller, so both
    // signals are needed to keep the view current.
    connect(vm_, &SensitiveVm::changed, this, &SensitiveView::render);
    connect(vm_->textController(), &TextController::changed, this, &SensitiveView::render);
    // Neither signal has fired yet, so this call sets the first state: buttons enabled or not, and
    // the summary hidden while there are no hits.
    render();
}

QWidget *SensitiveView::buildEditorCard() {
    QWidget *card = PagePieces::whiteCard(QStringLiteral("sensitiveEditorCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addWidget(PagePieces::plainLabel(
        QStringLiteral("违禁词检测"),
        QStringLiteral("font-size: 18px; font-weight: 600; color: #1D2129;")));

    field_ = new LengthLimitedTextEdit(SensitiveVm::maxLength);
    field_->setObjectName(QStringLiteral("sensitiveField"));
    field_->setFrameShape(QFrame::NoFrame);
    field_->setPlaceholderText(QStringLiteral("请输入或粘贴需要检测的文案"));
    field_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FAFBFC; font-size: 16px;"
                                         " color: #1D2129; padding: 8px; }"));
    // The field is made before it joins the themed window, so its font is named here: with the
    // toolkit's default family, Chinese would fall back to another region's glyph forms.
    QFont font = field_->font();
    font.setFamilies(AppTheme::fontFamilies());
    font.setPixelSize(16);
    field_->setFont(font);
    // Measured after the font is set, since the line spacing depends on it. The extra 16 px cover
    // the 8 px padding above and below: at a line spacing of 22 px the minimum is 22 * 20 + 16 =
    // 456 px.
    field_->setMinimumHeight(field_->fontMetrics().lineSpacing() * minimumLines + 16);
    highlighter_ = new SensitiveHighlighter(field_->document());
    new ChangedLinesRepaint(field_);
    // The only path by which an edit reaches the view model. Typing, pasting, undo and the clear
    // button all pass through here, so none of them needs to update the controller itself.
    connect(field_, &QPlainTextEdit::textChanged, this,
            [this] { vm_->textController()->setText(field_->toPlainText()); });
    DashedBorderStyle border;
    border.color = QColor(0xC9, 0xCD, 0xD4);
    border.radius = 8;
    layout->addWidget(new DashedBorder(field_, border), 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    clear_ = ringButton(QStringLiteral("clearAll"), QStringLiteral("清空全部"));
    copy_ = ringButton(QStringLiteral("copyText"), QStringLiteral("复制文案"));
    add_ = gradientPill(QStringLiteral("addToScripts"), QStringLiteral("添加到台词"));
    buttons->addWidget(clear_);
    buttons->addStretch();
    buttons->addWidget(copy_);
    buttons->addWidget(add_);
    layout->addLayout(buttons);

    connect(clear_, &QPushButton::clicked, this, &SensitiveView::clearText);
    connect(copy_, &QPushButton::clicked, this, &SensitiveView::copyText);
    connect(add_, &QPushButton::clicked, this, &SensitiveView::addToScripts);
    return card;
}

QWidget *SensitiveView::buildPanel() {
    auto *panel = new QWidget;
    panel->setMaximumWidth(360);
    panel->setMinimumWidth(300);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(PagePieces::plainLabel(
        QStringLiteral("基于当前文稿"),
        QStringLiteral("font-size: 16px; font-weight: 600; color: #1D2129;")));

    auto *check = new QWidget;
    check->setObjectName(QStringLiteral("sensitiveCheckCard"));
    // Lets a bare QWidget paint the box its style sheet describes, background and border included.
    check->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name so that the border stays on the card. Without the
    // selector it would cascade to the labels and the button inside.
    check->setStyleSheet(
        QStringLiteral("#sensitiveCheckCard { background: white; border: 1px solid;"
                       " border-color: %1; border-radius: 12px; }")
            .arg(kGradient));
    auto *checkLayout = new QVBoxLayout(check);
    checkLayout->setContentsMargins(18, 16, 18, 16);
    checkLayout->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    auto *shield = new QLabel;
    shield->setPixmap(QPixmap(QStringLiteral(":/assets/images/home/menu_check.png"))
                          .scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    titleRow->addWidget(shield);
    titleRow->addWidget(PagePieces::plainLabel(
                            QStringLiteral("违禁词检测"),
                            QStringLiteral("font-size: 15px; font-weight: 600; color: #1D2129;")),
                        1);
    detect_ = gradientPill(QStringLiteral("detect"), QStringLiteral("开始检测"));
    titleRow->addWidget(detect_);
    checkLayout->addLayout(titleRow);
    QLabel *note = PagePieces::plainLabel(
        QStringLiteral("支持抖音/快手/小红书/视频号等平台规范，快速标注敏感词。"),
        QStringLiteral("font-size: 12px; color: #86909C;"));
    note->setWordWrap(true);
    checkLayout->addWidget(note);
    layout->addWidget(check);
    // The returned future is not used: the view follows the check through the view model's signal
    // and loading flag.
    connect(detect_, &QPushButton::clicked, vm_, [this] { vm_->detect(); });

    summary_ = new QWidget;
    summary_->setObjectName(QStringLiteral("sensitiveSummary"));
    summary_->setAttribute(Qt::WA_StyledBackground);
    summary_->setStyleSheet(
        QStringLiteral("#sensitiveSummary { background: #FFF5F5; border-radius: 12px; }"));
    auto *summaryLayout = new QVBoxLayout(summary_);
    summaryLayout->setContentsMargins(16, 14, 16, 14);
    summaryLayout->setSpacing(10);
    // Left empty here; the text is filled in once there are hits to count.
    summaryTitle_ =
        PagePieces::plainLabel(QString(), QStringLiteral("font-size: 14px; color: #E53935;"));
    summaryTitle_->setObjectName(QStringLiteral("summaryTitle"));
    summaryTitle_->setWordWrap(true);
    summaryLayout->addWidget(summaryTitle_);
    auto *chipsBox = new QWidget;
    chips_ = new FlowLayout(chipsBox);
    summaryLayout->addWidget(chipsBox);
    layout->addWidget(summary_);
    return panel;
}

// Safe to repeat, since it derives everything from the current state. The clear, copy and add
// buttons need some text, and spaces count as text here because nothing is trimmed. The detect
// button depends on the loading flag alone.
void SensitiveView::render() {
    const bool hasText = !vm_->textController()->text().isEmpty();
    clear_->setEnabled(hasText);
    copy_->setEnabled(hasText);
    add_->setEnabled(hasText);
    detect_->setEnabled(!vm_->loading());
    detect_->setText(vm_->loading() ? QStringLiteral("检测中...") : QStringLiteral("开始检测"));
    // After typing, both sides already agree and the field is left alone. Setting the text
    // regardless would reset the cursor and the undo history at each keystroke; this is only for
    // text changed from outside the field.
    if (field_->toPlainText() != vm_->textController()->text())
        field_->setPlainText(vm_->textController()->text());
    highlighter_->setWords(vm_->hits());
    renderSummary();
}

// Compares the hits with those last shown, so a render caused by typing does not rebuild the
// chips.
void SensitiveView::renderSummary() {
    // Must come before the early return: on the first render both lists are empty and equal, and
    // the summary would otherwise stay visible with no content.
    summary_->setVisible(!vm_->hits().isEmpty());
    if (vm_->hits() == shownHits_)
        return;
    shownHits_ = vm_->hits();
    // The number is the length of the hit list, so a list of three entries shows 3, however often
    // each one stands in the text.
    summaryTitle_->setText(QStringLiteral("共发现 ") + QString::number(shownHits_.size()) +
                           QStringLiteral(" 处文稿中的违禁词："));
    // Taking an item out of a layout passes it to the caller but leaves its widget alive in the
    // parent. Both are deleted, the widget first because it is reached through the item. A null
    // item ends the loop.
    while (QLayoutItem *item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The const view keeps the loop from detaching the implicitly shared list.
    for (const QString &word : std::as_const(shownHits_)) {
        QLabel *chip =
            PagePieces::plainLabel(word, QStringLiteral("background: white; color: #E53935;"
                                                        " border: 1px solid #F8B4B4;"
                                                        " border-radius: 12px; padding: 3px 10px;"
                                                        " font-size: 13px;"));
        chip->setObjectName(QStringLiteral("hitChip"));
        chips_->addWidget(chip);
    }
}

// Changes only the document. The removal fires the field's text signal, which empties the
// controller and so disables the buttons; the hits are not reset here.
void SensitiveView::clearText() {
    // One edit the user can undo: QPlainTextEdit::clear would also drop the undo history, and a
    // stray click would lose the whole text for good.
    QTextCursor cursor(field_->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void SensitiveView::copyText() {
    QGuiApplication::clipboard()->setText(vm_->textController()->text());
    ToastLayer::instance().showText(QStringLiteral("已复制到剪贴板"));
}

// Hands the text, untrimmed and under a fixed title, to the edit page as a prefilled script.
// Nothing is stored here.
void SensitiveView::addToScripts() {
    WordItem script;
    script.title = QStringLiteral("违禁词检测文案");
    script.content = vm_->textController()->text();
    EditWordArgs args;
    args.documentItem = script;
    args.documentIsPlainText = true; // a checked text is taken as typed, never read as tags
    PageEditWord::show(this, args);
}
