/*
 * Lets the user pick one category from a scrolling list in a side sheet and returns the choice as
 * a future. A tap on a row writes its category into a slot shared by the rows and accepts the
 * dialog; the dialog's finished signal then completes the future with whatever the slot holds.
 * Only a tap fills the slot, so closing the sheet in another way yields an empty optional.
 */
#include "features/entertainment_folder/entertainment_category_picker.h"

#include "core/utils/overlay_dialog.h"
#include "features/entertainment_folder/category_icon.h"
#include "widgets/elided_text_label.h"
#include "widgets/page_pieces.h"
#include "widgets/side_sheet.h"
#include "widgets/tap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 360;
constexpr double kHeightShare = 0.98;

// The row comes back without a parent; the layout it is added to gives it one. Only isSystem == 1
// is labelled as the service's, so every other value reads as the user's own.
QWidget *pickerRow(const FolderItem &category, std::function<void()> onTap) {
    auto *row = new TapRow;
    row->setObjectName(QStringLiteral("pickerRow"));
    row->setCursor(Qt::PointingHandCursor);
    row->onTap = std::move(onTap);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 10, 4, 10);
    layout->setSpacing(10);
    layout->addWidget(new CategoryIcon(
        category.icon, {24, 6, CategoryIcon::Fallback::folder, CategoryIcon::Fallback::blankSquare},
        row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedTextLabel(2, row);
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setText(category.title);
    title->setColor(QColor(0x1F, 0x29, 0x37));
    texts->addWidget(title);
    texts->addWidget(PagePieces::plainLabel(category.isSystem == 1 ? QStringLiteral("系统")
                                                                   : QStringLiteral("自建"),
                                            QStringLiteral("color: #8A94A6; font-size: 12px;")));
    layout->addLayout(texts, 1);
    return row;
}
} // namespace

Future<std::optional<FolderItem>> pickEntertainmentCategory(QWidget *context,
                                                            const QList<FolderItem> &categories) {
    if (categories.isEmpty())
        return Future<std::optional<FolderItem>>::ready(std::optional<FolderItem>());
    auto *dialog = SideSheet::dialog(context, QStringLiteral("yule-category"));
    const QSize window = context ? context->window()->size() : QSize(1200, 800);
    auto *card = new QWidget;
    // A 1200 x 800 window gives a card of 360 x 784; a window 300 wide gives a card of 300, so the
    // sheet never exceeds the window.
    card->setFixedSize(qMin(kMaxWidth, window.width()), qRound(window.height() * kHeightShare));
    auto *sheet = new QWidget(card);
    sheet->setObjectName(QStringLiteral("categoryPicker"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(QStringLiteral("#categoryPicker { background: white;"
                                        " border-top-left-radius: 16px;"
                                        " border-bottom-left-radius: 16px; }"));
    QPropertyAnimation *slide = SideSheet::slideIn(sheet);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(PagePieces::plainLabel(
        QStringLiteral("选择娱乐分类"),
        QStringLiteral("font-size: 17px; font-weight: 700; color: #1F2937;")));
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    // On the heap because open() returns at once: the row handlers and the finished handler run
    // after this function has ended.
    auto chosen = std::make_shared<std::optional<FolderItem>>();
    QPointer<OverlayDialog> guard(dialog);
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (i > 0)
            rowsLayout->addWidget(PagePieces::separatorLine());
        // A copy for the handler, since the caller's list may be gone by the time of the tap.
        const FolderItem category = categories[i];
        rowsLayout->addWidget(pickerRow(category, [guard, chosen, category] {
            *chosen = category;
            if (guard)
                guard->accept();
        }));
    }
    // Takes up the spare height, so a short list stays at the top.
    rowsLayout->addStretch(1);
    layout->addWidget(PagePieces::rowsScrollArea(rows), 1);
    dialog->setCard(card);
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, &OverlayDialog::reject);
    Future<std::optional<FolderItem>> answer;
    // Connected before open(), so no way of closing the sheet is missed.
    QObject::connect(dialog, &OverlayDialog::finished, dialog,
                     [answer, chosen](int) { answer.complete(*chosen); });
    dialog->open();
    slide->start();
    return answer;
}
