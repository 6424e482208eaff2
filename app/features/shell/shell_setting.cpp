#include "features/shell/shell_setting.h"

#include "core/utils/overlay_dialog.h"
#include "core/utils/plain_text.h"
#include "core/utils/shell_shortcut_prefs.h"
#include "core/utils/system_ability.h"
#include "features/shell/shell_icons.h"
#include "features/shell/shell_setting_pieces.h"
#include "features/shell/shell_setting_vm.h"
#include "features/shell/shell_shortcut_table.h"
#include "features/shell/shell_style.h"
#include "features/shell/version_upgrade.h"
#include "provider/provider_scope.h"
#include "provider/user_info_provider.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
constexpr int kTabListWidth = 220;
constexpr int kMaxWidth = 880;
constexpr double kMaxHeightShare = 0.86;
constexpr int kWindowMargin = 24;

// A caption of the tab list: bold accent on a light tint while current.
class TabCaption : public QAbstractButton {
public:
    // Checkable so that the checked state can stand for "current tab"; render() sets it on all
    // captions together, which keeps the highlight on one of them.
    TabCaption(const QString &text, QWidget *parent)
        : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QColor tint = ShellStyle::accent();
            tint.setAlphaF(0.10);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(rect(), 10, 10);
        }
        QFont caption = font();
        caption.setPixelSize(ShellStyle::px(15));
        caption.setWeight(isChecked() ? QFont::Bold : QFont::Medium);
        painter.setFont(caption);
        painter.setPen(isChecked() ? ShellStyle::accent() : ShellStyle::darkGrey());
        // The left inset of 16 keeps the text clear of the tint's rounded edge.
        painter.drawText(rect().adjusted(16, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

QLabel *heading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(ShellStyle::px(18));
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #1D1B20;"));
    return label;
}

// Wraps a tab's content so that it scrolls vertically when the card is too low for it. The scroll
// area owns the content; it has no parent itself until the caller adds it to the page stack.
QWidget *scrolling(QWidget *content) {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so word-wrapped text reflows and the horizontal
    // bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The first selector reaches the content widget through the viewport; without it an opaque
    // background could cover the white card that paintEvent() draws.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 4px 2px 4px 0; }"
        "QScrollBar::handle:vertical { background: #D5D9DE; border-radius: 3px; min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; "
        "}"));
    return scroll;
}

// Version 1.2.3 with build 45 gives "当前版本： 1.2.3  (45)". A missing version becomes "--", and a
// missing build number leaves out the brackets but not the two spaces before them.
QString aboutVersionLine(const PackageInfo &info) {
    return QStringLiteral("当前版本： ") +
           (info.version.isEmpty() ? QStringLiteral("--") : info.version) + QStringLiteral("  ") +
           (info.buildNumber.isEmpty()
                ? QString()
                : QStringLiteral("(") + info.buildNumber + QStringLiteral(")"));
}

// The cross at the card's top right.
class CloseCross : public QAbstractButton {
public:
    explicit CloseCross(QWidget *parent)
        : QAbstractButton(parent) {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("关闭"));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        if (underMouse()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 14));
            painter.drawEllipse(rect());
        }
        // A 20 px icon centred in the 32 px button, 6 px from each side; the hover disc goes
        // underneath, so it is drawn first.
        paintShellIcon(painter, ShellIcon::cross, QRectF(6, 6, 20, 20), ShellStyle::darkGrey());
    }
};
} // namespace

