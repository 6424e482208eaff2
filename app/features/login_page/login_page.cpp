/*
 * Builds the two-step sign-in card, phone number with picture captcha and then SMS code, and keeps
 * it in line with LoginPageVm. Field edits go into the view model's text controllers and clicks
 * call its methods; its changed() signal and the controllers' own bring control back to render(),
 * which rewrites the widgets from that state. The same page serves as a full window or, in dialog
 * mode, as a bare card inside an overlay, and a successful sign-in ends differently in each.
 */
#include "features/login_page/login_page.h"

#include "core/config/build_settings.h"
#include "core/router/app_router.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "features/login_page/login_page_pieces.h"
#include "features/login_page/login_page_vm.h"
#include "main/app_state_objects.h"
#include "main/app_theme.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The placeholders are font sizes filled in by buildCard(): %1 for the heading, %2 for body text
// and fields, %3 for the main buttons and tool buttons, %4 for the agreement row.
const char *const kCardStyle = R"(
#loginCard { background: white; border-radius: 20px; }
QLabel#loginHeading { color: #1F2937; font-size: %1px; font-weight: 600; }
QLabel#loginSubtitle, QLabel#loginCountdown { color: #9CA3AF; font-size: %2px; }
QLabel#loginSentTo { color: #6B7280; font-size: %2px; }
QLabel.fieldLabel { color: #374151; font-size: %2px; font-weight: 600; }
QLineEdit { border: 1px solid #E5E7EB; border-radius: 8px; padding: 0 12px; min-height: 44px;
            font-size: %2px; background: white; color: #111827; }
QLineEdit:focus { border: 1px solid #249393; }
QPushButton#loginPrimary { background: #249393; color: white; border: none; border-radius: 24px;
                           font-size: %3px; font-weight: 600; }
QPushButton#loginPrimary:disabled { background: #A7D3D3; }
QPushButton#loginResend { background: transparent; color: #249393; border: none;
                          font-size: %2px; padding: 4px 8px; }
QPushButton#loginResend:disabled { color: #9CA3AF; }
QToolButton { border: none; background: transparent; color: #249393; font-size: %3px; }
QCheckBox, QLabel#loginAgreement { color: #6B7280; font-size: %4px; }
)";

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Qt style sheets match the "class" property with a dot selector, which is how
    // QLabel.fieldLabel finds these labels.
    label->setProperty("class", QStringLiteral("fieldLabel"));
    return label;
}

QLineEdit *field(const QString &hint, const QString &name, QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setObjectName(name);
    return edit;
}

QPushButton *primaryButton(const QString &name, QWidget *parent) {
    auto *button = new QPushButton(parent);
    // Both steps' main buttons carry this same object name so that one style rule covers them; the
    // "role" property tells them apart.
    button->setObjectName(QStringLiteral("loginPrimary"));
    button->setProperty("role", name);
    button->setFixedHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Keeps a field's text and its controller in step without echoing a change back.
void bind(QLineEdit *edit, TextController *controller, QObject *context) {
    // Copied before the signals are connected, so the initial fill does not write back to the
    // controller.
    edit->setText(controller->text());
    QObject::connect(edit, &QLineEdit::textChanged, context,
                     [controller](const QString &text) { controller->setText(text); });
    // The field is the context here, so this connection ends with the field.
    QObject::connect(controller, &TextController::changed, edit, [edit](const QString &text) {
        // Setting equal text again would move the cursor to the end while the user is typing in
        // the middle.
        if (edit->text() != text)
            edit->setText(text);
    });
}
} // namespace

LoginPage::LoginPage(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , vm_(new LoginPageVm(this)) {
    setObjectName(QStringLiteral("loginPage"));
    auto *layout = new QVBoxLayout(this);
    if (options_.dialogMode) {
        // The overlay around it is the backdrop; the page is just the card.
        setAttribute(Qt::WA_TranslucentBackground);
        layout->setContentsMargins(0, 0, 0, 0);
    } else {
        // A plain child widget does not paint its palette's window colour unless this is on.
        setAutoFillBackground(true);
        QPalette background = palette();
        background.setColor(QPalette::Window, QColor(0xF5, 0xF7, 0xFA));
        setPalette(background);
    }
    // Stretches above, below and at both sides keep the fixed-width card centred.
    layout->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buildCard());
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    connect(vm_, &LoginPageVm::changed, this, &LoginPage::render);
    // Fills in the button texts and enabled states, which the build methods leave unset.
    render();
}

LoginPage::~LoginPage() {
    // The view model is a child object, deleted later by the QObject base; disposing of it here
    // happens while the page's own members still exist.
    vm_->dispose();
}

