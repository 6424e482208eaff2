/*
 * Builds the console screen and passes its input to one view model. The constructor lays out a
 * status bar, a notice and three panels for picker, transport pad and preview, and binds their
 * callbacks to the view model. State comes back the other way: a change in the view model or the
 * settings leads to render(), which redraws from current values and stores none. Console keys
 * arrive through a filter on the whole application, since focus may sit on a child. The connection
 * starts in boot(), once the page is visible, and the destructor cuts signals before it releases
 * that connection.
 */
#include "features/prompter_console/prompter_console_page.h"

#include "core/constants/from_view_type.h"
#include "core/router/app_router.h"
#include "core/utils/overlay_dialog.h"
#include "features/phrases_page/pickers/widget_push_word.h"
#include "features/prompter_console/console_views.h"
#include "features/prompter_console/prompter_console_vm.h"
#include "features/prompter_console/sync_preview_pane.h"
#include "features/setting_page/page_live_setting.h"
#include "main/app_theme.h"
#include "provider/provider_scope.h"
#include "provider/remote_provider.h"
#include "provider/set_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "services/web_socket_manager.h" // remote_provider.h needs the complete type

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

PrompterConsoleProviders providersFor(const QWidget *page) {
    ProviderScope &scope = ProviderScope::of(page);
    return {&scope.get<TavrinSettingProvider>(), &scope.get<RemoteProvider>(),
            &scope.get<SetProvider>(), &scope.get<UserInfoProvider>()};
}

// Walks up the parents because the focus can sit on an inner part of a field, such as the line
// edit inside a spin box. A null widget counts as no text field.
bool isTextField(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
    return false;
}

// Where a key goes: the focus widget of the window it arrived in. That is not the application's
// focus widget while the window is not the active one (or not yet), and a key that a text field
// leaves alone, such as Down in a line edit, travels on up to the console.
const QWidget *keyFocus(const QWidget *target) {
    const QWidget *focus = target->window()->focusWidget();
    return focus ? focus : QApplication::focusWidget();
}

// These are the same five keys that PrompterConsoleVm::onKey handles. The event filter swallows
// what is listed here without looking at onKey's answer, so the two lists have to change together.
bool isConsoleKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
           key == Qt::Key_Down || key == Qt::Key_Space;
}

const QString kNoticeConnected = QStringLiteral(
    "预览为 AI 遥控器模式（可拖进度）；开麦后语音跟读。快捷键 ←→ 切稿 · ↑↓ 快退快进");
const QString kNoticeAi =
    QStringLiteral("AI 跟读运行中：本机预览与提词端同步跟读（提词端须为「遥控器采集」）");
const QString kNoticeDown =
    QStringLiteral("通道连接中…请确认提词端（提词板 / 悬浮窗）已打开，并登录同一账号");

} // namespace

PrompterConsolePage::PrompterConsolePage(QWidget *parent)
    : QWidget(parent)
    , vm_(new PrompterConsoleVm(providersFor(this), this)) {
    setObjectName(QStringLiteral("prompterConsolePage"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    status_ = new StatusBar([this] { restoreShortcutFocus(), vm_->reconnect(); },
                            [this] { openSettings(); }, this);
    notice_ = new QLabel(this);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    column->addWidget(status_);
    column->addSpacing(8);
    column->addWidget(notice_);
    column->addSpacing(kGap);

    // The picker's callback holds a guarded pointer, so a pick that arrives after the view model
    // is gone does nothing.
    QPointer<PrompterConsoleVm> vm(vm_);
    picker_ = new WidgetPushWord([vm](qint64 id, int folderIndex) {
        if (vm)
            vm->pushWord(id, folderIndex);
    });
    TransportActions actions;
    actions.onReset = fromButton(&PrompterConsoleVm::reset);
    actions.onPrev = fromButton(&PrompterConsoleVm::prev);
    actions.onNext = fromButton(&PrompterConsoleVm::next);
    // toggleAi returns a Future, so it does not fit the member pointer that fromButton takes and
    // needs its own lambda. The two release actions below skip the focus step, since their press
    // has already done it.
    actions.onToggleAi = [this] { restoreShortcutFocus(), vm_->toggleAi(); };
    actions.onRewindDown = fromButton(&PrompterConsoleVm::rewindDown);
    actions.onRewindUp = [this] { vm_->rewindUp(); };
    actions.onForwardDown = fromButton(&PrompterConsoleVm::forwardDown);
    actions.onForwardUp = [this] { vm_->forwardUp(); };
    actions.onTapBody = [this] { restoreShortcutFocus(); };
    pad_ = new TransportPad(actions);
    preview_ = new SyncPreviewPane(*vm_, ProviderScope::of(this).get<TavrinSettingProvider>());
    auto *panels = new QHBoxLayout;
    panels->setSpacing(kGap);
    panels->addWidget(new Panel(QStringLiteral("稿件库"), QStringLiteral("选择话术后推送至提词端"),
                                picker_, this),
                      1);
    panels->addWidget(new Panel(QStringLiteral("主控台"),
                                QStringLiteral("点击本区可夺回键盘快捷键焦点"), pad_, this),
                      1);
    panels->addWidget(new Panel(QStringLiteral("主播窗口文稿预览"),
                                QStringLiteral("本机同步进度 · 与提词端一致"), preview_, this),
                      1);
    column->addLayout(panels, 1);

    connect(vm_, &PrompterConsoleVm::changed, this, &PrompterConsolePage::render);
    connect(&ProviderScope::of(this).get<TavrinSettingProvider>(), &TavrinSettingProvider::changed,
            this, &PrompterConsolePage::render);
    connect(&appRouter(), &AppRouter::navigated, this,
            [this](const QString &) { vm_->onRouteChanged(appRouter().currentPath()); });
    // A button release may never arrive once the user has switched to another application, and the
    // hold timer would then go on scrolling the phone.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    vm_->stopHolds();
            });
    // A filter on the application sees the events of its other widgets and windows too, which is
    // why eventFilter narrows them down before it takes a key.
    qApp->installEventFilter(this);
    render();
}