// Creates the view model, then the tab list and pages, then the cross, and connects and starts the
// view model last. Its signals lead to members such as levelBars_ that stay null until their tab
// has been built.
ShellSetting::ShellSetting(QWidget *parent)
    : QWidget(parent)
    , vm_(new ShellSettingVm(ProviderScope::lookup<UserInfoProvider>(this), this)) {
    setObjectName(QStringLiteral("shellSetting"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildTabList());
    auto *separator = new QFrame(this);
    separator->setFixedWidth(1);
    separator->setStyleSheet(QStringLiteral("background: #ECEEF1;"));
    row->addWidget(separator);
    pages_ = new QStackedWidget(this);
    // The order of these pages is their index in the stack: 0 basic, 1 shortcuts, 2 about. It has
    // to match ShellSettingVm::tabs(), since the current tab number is used for both captions and
    // pages.
    pages_->addWidget(scrolling(buildBasicTab()));
    pages_->addWidget(scrolling(buildShortcutTab()));
    pages_->addWidget(scrolling(buildAboutTab()));
    row->addWidget(pages_, 1);
    close_ = new CloseCross(this);
    close_->setObjectName(QStringLiteral("shellSettingClose"));
    connect(close_, &QAbstractButton::clicked, this, &ShellSetting::closeRequested);
    connect(vm_, &ShellSettingVm::changed, this, &ShellSetting::render);
    // Levels bypass render(), which would also reset the captions, the picker and the shortcut
    // table for each new reading.
    connect(vm_, &ShellSettingVm::levelsChanged, this,
            [this] { levelBars_->setLevels(vm_->levels()); });
    vm_->start();
    // Shows the starting state even if start() has not signalled a change.
    render();
}

// The cross is in no layout, so it is placed by hand: in a card 880 wide its x is 880 - 32 - 14 =
// 834. Raising it keeps it above the pages, which reach into the same corner and would otherwise
// take its clicks.
void ShellSetting::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    close_->move(width() - close_->width() - 14, 14);
    close_->raise();
}

QWidget *ShellSetting::buildTabList() {
    auto *list = new QWidget(this);
    list->setFixedWidth(kTabListWidth);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 56, 16, 16);
    column->setSpacing(6);
    for (int i = 0; i < ShellSettingVm::tabs().size(); ++i) {
        auto *caption = new TabCaption(ShellSettingVm::tabs()[i], list);
        caption->setObjectName(QStringLiteral("shellSettingTab%1").arg(i));
        // The index is captured by value, so each caption keeps its own number after the loop
        // moves on. Appending in the same order makes the position in tabButtons_ equal the tab
        // number, which render() relies on.
        connect(caption, &QAbstractButton::clicked, this, [this, i] { vm_->selectTab(i); });
        tabButtons_.append(caption);
        column->addWidget(caption);
    }
    column->addStretch(1);
    return list;
}

// Builds the window, gender and microphone settings. The values shown come later from render(), so
// the controls here start without any; the widgets kept as members are those that render() or the
// level signal must reach again.
QWidget *ShellSetting::buildBasicTab() {
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(28, 24, 40, 24);
    column->setSpacing(4);
    column->addWidget(heading(QStringLiteral("基本设置"), tab));
    column->addSpacing(8);

    stayOnTop_ = new ShellToggleSwitch(tab);
    stayOnTop_->setObjectName(QStringLiteral("shellStayOnTop"));
    // The clicked signal comes from the user only. The toggled signal would also fire when
    // render() calls setChecked(), sending the view model its own value back.
    connect(stayOnTop_, &QAbstractButton::clicked, this,
            [this](bool on) { vm_->setStayOnTop(on); });
    column->addWidget(makeSettingRow(QStringLiteral("提词窗口置顶"),
                                     QStringLiteral("勾选后窗口始终置顶显示"), stayOnTop_));

    gender_ = new GenderSegmentedControl(tab);
    // Reported by a mouse release and not by setValue(), so render() cannot set off this call
    // either.
    connect(gender_, &GenderSegmentedControl::valueReported, this,
            [this](int value) { vm_->setGender(value); });
    column->addWidget(makeSettingRow(QStringLiteral("我是*主播？"),
                                     QStringLiteral("影响高情商回弹幕 / 感谢礼物的生成风格"),
                                     gender_));

    micPicker_ = new MicPickerButton(tab);
    connect(micPicker_, &QAbstractButton::clicked, this, &ShellSetting::openMicMenu);
    column->addWidget(makeSettingRow(
        QStringLiteral("麦克风"),
        QStringLiteral(
            "列出本机可用输入设备，可切换选择；下方条纹随输入音量变化（需麦克风权限）。"),
        micPicker_));

    devicesLoading_ = new QProgressBar(tab);
    // Equal minimum and maximum put the bar in its busy state, as the loading has no known length.
    // render() shows it only while devices are loading.
    devicesLoading_->setRange(0, 0);
    devicesLoading_->setTextVisible(false);
    devicesLoading_->setFixedHeight(3);
    devicesLoading_->setStyleSheet(
        QStringLiteral("QProgressBar { background: #E6F2F2; border: none; } QProgressBar::chunk { "
                       "background: #249393; }"));
    column->addWidget(devicesLoading_);
    micMessage_ = new QLabel(tab);
    micMessage_->setObjectName(QStringLiteral("shellMicMessage"));
    // Any markup in the message is shown as typed instead of being interpreted.
    micMessage_->setTextFormat(Qt::PlainText);
    micMessage_->setWordWrap(true);
    QFont small = micMessage_->font();
    small.setPixelSize(ShellStyle::px(13));
    micMessage_->setFont(small);
    micMessage_->setStyleSheet(QStringLiteral("color: #E53935;"));
    column->addWidget(micMessage_);
    levelBars_ = new MicLevelBars(tab);
    column->addWidget(levelBars_);
    column->addStretch(1);
    return tab;
}