QWidget *LoginPage::buildCard() {
    auto *card = new LoginCard(this);
    card->setFixedWidth(cardWidth);
    const double scale = AppTheme::textScale();
    // Scales a design size and rounds it to whole pixels: at a scale of 1.25, 14 becomes 17.5 and
    // then 18.
    const auto px = [scale](int size) { return QString::number(qRound(size * scale)); };
    // The argument order must match %1 to %4 in the style text.
    card->setStyleSheet(QString::fromUtf8(kCardStyle).arg(px(26), px(14), px(16), px(13)));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 28));
    card->setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(card);
    // There is no top margin because the 28-high drag strip takes that space, and no side margins
    // so that the strip spans the whole card; the steps get their 48 at the sides from the inner
    // row.
    layout->setContentsMargins(0, 0, 0, 40);
    layout->setSpacing(0);
    auto *strip = new WindowDragArea(card);
    strip->setObjectName(QStringLiteral("loginDragStrip"));
    strip->setFixedHeight(28);
    layout->addWidget(strip);
    steps_ = new QStackedWidget(card);
    // The order fixes the indices render() uses: 0 for the phone step, 1 for the SMS step.
    steps_->addWidget(buildPhoneStep());
    steps_->addWidget(buildSmsStep());
    auto *inner = new QHBoxLayout;
    inner->setContentsMargins(48, 0, 48, 0);
    inner->addWidget(steps_);
    layout->addLayout(inner);
    return card;
}

QWidget *LoginPage::buildPhoneStep() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *heading = new DragLabel(QStringLiteral("登录后更精彩"), page);
    heading->setObjectName(QStringLiteral("loginHeading"));
    layout->addWidget(heading);
    auto *subtitle = new QLabel(QStringLiteral("手机号验证后自动登录"), page);
    subtitle->setObjectName(QStringLiteral("loginSubtitle"));
    layout->addWidget(subtitle);
    layout->addSpacing(18);

    layout->addWidget(fieldLabel(QStringLiteral("手机号"), page));
    phoneField_ = field(QStringLiteral("请输入手机号"), QStringLiteral("phoneField"), page);
    // A hint for input methods such as on-screen keyboards; it does not stop other characters
    // typed on a keyboard or pasted.
    phoneField_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    bind(phoneField_, vm_->phoneController(), this);
    layout->addWidget(phoneField_);
    layout->addSpacing(8);

    layout->addWidget(fieldLabel(QStringLiteral("图形验证码"), page));
    auto *captchaRow = new QHBoxLayout;
    captchaRow->setSpacing(12);
    captchaField_ = field(QStringLiteral("输入图形验证码"), QStringLiteral("captchaField"), page);
    bind(captchaField_, vm_->captchaController(), this);
    captchaRow->addWidget(captchaField_, 1);
    captchaBox_ = new CaptchaBox(page);
    captchaRow->addWidget(captchaBox_);
    auto *refresh = new QToolButton(page);
    refresh->setObjectName(QStringLiteral("refreshCaptcha"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("刷新验证码"));
    refresh->setCursor(Qt::PointingHandCursor);
    captchaRow->addWidget(refresh);
    layout->addLayout(captchaRow);
    layout->addSpacing(4);

    auto *agreementRow = new QHBoxLayout;
    agreementRow->setSpacing(4);
    agreement_ = new QCheckBox(page);
    agreement_->setObjectName(QStringLiteral("agreementCheck"));
    agreementRow->addWidget(agreement_);
    auto *agreementText = new QLabel(page);
    agreementText->setObjectName(QStringLiteral("loginAgreement"));
    agreementText->setTextFormat(Qt::RichText);
    // The link targets "user" and "privacy" are keys for the linkActivated handler below, not
    // addresses; the label itself opens nothing.
    agreementText->setText(QStringLiteral(
        "我已阅读并同意 <a href=\"user\" style=\"color:#249393;text-decoration:none\">"
        "《用户协议》</a>、<a href=\"privacy\" "
        "style=\"color:#249393;text-decoration:none\">《隐私政策》</a>"));
    agreementText->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    agreementRow->addWidget(agreementText);
    agreementRow->addStretch();
    layout->addLayout(agreementRow);
    layout->addSpacing(12);

    nextButton_ = primaryButton(QStringLiteral("next"), page);
    layout->addWidget(nextButton_);

    // Enter moves on from the phone field to the captcha, and submits from there by the same path
    // as the button.
    connect(phoneField_, &QLineEdit::returnPressed, captchaField_,
            [this] { captchaField_->setFocus(); });
    connect(captchaField_, &QLineEdit::returnPressed, this, &LoginPage::submitPhoneStep);
    connect(refresh, &QToolButton::clicked, this, [this] { vm_->refreshImageCaptcha(); });
    // render() sets this box as well, but toggled fires just when the value really changes, so the
    // round trip through the view model comes to rest.
    connect(agreement_, &QCheckBox::toggled, this,
            [this](bool checked) { vm_->toggleAgreement(checked); });
    connect(agreementText, &QLabel::linkActivated, this, [this](const QString &link) {
        // Any link other than "user" opens the privacy policy, so a third link would need its own
        // case here.
        openAgreement(link == QStringLiteral("user")
                          ? QStringLiteral("/h5/agreement/userProtocol.html")
                          : QStringLiteral("/h5/agreement/privacyProtocol.html"));
    });
    connect(nextButton_, &QPushButton::clicked, this, &LoginPage::submitPhoneStep);
    // Typing has to refresh the page too, since the next button's state depends on
    // canSubmitPhoneStep().
    for (TextController *controller : {vm_->phoneController(), vm_->captchaController()})
        connect(controller, &TextController::changed, this, &LoginPage::render);
    return page;
}

