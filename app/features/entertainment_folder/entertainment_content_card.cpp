/*
 * Shows one line as a card and turns clicks on it into actions. Editing and copying are carried
 * out in choose() through the line editor and reported by onEdited and onCopied; detail and delete
 * are passed on through onMenu. Menu choices and taps are queued, so their handlers run after the
 * mouse event has returned and may rebuild the list that holds this card. The card works on its
 * own copy of the line.
 */
#include "features/entertainment_folder/entertainment_content_card.h"

#include "core/utils/toast_layer.h"
#include "features/entertainment_folder/entertainment_assets.h"
#include "features/entertainment_folder/entertainment_line_edit_dialog.h"
#include "widgets/elided_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
// What one menu button is made from: icon is a name for EntertainmentAssets::icon(), color goes
// into the button's style sheet.
struct MenuEntry {
    EntertainmentContentMenuAction action;
    QString label;
    QString icon;
    QString color;
};

// The switch has no default label, so a compiler can warn when a new action is left out.
// addAndCustomize breaks out to the return at the end, which gives every path a value.
MenuEntry entryFor(EntertainmentContentMenuAction action) {
    switch (action) {
    case EntertainmentContentMenuAction::detail:
        return {action, QStringLiteral("详情"), QStringLiteral("detail"),
                QStringLiteral("#1F2937")};
    case EntertainmentContentMenuAction::edit:
        return {action, QStringLiteral("编辑"), QStringLiteral("edit"), QStringLiteral("#1F2937")};
    case EntertainmentContentMenuAction::delete_:
        return {action, QStringLiteral("删除"), QStringLiteral("delete"),
                QStringLiteral("#E53935")};
    case EntertainmentContentMenuAction::addAndCustomize:
        break;
    }
    return {action, QStringLiteral("添加到自己并修改"), QStringLiteral("copy"),
            QStringLiteral("#1F2937")};
}
} // namespace

// selectedCategoryId is the category that a copied line goes into; without it the copy entry only
// shows a hint. In the top row the title takes the spare width, while the time and the menu button
// keep their own.
EntertainmentContentCard::EntertainmentContentCard(const ContentItem &line, bool isSystem,
                                                   std::optional<qint64> selectedCategoryId,
                                                   Actions actions, QWidget *parent)
    : QWidget(parent)
    , line_(line)
    , isSystem_(isSystem)
    , selectedCategoryId_(selectedCategoryId)
    , actions_(std::move(actions))
    , more_(new QToolButton(this)) {
    setObjectName(QStringLiteral("contentCard"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#contentCard { background: #F7F8FA; border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 8, 12);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *title = new ElidedTextLabel(1, this);
    title->setObjectName(QStringLiteral("lineTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    title->setFont(bold);
    title->setText(titleOf(line));
    title->setColor(QColor(0x1F, 0x29, 0x37));
    top->addWidget(title, 1);
    auto *time = new QLabel(timeOf(line), this);
    time->setObjectName(QStringLiteral("lineTime"));
    // The time is a string from the data; plain text stops QLabel from reading it as markup.
    time->setTextFormat(Qt::PlainText);
    time->setStyleSheet(QStringLiteral("color: #8A94A6; font-size: 12px;"));
    top->addWidget(time);
    more_->setObjectName(QStringLiteral("lineMenu"));
    more_->setToolTip(QStringLiteral("操作"));
    more_->setIcon(EntertainmentAssets::icon(QStringLiteral("more")));
    more_->setIconSize(QSize(18, 18));
    more_->setAutoRaise(true);
    more_->setCursor(Qt::PointingHandCursor);
    connect(more_, &QToolButton::clicked, this, &EntertainmentContentCard::openMenu);
    top->addWidget(more_);
    layout->addLayout(top);
    auto *content = new ElidedTextLabel(2, this);
    content->setObjectName(QStringLiteral("lineContent"));
    QFont body = content->font();
    body.setPixelSize(13);
    content->setFont(body);
    content->setText(line.content);
    content->setColor(QColor(0x4E, 0x59, 0x69));
    layout->addWidget(content);
}

QString EntertainmentContentCard::titleOf(const ContentItem &line) {
    if (!line.search.isEmpty())
        return line.search;
    if (line.category && !line.category->title.isEmpty())
        return line.category->title;
    return QStringLiteral("互动台词");
}

QString EntertainmentContentCard::timeOf(const ContentItem &line) {
    if (!line.updateTime.isEmpty())
        return line.updateTime;
    if (!line.createTime.isEmpty())
        return line.createTime;
    return QStringLiteral("--");
}

// The service's lines can be viewed or copied but not edited or deleted from here; the user's own
// lines have no need of the copy entry.
QList<EntertainmentContentMenuAction> EntertainmentContentCard::menuActions() const {
    using Action = EntertainmentContentMenuAction;
    if (isSystem_)
        return {Action::detail, Action::addAndCustomize};
    return {Action::detail, Action::edit, Action::delete_};
}

// Builds a new menu on each click. The entries are tool buttons wrapped in QWidgetAction, because
// a plain QAction can't be given its own text colour through the style sheet.
void EntertainmentContentCard::openMenu() {
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("lineMenuPopup"));
    // Without this, each opening would leave another menu behind as a child of the card.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu { background: white; border: 1px solid #E5E7EB;"
                                       " border-radius: 8px; padding: 4px; }"));
    QPointer<EntertainmentContentCard> self(this);
    for (const EntertainmentContentMenuAction action : menuActions()) {
        const MenuEntry entry = entryFor(action);
        auto *item = new QToolButton(menu);
        item->setObjectName(QStringLiteral("menuEntry"));
        item->setText(entry.label);
        item->setIcon(EntertainmentAssets::icon(entry.icon));
        item->setIconSize(QSize(16, 16));
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setAutoRaise(true);
        item->setCursor(Qt::PointingHandCursor);
        item->setMinimumSize(150, 34);
        item->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none;"
                                           " padding: 0 10px; font-size: 13px;"
                                           " text-align: left; }"
                                           "QToolButton:hover { background: #F2F3F5;"
                                           " border-radius: 6px; }")
                                .arg(entry.color));
        auto *widgetAction = new QWidgetAction(menu);
        widgetAction->setDefaultWidget(item);
        menu->addAction(widgetAction);
        connect(item, &QToolButton::clicked, menu, [menu, self, action] {
            // A click on an embedded button doesn't close the menu by itself. The menu is deleted
            // through the event loop, so this handler and its captures stay valid after close().
            menu->close();
            // After the menu has gone: the choice may rebuild the list this card is in.
            QMetaObject::invokeMethod(
                self.data(),
                [self, action] {
                    if (self)
                        self->choose(action);
                },
                Qt::QueuedConnection);
        });
    }
    // popup() returns at once, unlike exec(). The menu's top left corner is put at the button's
    // bottom left: for a button 24 high that is the point (0, 24) in the button.
    menu->popup(more_->mapToGlobal(QPoint(0, more_->height())));
}

