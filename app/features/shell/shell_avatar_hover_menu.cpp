/*
 * Shows either a sign-in button or the nickname, and opens a floating account panel while the
 * mouse is on the nickname. An event filter on the label and the panel's hoverChanged signal set
 * two hover flags, and a single-shot timer removes the panel only if both are false when it fires.
 * The panel itself only draws and emits choices; the menu carries them out, removing the panel
 * first and asking for confirmation before a sign-out or an unbinding. Account data comes from the
 * ShellAccountVm, whose changed signal leads back to render().
 */
#include "features/shell/shell_avatar_hover_menu.h"

#include "core/utils/clock.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "features/login_page/login_dialog.h"
#include "features/shell/shell_account_vm.h"
#include "features/shell/shell_setting.h"
#include "features/shell/shell_style.h"
#include "provider/provider_scope.h"
#include "provider/user_info_provider.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kPanelWidth = 360;
constexpr int kPanelTop = 80;
constexpr int kPanelRight = 10;
constexpr int kShadow = 16; // room around the card for its shadow
constexpr int kNicknameWidth = 160;

// The round placeholder avatar of the panel's header.
class AvatarBadge : public QWidget {
public:
    explicit AvatarBadge(QWidget *parent)
        : QWidget(parent) {
        // The fixed 44 px square makes the ellipse a circle, and the 24 px icon at offset 10 sits
        // in its middle.
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xEE, 0xF1, 0xF4));
        painter.drawEllipse(rect());
        paintShellIcon(painter, ShellIcon::person, QRectF(10, 10, 24, 24), ShellStyle::grey());
    }
};

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #ECEEF1;"));
    return line;
}
} // namespace

ShellUserMenuLine::ShellUserMenuLine(ShellIcon icon, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , icon_(icon) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click on the line does not take the keyboard focus from the widget
    // that has it.
    setFocusPolicy(Qt::NoFocus);
    QFont label = font();
    label.setPixelSize(ShellStyle::px(16));
    setFont(label);
}

QSize ShellUserMenuLine::sizeHint() const {
    // 320 px: the 360 px card less its 20 px padding on the left and right.
    return QSize(kPanelWidth - 40, 44);
}

void ShellUserMenuLine::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellUserMenuLine::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellUserMenuLine::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed is the darker shade and wins over hover; a line that is neither gets no background.
    if (hovered_ || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, isDown() ? 26 : 12));
        painter.drawRoundedRect(rect(), 10, 10);
    }
    const QRectF iconBox(10, (height() - 22) / 2.0, 22, 22);
    paintShellIcon(painter, icon_, iconBox, ShellStyle::darkGrey());
    painter.setPen(ShellStyle::darkGrey());
    painter.setFont(font());
    // The icon ends at x = 32, so the text starts at 37. In a 320 px line it is 278 px wide and
    // ends at 315, which leaves 5 px free on the right; longer text, such as a long device name,
    // is elided to that width.
    const QRect textBox(int(iconBox.right()) + 5, 0, width() - int(iconBox.right()) - 10, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

ShellAccountPanel::ShellAccountPanel(const QString &nickname, const QString &deviceName,
                                     QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shellAccountPanel"));
    // The widget is larger than the card it shows: 360 + 2 * 16 = 392 px, with a transparent
    // border in which the shadow can fall. The layout margins, paintEvent and the position set in
    // _showEntry all count on this border, so a change of kShadow must reach all of them.
    setFixedWidth(kPanelWidth + 2 * kShadow);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kShadow + 20, kShadow + 20, kShadow + 20, kShadow + 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new AvatarBadge(this));
    auto *name = new QLabel(nickname, this);
    // The nickname is user data; as plain text, any markup in it is shown literally instead of
    // being rendered by the label.
    name->setTextFormat(Qt::PlainText);
    QFont title = name->font();
    title.setPixelSize(ShellStyle::px(20));
    title.setWeight(QFont::DemiBold);
    name->setFont(title);
    name->setStyleSheet(QStringLiteral("color: #1D1B20;"));
    header->addWidget(name, 1);
    column->addLayout(header);
    column->addWidget(divider(this));

    auto *settings = new ShellUserMenuLine(ShellIcon::settings, QStringLiteral("设置"), this);
    settings->setObjectName(QStringLiteral("shellMenuSettings"));
    connect(settings, &QAbstractButton::clicked, this, &ShellAccountPanel::settingsChosen);
    auto *unbind = new ShellUserMenuLine(ShellIcon::brokenLink,
                                         ShellAccountVm::unbindLineText(deviceName), this);
    unbind->setObjectName(QStringLiteral("shellMenuUnbind"));
    connect(unbind, &QAbstractButton::clicked, this, &ShellAccountPanel::unbindChosen);
    auto *signOut = new ShellUserMenuLine(ShellIcon::signOut, QStringLiteral("退出登录"), this);
    signOut->setObjectName(QStringLiteral("shellMenuSignOut"));
    connect(signOut, &QAbstractButton::clicked, this, &ShellAccountPanel::signOutChosen);
    column->addWidget(settings);
    column->addWidget(unbind);
    column->addWidget(signOut);

    // The effect derives the shadow from what the panel paints, so it follows the rounded card and
    // not the widget's rectangle.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(kShadow * 2);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
}

