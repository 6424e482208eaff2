// The sign-in view model against the stand-in service: the two steps, the service's refusals,
// the network going down at each step and the SMS countdown.
#include "core/utils/manual_clock.h"
#include "features/login_page/login_page_vm.h"
#include "login_fixture.h"
#include "standin_seed.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A view model whose first captcha has arrived.
std::unique_ptr<LoginPageVm> readyVm() {
    // Constructing the view model is enough to start the captcha load, so the LoginFixture has to
    // exist before this is called.
    auto vm = std::make_unique<LoginPageVm>();
    waitUntil([&] { return vm->captchaKey().has_value(); });
    return vm;
}

// Leaves the agreement alone: it starts ticked, so these two fields are enough to make the step
// submittable. A test that wants a refusal passes another captcha.
void fillPhoneStep(LoginPageVm &vm, const QString &captcha = StandinDemo::captcha()) {
    vm.phoneController()->setText(StandinDemo::phone());
    vm.captchaController()->setText(captcha);
}
} // namespace

// Each test creates its LoginFixture before its view model. Locals are destroyed in reverse order,
// so the view model goes while the fixture is still there.
class TestLoginVm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phoneStepRule_data();
    void phoneStepRule();
    void smsStepRule_data();
    void smsStepRule();
    void firstCaptchaArrives();
    void signInWithTheDemoAccount();
    void wrongCaptchaLoadsANewOne();
    void refusedSmsCode_data();
    void refusedSmsCode();
    void sendPressedTwiceSendsOnce();
    void networkDown_data();
    void networkDown();
    void countdownAndResend();
    void backAndForwardSendsANewCode();
};

// The rows change one condition at a time: eleven characters of phone number after trimming, a
// captcha that is not blank, and the ticked agreement. "  13800138000 " passes because the blanks
// around it do not count, while a captcha of three blanks counts as empty.
void TestLoginVm::phoneStepRule_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("captcha");
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("eleven-digits") << "13800138000"
                                   << "2468" << true << true;
    QTest::newRow("ten-digits") << "1380013800"
                                << "2468" << true << false;
    QTest::newRow("twelve-digits") << "138001380001"
                                   << "2468" << true << false;
    QTest::newRow("spaces-around-eleven") << "  13800138000 "
                                          << "2468" << true << true;
    QTest::newRow("empty-phone") << ""
                                 << "2468" << true << false;
    QTest::newRow("empty-captcha") << "13800138000"
                                   << "   " << true << false;
    QTest::newRow("agreement-unticked") << "13800138000"
                                        << "2468" << false << false;
}

void TestLoginVm::phoneStepRule() {
    QFETCH(QString, phone);
    QFETCH(QString, captcha);
    QFETCH(bool, agreed);
    QFETCH(bool, enabled);
    LoginFixture fixture;
    QVERIFY(fixture.started());
    auto vm = readyVm();
    vm->phoneController()->setText(phone);
    vm->captchaController()->setText(captcha);
    vm->toggleAgreement(agreed);
    QCOMPARE(vm->canSubmitPhoneStep(), enabled);
    // goNextStep() is called although the step is not submittable, since the rule must hold in the
    // view model and not only in a disabled button. The call still finishes, but sends nothing and
    // stays on the first step.
    if (!enabled) {
        waitFor(vm->goNextStep());
        QCOMPARE(fixture.requestCount(QStringLiteral("/api/ajax/sendSms")), 0);
        QCOMPARE(vm->step(), LoginStep::phoneAndCaptcha);
    }
}

// Four characters are needed after trimming, so " 1357  " passes with its seven.
void TestLoginVm::smsStepRule_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("four") << "1357" << true;
    QTest::newRow("four-with-spaces") << " 1357  " << true;
    QTest::newRow("three") << "135" << false;
    QTest::newRow("five") << "13579" << false;
}