PrompterConsolePage::~PrompterConsolePage() {
    qApp->removeEventFilter(this);
    disconnect(&appRouter(), nullptr, this, nullptr);
    // Cuts the view model's signals to this page first, because releaseConnection() emits changed
    // and would otherwise run render() on a page that is being destroyed.
    vm_->disconnect(this);
    vm_->stopHolds();
    vm_->releaseConnection();
    // The preview's views read the engine; they go before it.
    delete preview_;
    preview_ = nullptr;
}

std::function<void()> PrompterConsolePage::fromButton(void (PrompterConsoleVm::*action)()) {
    return [this, action] {
        restoreShortcutFocus();
        (vm_->*action)();
    };
}

void PrompterConsolePage::restoreShortcutFocus() {
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void PrompterConsolePage::openSettings() {
    restoreShortcutFocus();
    QPointer<PrompterConsolePage> self(this);
    // The dialog takes the keyboard, so the focus is fetched back when its future completes; the
    // page may be gone by then.
    PageLiveSetting::showDialog(this, FromViewType::isFromRemote).then(this, [self](const auto &) {
        if (self)
            self->restoreShortcutFocus();
    });
}

// Runs queued after a Show event, so the page can be hidden again by the time it gets here. In
// that case booted_ stays false and the next show tries again; after a successful pass, later
// shows change nothing.
void PrompterConsolePage::boot() {
    if (booted_ || !isVisible())
        return;
    booted_ = true;
    setFocus(Qt::OtherFocusReason);
    vm_->start();
}

void PrompterConsolePage::render() {
    const PrompterConsoleVm &vm = *vm_;
    StatusBarState state;
    state.connected = vm.connected();
    state.phone = vm.phone();
    state.scriptTitle = vm.lastPushedTitle();
    state.lastCommandAt = vm.lastCommandAt();
    state.aiOn = vm.aiShownOn();
    state.aiStarting = vm.aiStarting();
    status_->setState(state);
    const QString seed = QColor::fromRgba(AppTheme::seedColor).name();
    // A missing connection outranks the AI state: the red notice appears even while AI following
    // is still marked as on.
    if (!state.connected) {
        notice_->setText(kNoticeDown);
        notice_->setStyleSheet(QStringLiteral("QLabel{background:#FEF2F2;color:#991B1B;"
                                              "border:1px solid #FECACA;border-radius:6px;"
                                              "padding:8px 10px;font-size:12px;}"));
    } else {
        notice_->setText(state.aiOn ? kNoticeAi : kNoticeConnected);
        notice_->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:12px;}")
                                   .arg(state.aiOn ? seed : QStringLiteral("#6B7280")));
    }
    pad_->setState(state.aiOn, state.aiStarting);
    if (preview_)
        preview_->refresh();
}

bool PrompterConsolePage::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
        // Queued so that the show is finished before the page takes the focus and the view model
        // starts.
        QMetaObject::invokeMethod(this, &PrompterConsolePage::boot, Qt::QueuedConnection);
        break;
    // Losing the window or the page can also swallow a button release, so both end a running hold.
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        vm_->stopHolds();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PrompterConsolePage::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride ahead of the key press. Accepting it keeps the key from triggering
    // a shortcut, and only the KeyPress that follows runs the action, so one press acts once. The
    // widget check makes the cast below valid, as windows receive key events too.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        QWidget *target = static_cast<QWidget *>(watched);
        // isAncestorOf is false for the page itself, hence the separate comparison. Keys are left
        // alone while an overlay dialog is open or a text field has the focus.
        if (isConsoleKey(key->key()) && isVisible() && (target == this || isAncestorOf(target)) &&
            !OverlayDialog::isAnyOpen() && !isTextField(keyFocus(target))) {
            if (type == QEvent::KeyPress)
                vm_->onKey(key->key());
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