void ShellAccountPanel::enterEvent(QEnterEvent *event) {
    // Hover counts for the whole widget, the transparent shadow border included, so the mouse is
    // already on the panel 16 px before it reaches the card.
    Q_EMIT hoverChanged(true);
    QWidget::enterEvent(event);
}

void ShellAccountPanel::leaveEvent(QEvent *event) {
    Q_EMIT hoverChanged(false);
    QWidget::leaveEvent(event);
}

void ShellAccountPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Only the inner card is filled; the kShadow border stays unpainted.
    painter.drawRoundedRect(rect().adjusted(kShadow, kShadow, -kShadow, -kShadow), 24, 24);
}

ShellAvatarHoverMenu::ShellAvatarHoverMenu(QWidget *parent)
    : QWidget(parent)
    , vm_(new ShellAccountVm(ProviderScope::lookup<UserInfoProvider>(this), this))
    , signIn_(new QPushButton(QStringLiteral("登录"), this))
    , nickname_(new QLabel(this))
    , closeTimer_(new ClockTimer(this)) {
    setObjectName(QStringLiteral("shellAccount"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 16, 0);
    row->setSpacing(0);
    signIn_->setObjectName(QStringLiteral("shellSignIn"));
    signIn_->setProperty("buttonStyle", QStringLiteral("elevated"));
    signIn_->setCursor(Qt::PointingHandCursor);
    signIn_->setFocusPolicy(Qt::NoFocus);
    QFont big = signIn_->font();
    big.setPixelSize(ShellStyle::px(18));
    signIn_->setFont(big);
    connect(signIn_, &QPushButton::clicked, this, [this] { openLoginDialog(); });
    nickname_->setObjectName(QStringLiteral("shellNickname"));
    nickname_->setTextFormat(Qt::PlainText);
    QFont strong = nickname_->font();
    strong.setPixelSize(ShellStyle::px(16));
    strong.setWeight(QFont::DemiBold);
    nickname_->setFont(strong);
    nickname_->setStyleSheet(QStringLiteral("color: #1D1B20;"));
    nickname_->setMaximumWidth(kNicknameWidth);
    // The label has no hover signal, so its Enter and Leave events are caught in eventFilter.
    nickname_->installEventFilter(this);
    row->addWidget(signIn_);
    row->addSpacing(8);
    row->addWidget(nickname_);
    closeTimer_->setSingleShot(true);
    closeTimer_->setInterval(closeDelayMs);
    // The flags are read when the time is up, not when the timer starts: a mouse that moved from
    // the nickname to the panel in between keeps the panel open.
    connect(closeTimer_, &ClockTimer::timeout, this, [this] {
        if (!triggerHovered_ && !panelHovered_)
            _removeEntry();
    });
    connect(vm_, &ShellAccountVm::changed, this, &ShellAvatarHoverMenu::render);
    // The signal reports only later changes, so the first state has to be drawn by hand.
    render();
}

ShellAvatarHoverMenu::~ShellAvatarHoverMenu() {
    // The panel is a child of the host widget, not of this menu, so it would stay on screen after
    // the menu is gone if it were not removed here.
    closeTimer_->stop();
    _removeEntry();
}

void ShellAvatarHoverMenu::render() {
    const bool signedIn = vm_->signedIn();
    signIn_->setVisible(!signedIn);
    nickname_->setVisible(signedIn);
    const QString name = vm_->nickname();
    // The label gets the shortened name, while the panel is given the full one from the view
    // model.
    nickname_->setText(nickname_->fontMetrics().elidedText(name, Qt::ElideRight, kNicknameWidth));
    // A panel open at the moment the user disappears would offer actions for nobody, so it goes
    // too.
    if (!signedIn)
        _removeEntry();
}

bool ShellAvatarHoverMenu::eventFilter(QObject *watched, QEvent *event) {
    if (watched == nickname_ && event->type() == QEvent::Enter) {
        triggerHovered_ = true;
        closeTimer_->stop();
        _showEntry();
    } else if (watched == nickname_ && event->type() == QEvent::Leave) {
        triggerHovered_ = false;
        _scheduleClose();
    }
    // The events are only observed; the base result lets the label handle them as usual.
    return QWidget::eventFilter(watched, event);
}

void ShellAvatarHoverMenu::_showEntry() {
    // Entering the nickname again while the panel is up keeps the existing one, so there is at
    // most one panel.
    if (panel_)
        return;
    // Beside the toast layer's widgets in the program window, below the toasts.
    QWidget *toastHost = ToastLayer::instance().host();
    // The toast host is used only if it lies in this menu's own window; otherwise the panel would
    // appear in a different window.
    QWidget *host = toastHost && toastHost->window() == window() ? toastHost : window();
    // Both values are copied when the panel opens, so the line, the question and the unbind
    // request name the same computer even if the user record changes in the meantime.
    const QString deviceId = vm_->deviceId();
    const QString deviceName = vm_->deviceName();
    panel_ = new ShellAccountPanel(vm_->nickname(), deviceName, host);
    // The size must be settled before the panel is shown, because no layout of the host places or
    // sizes it.
    panel_->adjustSize();
    // The shadow border is taken off so that the card itself lands on the margins. In a host 1200
    // px wide, x is 1200 - 10 - 360 - 16 = 814, so the card spans 830 to 1190, 10 px from the
    // right edge; y is 64 and the card's top is at 80.
    panel_->move(host->width() - kPanelRight - kPanelWidth - kShadow, kPanelTop - kShadow);
    connect(panel_, &ShellAccountPanel::hoverChanged, this, [this](bool hovered) {
        panelHovered_ = hovered;
        if (hovered)
            closeTimer_->stop();
        else
            _scheduleClose();
    });
    connect(panel_, &ShellAccountPanel::settingsChosen, this, [this] {
        _removeEntry();
        openSettingsDialog(this);
    });
    connect(panel_, &ShellAccountPanel::signOutChosen, this, &ShellAvatarHoverMenu::signOut);
    connect(panel_, &ShellAccountPanel::unbindChosen, this, [this, deviceId, deviceName] {
        _removeEntry();
        Tool::customDialog(this, {.content = ShellAccountVm::unbindQuestion(deviceName)})
            .then(this, [this, deviceId, deviceName](const Result<bool> &answer) {
                // A failed dialog and a "no" are treated alike: nothing happens.
                if (!answer.ok() || !answer.value())
                    return;
                // The sign-in dialog follows only a confirmed unbinding; after a refusal the user
                // stays signed in and can try again.
                vm_->unbind(deviceId, deviceName).then(this, [this](const Result<bool> &done) {
                    if (done.ok() && done.value())
                        openLoginDialog();
                });
            });
    });
    panel_->show();
    // raise() lifts the panel over its siblings, toasts among them, so the toast layer has to be
    // brought up again afterwards.
    panel_->raise();
    ToastLayer::instance().raiseAbove();
}

void ShellAvatarHoverMenu::_scheduleClose() {
    // Restarting gives the full 120 ms from the latest leave event.
    closeTimer_->stop();
    closeTimer_->start();
}

void ShellAvatarHoverMenu::_removeEntry() {
    if (!panel_)
        return;
    // The flag is cleared by hand, since a panel being taken away cannot be relied on to report
    // that the mouse left; a stale true would keep the next panel open. triggerHovered_ stays, as
    // the mouse may still be on the nickname.
    panelHovered_ = false;
    panel_->hide();
    // This also runs inside handlers of the panel's own signals, so the panel may not be deleted
    // on the spot; deleteLater waits until control is back in the event loop.
    panel_->deleteLater();
    // deleteLater leaves the QPointer set until the object is really gone. Clearing it now lets
    // _showEntry build a new panel at once.
    panel_ = nullptr;
}

void ShellAvatarHoverMenu::signOut() {
    _removeEntry();
    Tool::customDialog(this, {.content = QStringLiteral("确定要退出登录吗？")})
        .then(this, [this](const Result<bool> &answer) {
            if (!answer.ok() || !answer.value())
                return;
            vm_->signOut();
            openLoginDialog();
        });
}

Future<Unit> ShellAvatarHoverMenu::openLoginDialog() {
    // The callback may run after this menu was destroyed; the guarded pointer then turns it into a
    // no-op.
    QPointer<ShellAvatarHoverMenu> menu(this);
    return LoginDialog::open(this, [menu] {
        if (menu)
            ProviderScope::lookup<UserInfoProvider>(menu).assign();
    });
}