void TestLoginVm::smsStepRule() {
    QFETCH(QString, code);
    QFETCH(bool, enabled);
    LoginFixture fixture;
    QVERIFY(fixture.started());
    // No captcha is awaited here, as the rule for the second step looks only at the code field.
    LoginPageVm vm;
    vm.smsController()->setText(code);
    QCOMPARE(vm.canSubmitSmsStep(), enabled);
    if (!enabled) {
        // A login that may not be submitted finishes with false instead of staying pending, and no
        // request goes out.
        QCOMPARE(waitFor(vm.captchaLogin()).value(), false);
        QCOMPARE(fixture.requestCount(QStringLiteral("/api/passport/pcLogin")), 0);
    }
}

void TestLoginVm::firstCaptchaArrives() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    LoginPageVm vm;
    // The load runs asynchronously, so right after construction there is no picture yet.
    QVERIFY(!vm.captchaImage());
    QVERIFY(waitUntil([&] { return vm.captchaImage().has_value(); }));
    QVERIFY(vm.captchaKey() && !vm.captchaKey()->isEmpty());
    QImage picture;
    // Decoding the bytes proves that a real picture arrived, not just some reply.
    QVERIFY(picture.loadFromData(*vm.captchaImage()));
    // Copied, because the refresh replaces the key in the view model.
    const QString first = *vm.captchaKey();
    waitFor(vm.refreshImageCaptcha());
    QVERIFY(*vm.captchaKey() != first);
}

void TestLoginVm::signInWithTheDemoAccount() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    auto vm = readyVm();
    fillPhoneStep(*vm);
    waitFor(vm->goNextStep());
    QCOMPARE(vm->step(), LoginStep::smsCode);
    QCOMPARE(vm->countdown(), LoginPageVm::countdownSeconds);
    QCOMPARE(
        fixture.lastQueryValue(QStringLiteral("/api/ajax/sendSms"), QStringLiteral("dial_code")),
        QStringLiteral("86"));
    // The key sent must belong to the captcha the user answered. A successful send does not load a
    // new one, so the view model still holds that key.
    QCOMPARE(fixture.lastQueryValue(QStringLiteral("/api/ajax/sendSms"), QStringLiteral("key")),
             *vm->captchaKey());
    vm->smsController()->setText(StandinDemo::smsCode());
    QSignalSpy changed(vm.get(), &LoginPageVm::changed);
    // The future is kept without waiting, so that loggingIn() can be checked while the request is
    // under way. waitFor() then lets the reply come in.
    const Future<bool> signedIn = vm->captchaLogin();
    QVERIFY(vm->loggingIn());
    QCOMPARE(waitFor(signedIn).value(), true);
    QVERIFY(!vm->loggingIn());
    QVERIFY(!fixture.storedToken().isEmpty());
    QVERIFY(fixture.toasts().isEmpty());
}

void TestLoginVm::wrongCaptchaLoadsANewOne() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    auto vm = readyVm();
    const QString firstKey = *vm->captchaKey();
    fillPhoneStep(*vm, QStringLiteral("0000"));
    // The returned future also covers the reload of the captcha, which is why the new key can be
    // checked right after the wait.
    waitFor(vm->goNextStep());
    QCOMPARE(vm->step(), LoginStep::phoneAndCaptcha);
    // The sending state has to end on a refusal too, and the step stays submittable, so the user
    // can try again at once.
    QVERIFY(!vm->sendingSms());
    QVERIFY(vm->canSubmitPhoneStep());
    QCOMPARE(fixture.toasts(), QStringList{QStringLiteral("图形验证码错误")});
    QVERIFY(*vm->captchaKey() != firstKey);
    QCOMPARE(vm->captchaController()->text(), QStringLiteral("0000")); // the field keeps its text
}

// Both rows end in the same refusal by different ways: a wrong code while the right one is still
// stored, and the right code after its record has been deleted.
void TestLoginVm::refusedSmsCode_data() {
    QTest::addColumn<bool>("expired");
    QTest::newRow("wrong-code") << false;
    QTest::newRow("expired-code") << true;
}

