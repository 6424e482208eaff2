/*
 * Lays out the sidebar as a header, a scrolling list of navigation tiles and a footer. A click on
 * a tile only asks the router to go to its route; the highlight does not change until
 * setCurrentLocation() is called with the new location. That method updates each tile, so the
 * selection follows the routed page even when navigation began elsewhere. The contact link is
 * passed outward as a signal.
 */
#include "features/shell/shell_sidebar.h"

#include "core/router/app_router.h"
#include "core/utils/system_ability.h"
#include "features/shell/shell_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kTileHeight = 50;
constexpr int kIconSize = 25;
constexpr int kLogoRadius = 25;

// The logo on its accent circle.
class LogoBadge : public QWidget {
public:
    explicit LogoBadge(QWidget *parent)
        : QWidget(parent)
        , logo_(ShellStyle::picture(QStringLiteral("assets/images/logo.png"))) {
        setFixedSize(2 * kLogoRadius, 2 * kLogoRadius);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ShellStyle::accent());
        painter.drawEllipse(rect());
        // The inset of 6 leaves the logo 38 px of the 50 px circle, with the accent colour showing
        // around it.
        painter.drawPixmap(rect().adjusted(6, 6, -6, -6), logo_);
    }

private:
    QPixmap logo_;
};
} // namespace

ShellSidebarNavTile::ShellSidebarNavTile(const ShellNavItem &item, QWidget *parent)
    : QAbstractButton(parent)
    , item_(item)
    , icon_(ShellStyle::picture(item.iconAsset)) {
    setObjectName(QStringLiteral("shellNav:") + item.route);
    setText(item.label);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(kTileHeight);
    QFont label = font();
    label.setPixelSize(ShellStyle::px(16));
    setFont(label);
}

void ShellSidebarNavTile::setSelected(bool selected) {
    // Each change of location reaches all the tiles, but only those whose state differs are
    // repainted.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize ShellSidebarNavTile::sizeHint() const {
    // The 24 are the two side margins of 12 around the rows, which gives 236 px.
    return QSize(ShellSidebar::sidebarWidth - 24, kTileHeight);
}

void ShellSidebarNavTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (selected_) {
        QColor tint = ShellStyle::accent();
        tint.setAlphaF(0.10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect(), 10, 10);
    }
    // Centred vertically with integer division: (50 - 25) / 2 gives 12.
    const QRect iconBox(16, (height() - kIconSize) / 2, kIconSize, kIconSize);
    painter.drawPixmap(iconBox, icon_);
    painter.setPen(selected_ ? ShellStyle::accent() : ShellStyle::nearBlack());
    painter.setFont(font());
    // QRect::right() is the last pixel inside, here 16 + 25 - 1 = 40, hence the extra 1 before the
    // gap of 5. In a 236 px tile the text starts at 46 and is 184 wide, leaving 6 px free at the
    // right.
    const QRect textBox(iconBox.right() + 1 + 5, 0, width() - iconBox.right() - 12, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

ShellSidebar::ShellSidebar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shellSidebar"));
    setFixedWidth(sidebarWidth);
    // A plain widget does not paint its palette's window colour unless this is on.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(16);

    // Created without a parent; setWidget() and addWidget() below hand the ownership over.
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("shellNavRows"));
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(12, 0, 12, 0);
    rowsLayout->setSpacing(4);
    for (const ShellNavItem &item : ShellNav::items()) {
        auto *tile = new ShellSidebarNavTile(item, rows);
        connect(tile, &QAbstractButton::clicked, this,
                [route = item.route] { appRouter().go(route); });
        tiles_.append(tile);
        rowsLayout->addWidget(tile);
    }
    // Keeps the tiles at the top when the area is taller than they are.
    rowsLayout->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(rows);
    // Must come after setWidget(), which turns the background filling of the widget on. With both
    // off, the sidebar's white shows through.
    scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    // The list takes all spare height, which pushes the footer to the bottom; in a low window the
    // list scrolls while header and footer stay in view.
    column->addWidget(scroll, 1);
    column->addWidget(buildFooter());
}

QWidget *ShellSidebar::buildHeader() {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(new LogoBadge(header));
    auto *name = new QLabel(QStringLiteral("诺瓦提词器桌面版"), header);
    name->setObjectName(QStringLiteral("shellAppName"));
    name->setTextFormat(Qt::PlainText);
    QFont title = name->font();
    title.setPixelSize(ShellStyle::px(16));
    title.setWeight(QFont::Medium);
    name->setFont(title);
    name->setStyleSheet(QStringLiteral("color: #1D1B20;"));
    row->addWidget(name, 1);
    return header;
}

QWidget *ShellSidebar::buildFooter() {
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 8, 16, 16);
    auto *version = new QLabel(ShellNav::versionText(SystemAbility::packageInfo()), footer);
    version->setObjectName(QStringLiteral("shellVersion"));
    version->setTextFormat(Qt::PlainText);
    QFont small = version->font();
    small.setPixelSize(ShellStyle::px(12));
    version->setFont(small);
    version->setStyleSheet(QStringLiteral("color: #7A7F87;"));
    row->addWidget(version);
    row->addStretch();
    // The 12 is passed unscaled because ShellLinkButton applies ShellStyle::px() itself; the
    // version label has to do it on its own.
    auto *contact = new ShellLinkButton(QStringLiteral("联系客服指导"), 12, footer);
    contact->setObjectName(QStringLiteral("shellContactService"));
    connect(contact, &QAbstractButton::clicked, this, &ShellSidebar::customerServiceRequested);
    row->addWidget(contact);
    return footer;
}

void ShellSidebar::setCurrentLocation(const QString &location) {
    for (ShellSidebarNavTile *tile : tiles_)
        tile->setSelected(ShellNav::isSelected(location, tile->item().route));
}
