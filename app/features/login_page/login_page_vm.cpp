/*
 * Runs the sign-in as a chain of asynchronous requests: a captcha picture with its key, an SMS
 * request that sends both key and typed code, and a login whose token is stored. A request marks
 * itself as running, emits changed(), and clears the mark when its reply has been dealt with.
 * Failures are logged and still complete the caller's future normally, so the outcome is read from
 * the state or the yielded bool, not from an error.
 */
#include "features/login_page/login_page_vm.h"

#include "core/api/api.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"

#include "core/api/http_types.h"
#include "core/utils/toast_layer.h"

#include <QJsonObject>

namespace {
// The HTTP layer toasts the service's refusals itself but leaves failures to reach the service
// at all (no network, time-outs, an untrusted certificate) to its callers: those are told here.
void tellTransportFailure(const QString &error) {
    if (HttpText::isUnreachable(error))
        ToastLayer::instance().showText(error);
}
} // namespace

LoginPageVm::LoginPageVm(QObject *parent)
    : QObject(parent)
    , phone_(new TextController(this))
    , captcha_(new TextController(this))
    , sms_(new TextController(this)) {
    // The returned future is dropped here; the result reaches the screen through changed().
    _getCaptcha();
}

LoginPageVm::~LoginPageVm() {
    dispose();
}

bool LoginPageVm::countdownRunning() const {
    return countdownTimer_ && countdownTimer_->isActive();
}

bool LoginPageVm::canSubmitPhoneStep() const {
    return phone_->trimmed().size() == phoneLength && !captcha_->trimmed().isEmpty() && agreed_;
}

bool LoginPageVm::canSubmitSmsStep() const {
    return sms_->trimmed().size() == smsCodeLength;
}

Future<Unit> LoginPageVm::refreshImageCaptcha() {
    return _getCaptcha();
}

Future<Unit> LoginPageVm::_getCaptcha() {
    Future<Unit> done;
    // A counter, not a flag, because loads can overlap, such as a refresh during the reload after
    // a failed SMS request. With two running, the first reply takes it from 2 to 1 and
    // captchaLoading() stays true.
    ++captchaRequests_;
    Q_EMIT changed();
    Api::apiCaptcha().then(this, [this, done](const Result<HttpResponse> &reply) {
        --captchaRequests_;
        if (!reply.ok()) {
            // The HTTP layer has told the user; the old picture and key stay.
            LogUtils::e(QStringLiteral("获取图形验证码失败 ") + reply.error());
            tellTransportFailure(reply.error());
        } else {
            // HTTP header names are case-insensitive, hence the lowering before the comparison.
            // The key found here goes back to the service with the typed code in _getSmsCode().
            for (const auto &[name, value] : reply.value().headers)
                if (name.toLower() == "key")
                    captchaKey_ = QString::fromUtf8(value);
            if (!reply.value().body.isEmpty())
                captchaImage_ = reply.value().body;
        }
        Q_EMIT changed();
        done.complete(Unit{});
    });
    return done;
}

Future<bool> LoginPageVm::_getSmsCode() {
    const PcDeviceIdentity device = SystemAbility::getPcDeviceIdentity();
    const QVariantMap parameters{
        {QStringLiteral("phone"), phone_->trimmed()},
        {QStringLiteral("key"), captchaKey_ ? QVariant(*captchaKey_) : QVariant()},
        {QStringLiteral("code"), captcha_->trimmed()},
        {QStringLiteral("dial_code"), dialCode()},
        {QStringLiteral("deviceId"), device.deviceId},
        {QStringLiteral("deviceName"), device.deviceName},
    };
    Future<bool> sent;
    Api::apiSms(parameters).then(this, [this, sent](const Result<HttpResponse> &reply) {
        if (reply.ok())
            return sent.complete(true);
        // The HTTP layer shows the service's message; a used captcha is worthless, so a new
        // one is loaded before the user tries again.
        LogUtils::e(QStringLiteral("发送短信验证码失败 ") + reply.error());
        tellTransportFailure(reply.error());
        // The result waits until the new captcha has loaded or failed, so sendingSms_ stays set
        // meanwhile and the guards in goNextStep() and resendSmsCode() hold back another attempt.
        _getCaptcha().then(this, [sent](const Result<Unit> &) { sent.complete(false); });
    });
    return sent;
}