QWidget *LoginPage::buildSmsStep() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *headingRow = new QHBoxLayout;
    auto *back = new QToolButton(page);
    back->setObjectName(QStringLiteral("loginBack"));
    back->setText(QStringLiteral("←"));
    back->setCursor(Qt::PointingHandCursor);
    headingRow->addWidget(back);
    auto *heading = new DragLabel(QStringLiteral("输入验证码"), page);
    heading->setObjectName(QStringLiteral("loginHeading"));
    headingRow->addWidget(heading, 1);
    layout->addLayout(headingRow);
    sentTo_ = new QLabel(page);
    sentTo_->setObjectName(QStringLiteral("loginSentTo"));
    sentTo_->setTextFormat(Qt::PlainText);
    layout->addWidget(sentTo_);
    layout->addSpacing(18);

    layout->addWidget(fieldLabel(QStringLiteral("短信验证码"), page));
    smsField_ = field(QStringLiteral("请输入4位短信验证码"), QStringLiteral("smsField"), page);
    // As with the phone field, this guides input methods and does not validate.
    smsField_->setInputMethodHints(Qt::ImhDigitsOnly);
    bind(smsField_, vm_->smsController(), this);
    layout->addWidget(smsField_);

    auto *resendRow = new QHBoxLayout;
    countdownText_ = new QLabel(page);
    countdownText_->setObjectName(QStringLiteral("loginCountdown"));
    resendRow->addWidget(countdownText_);
    resendRow->addStretch();
    resendButton_ = new QPushButton(page);
    resendButton_->setObjectName(QStringLiteral("loginResend"));
    resendButton_->setCursor(Qt::PointingHandCursor);
    resendRow->addWidget(resendButton_);
    layout->addLayout(resendRow);
    layout->addSpacing(12);

    loginButton_ = primaryButton(QStringLiteral("login"), page);
    layout->addWidget(loginButton_);
    // The stack is as tall as its taller page; the stretch takes up the spare height so that this
    // step's rows stay together at the top.
    layout->addStretch();

    connect(back, &QToolButton::clicked, this, [this] { vm_->backToPhoneStep(); });
    connect(smsField_, &QLineEdit::returnPressed, this, &LoginPage::submitSmsStep);
    connect(resendButton_, &QPushButton::clicked, this, [this] { vm_->resendSmsCode(); });
    connect(loginButton_, &QPushButton::clicked, this, &LoginPage::submitSmsStep);
    // Lets the login button follow canSubmitSmsStep() as the code is typed.
    connect(vm_->smsController(), &TextController::changed, this, &LoginPage::render);
    return page;
}

// Rewrites the widgets from the view model and can run at any time and as often as needed; it
// keeps no state but shownStep_. Both build methods must have run before it, because it touches
// widgets of both steps whichever one is showing.
void LoginPage::render() {
    // Any step other than phoneAndCaptcha shows the SMS page.
    const int step = vm_->step() == LoginStep::phoneAndCaptcha ? 0 : 1;
    steps_->setCurrentIndex(step);
    // Without a picture in the view model the box keeps the one it last had; the loading state is
    // set separately.
    if (vm_->captchaImage())
        captchaBox_->setPicture(*vm_->captchaImage());
    captchaBox_->setLoading(vm_->captchaLoading());
    agreement_->setChecked(vm_->agreed());
    nextButton_->setText(vm_->sendingSms() ? QStringLiteral("发送中...")
                                           : QStringLiteral("下一步"));
    // Disabled while a message is being sent, so that a second click cannot ask for another.
    nextButton_->setEnabled(vm_->canSubmitPhoneStep() && !vm_->sendingSms());

    sentTo_->setText(QStringLiteral("验证码已发送至 ") + vm_->phoneController()->trimmed());
    // Above zero the label counts down, for example "59 秒后可重新获取"; at zero it becomes the question
    // beside the resend button, which the line below enables at that same moment.
    countdownText_->setText(vm_->countdown() > 0 ? QString::number(vm_->countdown()) +
                                                       QStringLiteral(" 秒后可重新获取")
                                                 : QStringLiteral("未收到验证码？"));
    resendButton_->setText(vm_->sendingSms() ? QStringLiteral("发送中...")
                                             : QStringLiteral("重新获取"));
    resendButton_->setEnabled(vm_->countdown() == 0 && !vm_->sendingSms());
    loginButton_->setText(vm_->loggingIn() ? QStringLiteral("登录中...") : QStringLiteral("登录"));
    loginButton_->setEnabled(vm_->canSubmitSmsStep() && !vm_->loggingIn());
    // Focus moves just when the step changes. Since render() also runs on keystrokes, focusing on
    // every call would keep pulling the cursor back to the first field.
    if (step != shownStep_) {
        shownStep_ = step;
        focusCurrentStep();
    }
}