QWidget *ShellSetting::buildShortcutTab() {
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(28, 24, 40, 24);
    column->setSpacing(12);
    column->addWidget(heading(QStringLiteral("快捷键"), tab));
    shortcuts_ = new ShellShortcutTable(tab);
    // The table reports a shortcut's id and its new state; this class does not need to know which
    // shortcuts exist.
    connect(shortcuts_, &ShellShortcutTable::toggled, this,
            [this](const QString &id, bool enabled) { vm_->setShortcutEnabled(id, enabled); });
    column->addWidget(shortcuts_);
    column->addStretch(1);
    return tab;
}

QWidget *ShellSetting::buildAboutTab() {
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(28, 24, 40, 24);
    column->setSpacing(14);
    column->addWidget(heading(QStringLiteral("关于升级"), tab));
    auto *logo = new QLabel(tab);
    const QPixmap picture = ShellStyle::picture(QStringLiteral("assets/images/logo.png"));
    // The mark is white: it sits on an accent circle, as in the sidebar.
    QPixmap badge(100, 100);
    badge.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label; a pixmap should not
        // be copied while it is still being painted on.
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ShellStyle::accent());
        painter.drawEllipse(badge.rect());
        // 76 px in a circle of 100 leaves an even margin of 12 on each side.
        painter.drawPixmap(QRect(12, 12, 76, 76), picture);
    }
    logo->setPixmap(badge);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto *slogan = new QLabel(QStringLiteral("诺瓦提词器––只做专业"), tab);
    QFont bold = slogan->font();
    bold.setPixelSize(ShellStyle::px(16));
    bold.setBold(true);
    slogan->setFont(bold);
    column->addWidget(slogan, 0, Qt::AlignHCenter);
    // Read once while the tab is built; render() does not refresh this line.
    auto *version = new QLabel(aboutVersionLine(SystemAbility::packageInfo()), tab);
    version->setObjectName(QStringLiteral("shellAboutVersion"));
    version->setTextFormat(Qt::PlainText);
    version->setStyleSheet(QStringLiteral("color: #8A8F98;"));
    column->addWidget(version, 0, Qt::AlignHCenter);
    checkUpdate_ = new QPushButton(QStringLiteral("检查更新"), tab);
    checkUpdate_->setObjectName(QStringLiteral("shellCheckUpdate"));
    checkUpdate_->setCursor(Qt::PointingHandCursor);
    connect(checkUpdate_, &QPushButton::clicked, this, &ShellSetting::_checkUpdate);
    column->addWidget(checkUpdate_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return tab;
}

