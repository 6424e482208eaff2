#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class LoginPageVm;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class CaptchaBox;

// The sign-in screen: a card with the phone-and-captcha step and the SMS-code step. As the
// route "/login" it fills the window and goes to "/home" after signing in; as a dialog it calls
// its opener's success action instead.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool dialogMode = false;
        std::function<void()> onSuccess;
    };
    explicit LoginPage(Options options, QWidget *parent = nullptr);
    ~LoginPage() override;

    LoginPageVm *viewModel() const { return vm_; }

    static constexpr int cardWidth = 640;
    static constexpr int snackBarMs = 4000;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCard();
    QWidget *buildPhoneStep();
    QWidget *buildSmsStep();
    void render();
    void submitPhoneStep();
    void submitSmsStep();
    void openAgreement(const QString &path);
    void showSnackBar(const QString &text);
    void focusCurrentStep();

    Options options_;
    LoginPageVm *vm_;
    QStackedWidget *steps_ = nullptr;
    QLineEdit *phoneField_ = nullptr;
    QLineEdit *captchaField_ = nullptr;
    QLineEdit *smsField_ = nullptr;
    CaptchaBox *captchaBox_ = nullptr;
    QCheckBox *agreement_ = nullptr;
    QPushButton *nextButton_ = nullptr;
    QLabel *sentTo_ = nullptr;
    QLabel *countdownText_ = nullptr;
    QPushButton *resendButton_ = nullptr;
    QPushButton *loginButton_ = nullptr;
    QPointer<QLabel> snackBar_;
    int shownStep_ = -1;
};