void TestLoginVm::refusedSmsCode() {
    QFETCH(bool, expired);
    LoginFixture fixture;
    QVERIFY(fixture.started());
    auto vm = readyVm();
    fillPhoneStep(*vm);
    waitFor(vm->goNextStep());
    QCOMPARE(vm->step(), LoginStep::smsCode);
    if (expired) // the service no longer knows the code it sent
        fixture.api().db().exec(QStringLiteral("DELETE FROM sms_codes"), {});
    vm->smsController()->setText(expired ? StandinDemo::smsCode() : QStringLiteral("0000"));
    QCOMPARE(waitFor(vm->captchaLogin()).value(), false);
    QVERIFY(!vm->loggingIn());
    QVERIFY(vm->canSubmitSmsStep());
    // A refused login must leave no token behind, or the program could take the user for signed
    // in.
    QVERIFY(fixture.storedToken().isEmpty());
    QCOMPARE(fixture.toasts(), QStringList{QStringLiteral("短信验证码错误")});
    QCOMPARE(vm->step(), LoginStep::smsCode);
}

void TestLoginVm::sendPressedTwiceSendsOnce() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    auto vm = readyVm();
    fillPhoneStep(*vm);
    const Future<Unit> first = vm->goNextStep();
    // Set within the call itself, before any reply can be handled. This is what turns the second
    // press away.
    QVERIFY(vm->sendingSms());
    const Future<Unit> second = vm->goNextStep();
    // The second call returns a finished future at once. It neither waits for the first send nor
    // starts another.
    QVERIFY(second.isFinished());
    waitFor(first);
    QCOMPARE(fixture.requestCount(QStringLiteral("/api/ajax/sendSms")), 1);
    QCOMPARE(vm->step(), LoginStep::smsCode);
    QVERIFY(!vm->sendingSms());
}

void TestLoginVm::networkDown_data() {
    QTest::addColumn<QString>("step");
    QTest::newRow("captcha") << "captcha";
    QTest::newRow("send-sms") << "sms";
    QTest::newRow("sign-in") << "login";
}

void TestLoginVm::networkDown() {
    QFETCH(QString, step);
    LoginFixture fixture;
    QVERIFY(fixture.started());
    if (step == QStringLiteral("captcha")) {
        // Stopped before the view model exists, so its very first captcha load is the one that
        // fails.
        fixture.stopService();
        LoginPageVm vm;
        QVERIFY(waitUntil([&] { return !fixture.toasts().isEmpty(); }));
        QCOMPARE(fixture.toasts().first(), QStringLiteral("网络连接失败"));
        QVERIFY(!vm.captchaImage());
        QVERIFY(!vm.captchaKey());
        fillPhoneStep(vm);
        QVERIFY(vm.canSubmitPhoneStep()); // the user can still try; the service decides
        return;
    }
    auto vm = readyVm();
    fillPhoneStep(*vm);
    if (step == QStringLiteral("sms")) {
        // Taken before the service stops, to compare with what is shown after the failed reload.
        const QByteArray picture = *vm->captchaImage();
        fixture.stopService();
        waitFor(vm->goNextStep());
        QCOMPARE(vm->step(), LoginStep::phoneAndCaptcha);
        QVERIFY(!vm->sendingSms());
        QVERIFY(vm->canSubmitPhoneStep());
        QCOMPARE(*vm->captchaImage(), picture); // the reload failed too: the old picture stays
        // Only the presence of the message is checked, because both the send and the reload of the
        // captcha fail here.
        QVERIFY(fixture.toasts().contains(QStringLiteral("网络连接失败")));
        return;
    }
    waitFor(vm->goNextStep());
    QCOMPARE(vm->step(), LoginStep::smsCode);
    // The code was sent while the service was still up, so only the login request meets the dead
    // connection.
    fixture.stopService();
    vm->smsController()->setText(StandinDemo::smsCode());
    QCOMPARE(waitFor(vm->captchaLogin()).value(), false);
    QVERIFY(!vm->loggingIn());
    QVERIFY(vm->canSubmitSmsStep());
    QVERIFY(fixture.storedToken().isEmpty());
    QCOMPARE(fixture.toasts(), QStringList{QStringLiteral("网络连接失败")});
}