void ShellSetting::render() {
    for (int i = 0; i < tabButtons_.size(); ++i)
        tabButtons_[i]->setChecked(i == vm_->currentTab());
    pages_->setCurrentIndex(vm_->currentTab());
    stayOnTop_->setChecked(vm_->stayOnTop());
    gender_->setValue(vm_->gender());
    PlainText::setButtonText(micPicker_, vm_->pickerLabel());
    micPicker_->setEnabled(!vm_->loadingDevices());
    micPicker_->update();
    devicesLoading_->setVisible(vm_->loadingDevices());
    micMessage_->setVisible(vm_->micMessage().has_value());
    micMessage_->setText(vm_->micMessage().value_or(QString()));
    levelBars_->setVisible(vm_->meterShown());
    levelBars_->setLevels(vm_->levels());
    shortcuts_->render(&ShellShortcutPrefs::isEnabled);
    checkUpdate_->setText(vm_->checkingUpdate() ? QStringLiteral("检查中...")
                                                : QStringLiteral("检查更新"));
    checkUpdate_->setEnabled(!vm_->checkingUpdate());
}

void ShellSetting::openMicMenu() {
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("shellMicMenu"));
    // Entries are widgets of their own: a menu action's text stays on one line.
    const auto addEntry = [this, menu](const QString &label,
                                       const std::optional<AudioInputDevice> &device) {
        auto *entry = new MicMenuEntry(label, menu);
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(entry);
        menu->addAction(action);
        // A tap and the menu's own Return key both trigger the action.
        connect(entry, &MicMenuEntry::chosen, action, &QAction::trigger);
        connect(menu, &QMenu::hovered, entry,
                [entry, action](QAction *current) { entry->setHighlighted(current == action); });
        connect(action, &QAction::triggered, this, [this, menu, device] {
            menu->close();
            vm_->chooseDevice(device);
        });
    };
    addEntry(QStringLiteral("系统默认麦克风"), std::nullopt);
    for (const AudioInputDevice &device : vm_->devices())
        addEntry(device.label, device);
    menu->popup(micPicker_->mapToGlobal(QPoint(0, micPicker_->height() + 4)));
}

void ShellSetting::_checkUpdate() {
    // A false answer means that no new check may start, which keeps repeated clicks from running
    // several at once. Each true answer is paired with endUpdateCheck() below, called whatever the
    // result, or the button would stay disabled.
    if (!vm_->beginUpdateCheck())
        return;
    checkAndPromptVersionUpgrade(this, true).then(this, [this](const Result<bool> &) {
        vm_->endUpdateCheck();
    });
}

void ShellSetting::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The area outside the rounded corners is left unpainted.
    painter.drawRoundedRect(rect(), 18, 18);
}

Future<Unit> openSettingsDialog(QWidget *context) {
    auto *dialog = new OverlayDialog(context);
    auto *setting = new ShellSetting;
    QWidget *window = context ? context->window() : nullptr;
    if (window) {
        // A window of 1280 x 800 gives a card of 880 x 688, where the maximum width and the 86%
        // share decide. At 600 x 300 the margins win on both sides: 552 x 252. Without a window
        // the card keeps its own size.
        const int width = qMin(kMaxWidth, window->width() - 2 * kWindowMargin);
        const int height =
            qMin(int(window->height() * kMaxHeightShare), window->height() - 2 * kWindowMargin);
        setting->setFixedSize(width, height);
    }
    dialog->setCard(setting);
    QObject::connect(setting, &ShellSetting::closeRequested, dialog, &OverlayDialog::reject);
    Future<Unit> closed;
    // The lambda's copy and the returned future share one state, so completing the copy reaches
    // the caller. The dialog's result code is dropped, and qApp serves as context because it
    // outlives the dialog.
    dialog->open().then(qApp, [closed](const Result<int> &) { closed.complete(Unit{}); });
    return closed;
}
