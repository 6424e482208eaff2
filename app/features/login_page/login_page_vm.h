#pragma once

#include "core/async/future.h"
#include "core/utils/text_controller.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <optional>

class ClockTimer;

enum class LoginStep { phoneAndCaptcha, smsCode };

// Sign-in by phone number, picture captcha and SMS code. The token the service hands back is
// stored under the preference "token"; the user record itself is fetched by the user provider.
class LoginPageVm : public QObject {
    Q_OBJECT
public:
    static constexpr int countdownSeconds = 60;
    static constexpr int smsCodeLength = 4;
    static constexpr int phoneLength = 11;

    // Starts loading the first captcha picture.
    explicit LoginPageVm(QObject *parent = nullptr);
    ~LoginPageVm() override;

    TextController *phoneController() const { return phone_; }
    TextController *captchaController() const { return captcha_; }
    TextController *smsController() const { return sms_; }

    const std::optional<QByteArray> &captchaImage() const { return captchaImage_; }
    const std::optional<QString> &captchaKey() const { return captchaKey_; }
    // True while a captcha picture is being fetched; the box spins only then.
    bool captchaLoading() const { return captchaRequests_ > 0; }
    QString dialCode() const { return QStringLiteral("86"); }
    bool agreed() const { return agreed_; }
    LoginStep step() const { return step_; }
    bool sendingSms() const { return sendingSms_; }
    bool loggingIn() const { return loggingIn_; }
    int countdown() const { return countdown_; }
    bool countdownRunning() const;

    bool canSubmitPhoneStep() const;
    bool canSubmitSmsStep() const;

    Future<Unit> refreshImageCaptcha();
    // Sends the SMS code and moves to the code step on success.
    Future<Unit> goNextStep();
    Future<Unit> resendSmsCode();
    // True when the service signed the user in and the token is stored.
    Future<bool> captchaLogin();
    void toggleAgreement(std::optional<bool> value);
    // The back arrow of the code step: every field and the countdown are kept.
    void backToPhoneStep();
    // Stops the countdown; the screen is going away.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    Future<Unit> _getCaptcha();
    Future<bool> _getSmsCode();
    void _startCountdown();
    void tick();

    TextController *phone_;
    TextController *captcha_;
    TextController *sms_;
    std::optional<QByteArray> captchaImage_;
    std::optional<QString> captchaKey_;
    int captchaRequests_ = 0;
    bool agreed_ = true;
    LoginStep step_ = LoginStep::phoneAndCaptcha;
    bool sendingSms_ = false;
    bool loggingIn_ = false;
    int countdown_ = 0;
    QPointer<ClockTimer> countdownTimer_;
};
