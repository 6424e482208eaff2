/*
 * Builds one fixed-height row and tells two gestures on it apart. A click on the button runs the
 * show callback; a left release on the rest of the row runs the tap callback. The button takes its
 * own left presses, so showing a category does not also select it. The selected look is set in the
 * constructor alone, so a change of selection needs a new row.
 */
#include "features/entertainment_folder/entertainment_hidden_category_row.h"

#include "features/entertainment_folder/category_icon.h"
#include "features/entertainment_folder/entertainment_assets.h"
#include "widgets/elided_text_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

EntertainmentHiddenCategoryRow::EntertainmentHiddenCategoryRow(const FolderItem &category,
                                                               std::function<void()> onShow,
                                                               std::function<void()> onTap,
                                                               bool selected, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
    , show_(new QToolButton(this)) {
    // Set before the style sheet, whose selector reads objectName(): an id of 7 gives
    // hiddenCategory_7, no id gives hiddenCategory_0. Selecting by name keeps the border off the
    // child widgets.
    setObjectName(QStringLiteral("hiddenCategory_%1").arg(category.id.value_or(0)));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
    setStyleSheet(selected ? QStringLiteral("#%1 { background: rgba(36, 147, 147, 26);"
                                            " border: 1px solid #249393; border-radius: 12px; }")
                                 .arg(objectName())
                           : QStringLiteral("#%1 { background: #F5F6F8; border-radius: 12px; }")
                                 .arg(objectName()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 6, 0);
    layout->setSpacing(8);
    layout->addWidget(new CategoryIcon(
        category.icon, {24, 6, CategoryIcon::Fallback::empty, CategoryIcon::Fallback::empty},
        this));
    auto *title = new ElidedTextLabel(1, this);
    title->setObjectName(QStringLiteral("categoryTitle"));
    title->setText(category.title);
    title->setColor(selected ? QColor::fromRgb(accentColor) : QColor(0x1F, 0x29, 0x37));
    layout->addWidget(title, 1);
    show_->setObjectName(QStringLiteral("showCategory"));
    show_->setToolTip(QStringLiteral("显示该分类"));
    show_->setIcon(EntertainmentAssets::icon(QStringLiteral("show")));
    show_->setIconSize(QSize(22, 22));
    show_->setAutoRaise(true);
    show_->setCursor(Qt::PointingHandCursor);
    show_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(show_, &QToolButton::clicked, this, [onShow = std::move(onShow)] {
        if (onShow)
            onShow();
    });
    layout->addWidget(show_);
}

// QWidget ignores a press by default, which passes it on to the parent; accepting it makes this
// row the one that gets the release.
void EntertainmentHiddenCategoryRow::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

// Qt sends the release to the pressed widget even when the pointer has left it, so the rect() test
// lets a drag off the row cancel the tap.
void EntertainmentHiddenCategoryRow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}
