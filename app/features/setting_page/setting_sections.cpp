/*
 * Builds the scrolling body of a settings panel section by section. Both public add methods end in
 * section() and differ only in whether the control lands right of the heading or below it. The
 * column ends in a stretch that has to stay last, so that the sections gather at the top when the
 * panel is higher than they need.
 */
#include "features/setting_page/setting_sections.h"

#include "features/setting_page/title_component.h"
#include "main/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 16;
constexpr int kSectionGap = 12;
} // namespace

// content_ has to be declared before column_, since members are built in that order and the layout
// is installed on the widget.
SettingSections::SettingSections(QWidget *parent)
    : QScrollArea(parent)
    , content_(new QWidget)
    , column_(new QVBoxLayout(content_)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: black; }"
                                 "QScrollBar:vertical { background: black; width: 8px; }"
                                 "QScrollBar::handle:vertical { background: #555555;"
                                 " border-radius: 4px; min-height: 30px; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    content_->setPalette(black);
    content_->setAutoFillBackground(true);
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(kSectionGap);
    column_->addStretch();
    setWidget(content_);
}

QLabel *SettingSections::valueLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("sliderValue"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(qRound(14 * AppTheme::textScale()));
    label->setFont(font);
    return label;
}

QWidget *SettingSections::addSection(const QString &title, QWidget *control, QLabel *value) {
    return section(title, value, control);
}

QWidget *SettingSections::addRowSection(const QString &title, QWidget *control) {
    return section(title, control, nullptr);
}

QWidget *SettingSections::section(const QString &title, QWidget *trailing, QWidget *below) {
    // The divider goes in front of the second and later sections, so no line stands above the
    // first or below the last.
    if (sections_++ > 0) {
        auto *divider = new QFrame(content_);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 128);"));
        // Inserting at count() - 1 goes just before the stretch. With one section the count is 2:
        // the divider goes to 1, the count becomes 3 and the box goes to 2, leaving the stretch at
        // 3.
        column_->insertWidget(column_->count() - 1, divider);
    }
    auto *box = new QWidget(content_);
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(new TitleComponent(title, {}, box));
    heading->addStretch();
    if (trailing)
        heading->addWidget(trailing);
    lines->addLayout(heading);
    if (below)
        lines->addWidget(below);
    column_->insertWidget(column_->count() - 1, box);
    return box;
}

// The bar's width is added so that a view of this size still shows the content's full width when
// the vertical scroll bar appears.
QSize SettingSections::sizeHint() const {
    const QSize inner = content_->sizeHint();
    return {inner.width() + verticalScrollBar()->sizeHint().width(), inner.height()};
}