void EntertainmentContentCard::choose(EntertainmentContentMenuAction action) {
    using Action = EntertainmentContentMenuAction;
    ToastLayer &toasts = ToastLayer::instance();
    // The answer of the editor is bound to the host, not to the card, so it still arrives if the
    // list was rebuilt while the dialog was open. The card stands in only when no host was given.
    QWidget *host = actions_.dialogHost ? actions_.dialogHost : this;
    if (action == Action::edit) {
        if (!line_.id) {
            toasts.showText(QStringLiteral("无法编辑：缺少数据"));
            return;
        }
        // The callback is copied out of actions_, so the handler needs nothing from the card. It
        // runs only on a successful result of true; false or an error leaves the list as it is.
        showEntertainmentLineEditDialog(host, EntertainmentLineEditMode::edit, line_)
            .then(host, [after = actions_.onEdited](const Result<bool> &saved) {
                if (saved.ok() && saved.value() && after)
                    after();
            });
        return;
    }
    if (action == Action::addAndCustomize) {
        // The editor needs a target category for the copy, so nothing opens without one.
        if (!selectedCategoryId_) {
            toasts.showText(QStringLiteral("请先选择分类"));
            return;
        }
        showEntertainmentLineEditDialog(host, EntertainmentLineEditMode::copyFromSystem, line_,
                                        selectedCategoryId_)
            .then(host, [after = actions_.onCopied](const Result<bool> &saved) {
                if (saved.ok() && saved.value() && after)
                    after();
            });
        return;
    }
    // Only detail and delete_ get this far; the two branches above return in each case.
    if (actions_.onMenu)
        actions_.onMenu(action, line_);
}

// QWidget ignores a press by default and passes it to the parent; accepting it makes this card
// receive the matching release.
void EntertainmentContentCard::mousePressEvent(QMouseEvent *event) {
    event->accept();
}

void EntertainmentContentCard::mouseReleaseEvent(QMouseEvent *event) {
    // A tap counts only when the left button is let go inside the card, so dragging off the card
    // cancels it.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) ||
        !actions_.onTap)
        return;
    // The queued call uses its own copies of the line and the callback. It is dropped if the card
    // is destroyed before it runs.
    const ContentItem line = line_;
    const auto onTap = actions_.onTap;
    QMetaObject::invokeMethod(
        this, [onTap, line] { onTap(line); }, Qt::QueuedConnection);
}