void TestLoginVm::countdownAndResend() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    // Set up before the view model, so that its countdown moves with advance() and not with real
    // time.
    ManualClockScope clock;
    auto vm = readyVm();
    fillPhoneStep(*vm);
    waitFor(vm->goNextStep());
    QCOMPARE(vm->countdown(), 60);
    clock.clock().advance(1000);
    QCOMPARE(vm->countdown(), 59);
    waitFor(vm->resendSmsCode()); // impossible while the countdown runs
    QCOMPARE(fixture.requestCount(QStringLiteral("/api/ajax/sendSms")), 1);
    // 59 less 58 seconds leaves 1, the last value at which the countdown still runs. One more
    // second ends it, and the further five must not take it below 0.
    clock.clock().advance(58 * 1000);
    QCOMPARE(vm->countdown(), 1);
    clock.clock().advance(1000);
    QCOMPARE(vm->countdown(), 0);
    QVERIFY(!vm->countdownRunning());
    clock.clock().advance(5000);
    QCOMPARE(vm->countdown(), 0);

    // The resend carries the first step's captcha, which the service has used up: refused, and
    // a new picture waits behind the back arrow.
    const QString usedKey = *vm->captchaKey();
    waitFor(vm->resendSmsCode());
    // The count going from 1 to 2 shows that this resend did go out, unlike the one made during
    // the countdown.
    QCOMPARE(fixture.requestCount(QStringLiteral("/api/ajax/sendSms")), 2);
    QCOMPARE(fixture.lastQueryValue(QStringLiteral("/api/ajax/sendSms"), QStringLiteral("key")),
             usedKey);
    QCOMPARE(fixture.toasts(), QStringList{QStringLiteral("图形验证码错误")});
    QVERIFY(*vm->captchaKey() != usedKey);
    // A refused resend does not start the countdown again, and the user stays on the code step.
    QCOMPARE(vm->countdown(), 0);
    QCOMPARE(vm->step(), LoginStep::smsCode);
    QVERIFY(!vm->sendingSms());
}

void TestLoginVm::backAndForwardSendsANewCode() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    ManualClockScope clock;
    auto vm = readyVm();
    fillPhoneStep(*vm);
    waitFor(vm->goNextStep());
    clock.clock().advance(10 * 1000);
    QCOMPARE(vm->countdown(), 50);
    // Going back keeps the phone number and leaves the countdown running: 50 here, 49 a second
    // later.
    vm->backToPhoneStep();
    QCOMPARE(vm->step(), LoginStep::phoneAndCaptcha);
    QCOMPARE(vm->phoneController()->text(), StandinDemo::phone());
    clock.clock().advance(1000);
    QCOMPARE(vm->countdown(), 49); // still running behind the back arrow
    waitUntil([&] { return true; });
    waitFor(vm->refreshImageCaptcha()); // the old captcha was used by the first send
    // The captcha field still holds the demo text, which goes out with the new key. A running
    // countdown does not stop this way of sending, though it does stop resendSmsCode().
    waitFor(vm->goNextStep());
    QCOMPARE(fixture.requestCount(QStringLiteral("/api/ajax/sendSms")), 2);
    QCOMPARE(vm->step(), LoginStep::smsCode);
    // The new send starts again from 60 instead of going on from 49.
    QCOMPARE(vm->countdown(), 60);
}

QTEST_MAIN(TestLoginVm)
#include "tst_login_vm.moc"
