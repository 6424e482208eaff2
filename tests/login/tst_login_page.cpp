// The sign-in screen's widgets as the user meets them, against the stand-in service.
#include "core/config/build_settings.h"
#include "core/router/app_router.h"
#include "features/login_page/login_page.h"
#include "features/login_page/login_page_pieces.h"
#include "features/login_page/login_page_vm.h"
#include "login_fixture.h"
#include "standin_seed.h"
#include "test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Each test creates its fixture before the page, for two reasons: the page asks for a captcha as
// soon as it is opened, and locals are destroyed in reverse, so the page is gone before the
// service stops.
class TestLoginPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsFollowTheModel();
    void dialogModeCallsItsOpener();
    void agreementLinkThatDoesNotParse();
    void captchaFailureStopsTheSpinnerAndRefreshLoadsAgain();
};

namespace {
// Finds a button by its exact text and gives null when there is none, so callers check the pointer
// before using it.
QPushButton *button(QWidget *page, const QString &text) {
    for (QPushButton *candidate : page->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}
} // namespace

void TestLoginPage::buttonsFollowTheModel() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    LoginPage page({});
    page.resize(1200, 800);
    page.show();
    auto *phone = page.findChild<QLineEdit *>(QStringLiteral("phoneField"));
    auto *captcha = page.findChild<QLineEdit *>(QStringLiteral("captchaField"));
    QVERIFY(phone && captcha);
    QCOMPARE(phone->placeholderText(), QStringLiteral("请输入手机号"));
    QPushButton *next = button(&page, QStringLiteral("下一步"));
    // The button needs the phone number, the captcha's key from the service and the typed captcha.
    // The next steps supply them one after another and look at the button in between.
    QVERIFY(next && !next->isEnabled());
    QTest::keyClicks(phone, StandinDemo::phone());
    QVERIFY(!next->isEnabled());
    // The key comes with the service's reply. Typing the captcha before it is there would leave
    // the button disabled at the check that follows.
    QTRY_VERIFY(page.viewModel()->captchaKey().has_value());
    QTest::keyClicks(captcha, StandinDemo::captcha());
    QVERIFY(next->isEnabled());
    // Return in the field has to do the same as a click on the button.
    QTest::keyClick(captcha, Qt::Key_Return);
    QTRY_COMPARE(page.viewModel()->step(), LoginStep::smsCode);
    auto *sentTo = page.findChild<QLabel *>(QStringLiteral("loginSentTo"));
    QCOMPARE(sentTo->text(), QStringLiteral("验证码已发送至 ") + StandinDemo::phone());
    auto *countdown = page.findChild<QLabel *>(QStringLiteral("loginCountdown"));
    // Read right after the step changes, while the countdown is still at its full 60 seconds;
    // until it ends the code cannot be requested again.
    QCOMPARE(countdown->text(), QStringLiteral("60 秒后可重新获取"));
    QPushButton *resend = button(&page, QStringLiteral("重新获取"));
    QVERIFY(resend && !resend->isEnabled());
    QPushButton *login = button(&page, QStringLiteral("登录"));
    QVERIFY(login && !login->isEnabled());
    auto *sms = page.findChild<QLineEdit *>(QStringLiteral("smsField"));
    QCOMPARE(sms->placeholderText(), QStringLiteral("请输入4位短信验证码"));
    QTest::keyClicks(sms, StandinDemo::smsCode());
    QVERIFY(login->isEnabled());
    QTest::keyClick(sms, Qt::Key_Return);
    // A stored token is the sign that the whole sign-in went through.
    QTRY_VERIFY(!fixture.storedToken().isEmpty());
}

void TestLoginPage::dialogModeCallsItsOpener() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    // Declared before the page because the callback holds a reference to it, so it has to outlive
    // the page.
    int calls = 0;
    LoginPage::Options options;
    options.dialogMode = true;
    options.onSuccess = [&calls] { ++calls; };
    LoginPage page(options);
    page.show();
    QTRY_VERIFY(page.viewModel()->captchaKey().has_value());
    // The first step is filled in through the model, as the test above covers its fields; only the
    // SMS code is typed.
    page.viewModel()->phoneController()->setText(StandinDemo::phone());
    page.viewModel()->captchaController()->setText(StandinDemo::captcha());
    waitFor(page.viewModel()->goNextStep());
    auto *sms = page.findChild<QLineEdit *>(QStringLiteral("smsField"));
    // The SMS field exists from the start but is hidden until the second step, so its being
    // visible shows that goNextStep() worked.
    QTRY_VERIFY(sms->isVisible());
    QTest::keyClicks(sms, StandinDemo::smsCode());
    QTest::keyClick(sms, Qt::Key_Return);
    QTRY_COMPARE(calls, 1);
    QVERIFY(!fixture.storedToken().isEmpty());
    QCOMPARE(appRouter().currentPath(), QString()); // the dialog does not navigate
}

void TestLoginPage::agreementLinkThatDoesNotParse() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    // A host name cannot contain a space, so the link built from this setting is not a valid URL.
    // The reload makes the program take up the changed variable.
    qputenv("NORVA_AGREEMENT_HOST", "bad host");
    BuildSettings::reload();
    LoginPage page({});
    page.resize(1200, 800);
    page.show();
    auto *agreement = page.findChild<QLabel *>(QStringLiteral("loginAgreement"));
    QVERIFY(agreement);
    QVERIFY(agreement->text().contains(QStringLiteral("《用户协议》")));
    // The signal is sent by hand, which saves finding the link's place in the drawn text; the
    // message must then be there at once, with no wait.
    Q_EMIT agreement->linkActivated(QStringLiteral("user"));
    auto *bar = page.findChild<QLabel *>(QStringLiteral("loginSnackBar"));
    QVERIFY(bar);
    QCOMPARE(bar->text(), QStringLiteral("链接无效"));
    // The variable belongs to the process and the fixture does not reset it, so it would reach the
    // tests that follow.
    qunsetenv("NORVA_AGREEMENT_HOST");
    BuildSettings::reload();
}

void TestLoginPage::captchaFailureStopsTheSpinnerAndRefreshLoadsAgain() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    // Only the first captcha request gets this answer; the one sent by the refresh button reaches
    // the working service.
    fixture.api().injectFault(QStringLiteral("/api/ajax/getCaptcha"), {500, "down", "text/plain"});
    LoginPage page({});
    page.resize(1200, 800);
    page.show();
    auto *box = page.findChild<CaptchaBox *>(QStringLiteral("captchaBox"));
    QVERIFY(box);
    QVERIFY(box->isSpinning()); // loading
    QTRY_VERIFY(!fixture.toasts().isEmpty());
    QCOMPARE(fixture.toasts().first(), QStringLiteral("500:服务器内部错误"));
    QTRY_VERIFY(!box->isSpinning()); // failed: the spinner stands still
    // A stopped spinner alone could also mean success, so the missing picture is checked as well.
    QVERIFY(!box->hasPicture());

    auto *refresh = page.findChild<QToolButton *>(QStringLiteral("refreshCaptcha"));
    QVERIFY(refresh);
    refresh->click();
    // The spinner has to start within the click itself, before any reply.
    QVERIFY(box->isSpinning()); // loading again
    QTRY_VERIFY(box->hasPicture());
    QVERIFY(!box->isSpinning());
    // The picture is of use only with its key, which the sign-in needs for the next step.
    QVERIFY(page.viewModel()->captchaKey().has_value());
}

QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