void LoginPage::focusCurrentStep() {
    // The constructor's render() gets here before the page is on screen; showEvent() sets the
    // focus in that case.
    if (!isVisible())
        return;
    (shownStep_ == 0 ? phoneField_ : smsField_)->setFocus();
}

void LoginPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Also puts the focus back in the current step's field when the page is hidden and shown
    // again.
    focusCurrentStep();
}

void LoginPage::submitPhoneStep() {
    // Enter in the captcha field arrives here even while the button is disabled, so the button's
    // conditions are checked again.
    if (!vm_->canSubmitPhoneStep() || vm_->sendingSms())
        return;
    vm_->goNextStep();
}

void LoginPage::submitSmsStep() {
    // The same check for Enter in the code field, which also keeps a second sign-in from starting
    // while one is running.
    if (!vm_->canSubmitSmsStep() || vm_->loggingIn())
        return;
    // Bound to the page as context, since the continuation uses its options and the router.
    vm_->captchaLogin().then(this, [this](const Result<bool> &signedIn) {
        // Two outcomes end here without a message from this page: a failed call, and one that
        // succeeded but yielded false.
        if (!signedIn.ok() || !signedIn.value())
            return;
        // In dialog mode the opener decides what follows: there is no navigation and no
        // startUserAssign() from here. LoginDialog's onSuccess closes the overlay and then runs
        // the opener's action.
        if (options_.dialogMode) {
            if (options_.onSuccess)
                options_.onSuccess();
            return;
        }
        appRouter().go(QStringLiteral("/home"));
        AppStateObjects::startUserAssign(this);
    });
}

void LoginPage::openAgreement(const QString &path) {
    const QUrl url(QStringLiteral("https://") + BuildSettings::instance().agreementHost + path,
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        showSnackBar(QStringLiteral("链接无效"));
        return;
    }
    // The platform call may give other events a chance to run, so the page could be gone when it
    // returns; the guarded pointer then suppresses the message.
    QPointer<LoginPage> self(this);
    if (!QDesktopServices::openUrl(url) && self)
        showSnackBar(QStringLiteral("无法打开浏览器"));
}

void LoginPage::showSnackBar(const QString &text) {
    // A new message replaces the one showing instead of stacking on it. The timer below also
    // deletes bars, so snackBar_ has to read as null once its bar is gone.
    delete snackBar_;
    auto *bar = new QLabel(text, this);
    bar->setObjectName(QStringLiteral("loginSnackBar"));
    bar->setTextFormat(Qt::PlainText);
    bar->setAlignment(Qt::AlignCenter);
    bar->setStyleSheet(QStringLiteral("background: #323232; color: white; padding: 12px 16px;"
                                      " border-radius: 4px; font-size: 14px;"));
    // The bar is in no layout, so it must be given its size before its position can be worked out:
    // on a page 1000 wide, a bar of 200 starts at x = 400, with its lower edge 24 above the page's
    // bottom. The position is not recomputed if the page is resized while the bar is up.
    bar->adjustSize();
    bar->move((width() - bar->width()) / 2, height() - bar->height() - 24);
    bar->show();
    // Puts the bar above the card, which would otherwise cover it where the two overlap.
    bar->raise();
    snackBar_ = bar;
    Clock::singleShot(snackBarMs, bar, [bar] { bar->deleteLater(); });
}

void LoginPage::mousePressEvent(QMouseEvent *event) {
    // Outside the card the full-window page moves the window.
    if (!options_.dialogMode && event->button() == Qt::LeftButton)
        WindowDragArea::startMove(this);
    // The base implementation ignores the press, so it travels on to the parent widget; in dialog
    // mode that is the surrounding overlay's side.
    QWidget::mousePressEvent(event);
}