Future<Unit> LoginPageVm::goNextStep() {
    // A refused call returns a completed future and emits nothing, so completion alone does not
    // mean that a code was sent; step() tells.
    if (!canSubmitPhoneStep() || sendingSms_)
        return Future<Unit>::ready(Unit{});
    sendingSms_ = true;
    Q_EMIT changed();
    Future<Unit> done;
    _getSmsCode().then(this, [this, done](const Result<bool> &sent) {
        sendingSms_ = false;
        if (sent.ok() && sent.value()) {
            step_ = LoginStep::smsCode;
            _startCountdown();
        }
        Q_EMIT changed();
        done.complete(Unit{});
    });
    return done;
}

Future<Unit> LoginPageVm::resendSmsCode() {
    if (countdown_ != 0 || sendingSms_)
        return Future<Unit>::ready(Unit{});
    sendingSms_ = true;
    Q_EMIT changed();
    Future<Unit> done;
    _getSmsCode().then(this, [this, done](const Result<bool> &sent) {
        sendingSms_ = false;
        if (sent.ok() && sent.value())
            _startCountdown();
        Q_EMIT changed();
        done.complete(Unit{});
    });
    return done;
}

void LoginPageVm::_startCountdown() {
    // A countdown can still be running here: backToPhoneStep() keeps it, and goNextStep() does not
    // wait for it. Without stopping the old timer, two would call tick() and the seconds would run
    // off twice as fast.
    if (countdownTimer_) {
        countdownTimer_->stop();
        countdownTimer_->deleteLater();
    }
    countdown_ = countdownSeconds;
    countdownTimer_ = new ClockTimer(this);
    countdownTimer_->setInterval(1000);
    connect(countdownTimer_, &ClockTimer::timeout, this, &LoginPageVm::tick);
    countdownTimer_->start();
}

void LoginPageVm::tick() {
    // From 60, the first 59 ticks count down to 1 and the 60th sets 0 and stops the timer, which
    // opens resendSmsCode() again. The value never goes below 0.
    if (countdown_ > 1) {
        --countdown_;
    } else {
        countdown_ = 0;
        if (countdownTimer_)
            countdownTimer_->stop();
    }
    Q_EMIT changed();
}

Future<bool> LoginPageVm::captchaLogin() {
    if (!canSubmitSmsStep() || loggingIn_)
        return Future<bool>::ready(false);
    loggingIn_ = true;
    Q_EMIT changed();
    const PcDeviceIdentity device = SystemAbility::getPcDeviceIdentity();
    const QJsonObject parameters{
        {QStringLiteral("phone"), phone_->trimmed()},
        {QStringLiteral("phoneCode"), sms_->trimmed()},
        {QStringLiteral("deviceId"), device.deviceId},
        {QStringLiteral("deviceName"), device.deviceName},
    };
    Future<bool> signedIn;
    // Shared by the failure and success paths, so that each one clears loggingIn_ before the
    // caller hears the result. A path that skipped it would block further logins.
    const auto finish = [this, signedIn](bool ok) {
        loggingIn_ = false;
        Q_EMIT changed();
        signedIn.complete(ok);
    };
    Api::apiLogin(parameters).then(this, [this, finish](const Result<ModelUserInfo> &reply) {
        if (!reply.ok()) {
            LogUtils::e(QStringLiteral("登录失败 ") + reply.error());
            tellTransportFailure(reply.error());
            return finish(false);
        }
        // A successful reply without a token counts as a failed login, since there is nothing to
        // store.
        if (reply.value().token.isEmpty()) {
            LogUtils::e(QStringLiteral("登录失败 服务未返回 token"));
            return finish(false);
        }
        // The login is reported only after the attempt to save has ended.
        SystemAbility::saveLocalStorage(QStringLiteral("token"), reply.value().token)
            .then(this, [finish](const Result<Unit> &saved) {
                // The token is in memory already; only its survival of a restart is at risk.
                if (!saved.ok())
                    LogUtils::e(QStringLiteral("保存登录状态失败 ") + saved.error());
                finish(true);
            });
    });
    return signedIn;
}

void LoginPageVm::toggleAgreement(std::optional<bool> value) {
    // An empty value counts as not agreed, which makes canSubmitPhoneStep() false.
    agreed_ = value.value_or(false);
    Q_EMIT changed();
}

void LoginPageVm::backToPhoneStep() {
    if (step_ == LoginStep::phoneAndCaptcha)
        return;
    step_ = LoginStep::phoneAndCaptcha;
    Q_EMIT changed();
}

void LoginPageVm::dispose() {
    // The destructor calls this as well, so it may run twice; the pointer is null when no code was
    // ever sent.
    if (countdownTimer_)
        countdownTimer_->stop();
}
