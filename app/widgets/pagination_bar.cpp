/*
 * Shows a page label and two chevron buttons in the middle of a row and keeps them in step with a
 * state set from outside. setState stores the values and calls render, the one place that turns
 * them into text and enabled buttons. A click only emits the neighbouring page number; page_ stays
 * as it is until setState is called again.
 */
#include "widgets/pagination_bar.h"

#include "widgets/widget_assets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr int kGapBeforeButtons = 12;

QToolButton *chevronButton(const QString &icon, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

PaginationBar::PaginationBar(QWidget *parent)
    : QWidget(parent) {
    ensureWidgetAssets();
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    previous_ = chevronButton(QStringLiteral(":/assets/icons/chevron_left.svg"),
                              QStringLiteral("previousPage"), this);
    next_ = chevronButton(QStringLiteral(":/assets/icons/chevron_right.svg"),
                          QStringLiteral("nextPage"), this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(label_);
    row->addSpacing(kGapBeforeButtons);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addStretch();

    connect(previous_, &QToolButton::clicked, this, [this] { emit onPageChanged(page_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { emit onPageChanged(page_ + 1); });
    // Has to come after the label and buttons are made, since it writes to them. The defaults show
    // page 1 of 1 with both buttons disabled.
    render();
}

void PaginationBar::setState(int page, int totalPages, bool loading) {
    page_ = page;
    totalPages_ = totalPages;
    loading_ = loading;
    render();
}

void PaginationBar::render() {
    label_->setText(QStringLiteral("第 %1 / %2 页").arg(page_).arg(totalPages_));
    // Page 1 of 5 enables only next and page 5 of 5 only previous, so previous never asks for a
    // page below 1 and next never for one past the total.
    previous_->setEnabled(!loading_ && page_ >= 2);
    next_->setEnabled(!loading_ && page_ < totalPages_);
}
