// The application root in this process against the stand-in: the redirect of a signed-out deep
// link, the start-up fetches after the first frame and again on resume and restore, the window
// set-up, the text scale, and an end of the program while a board is open.
#include "core/router/app_router.h"
#include "core/utils/system_ability.h"
#include "core/window/app_lifecycle.h"
#include "core/window/window_manager.h"
#include "features/login_page/login_page.h"
#include "features/login_page/login_page_vm.h"
#include "standin_seed.h"

#include "login_fixture.h"
#include "main/app.h"
#include "main/app_bootstrap.h"
#include "main/app_main.h"
#include "main/app_theme.h"
#include "provider/provider_scope.h"
#include "provider/set_provider.h"
#include "provider/user_info_provider.h"
#include "test_support.h"
#include <QLineEdit>

#include <QSignalSpy>
#include <QTest>
#include <QWindowStateChangeEvent>

namespace {
// The three start-up requests, counted apart by path because they repeat differently: a resume
// sends only the first again, a restore the first two.
const QString kIndex = QStringLiteral("/api/index/index");
const QString kUser = QStringLiteral("/api/passport/userinfo");
const QString kSetting = QStringLiteral("/api/ajax/setting");

// The application root inside a plain top-level window, as the host would hold it.
struct RootWindow {
    QWidget window;
    App *app;
    // The App is a child of the window, which deletes it. There is no layout, so it is given the
    // window's size by hand, and the window manager learns of it before the window shows.
    RootWindow() {
        window.resize(1200, 800);
        app = new App(&window);
        app->resize(window.size());
        WindowManager::instance().ensureInitialized(app);
        window.show();
    }
    // Runs before the members are destroyed, so the window manager and the router are reset while
    // the App still exists; the window then takes the App down with it.
    ~RootWindow() {
        WindowManager::instance().resetForTests();
        appRouter().resetForTests();
    }
};

// Plays the end of a minimise without a desktop's help: the event says the old state was minimised
// while the window's present state is normal, which is how Qt reports a restore. sendEvent()
// delivers it before returning.
void restoreFromMinimised(QWidget *window) {
    QWindowStateChangeEvent event(Qt::WindowMinimized);
    window->setWindowState(Qt::WindowNoState);
    QCoreApplication::sendEvent(window, &event);
}
} // namespace

// The tests run in one process and share the router, window manager and lifecycle singletons, of
// which RootWindow resets the first two as it goes.
class TestAppRoot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textScaleIsClamped_data();
    void textScaleIsClamped();
    void signedOutDeepLinkGoesToSignIn_data();
    void signedOutDeepLinkGoesToSignIn();
    void firstFrameFetchesOnce();
    void resumeAndRestoreFetchAgain();
    void restoreAfterDisposeDoesNothing();
    void failedHomeIndexLeavesTheScreenUsable();
    void signingInOnThePageGoesHome();
    void windowIsPreparedBeforeShowing();
    void closingTheProgramOnABoardEndsCleanly();
};

// The scale is held between 1.0 and 1.15: 0.9 is raised to 1.0, 1.1 passes unchanged and 1.5 is
// cut to 1.15.
void TestAppRoot::textScaleIsClamped_data() {
    QTest::addColumn<double>("system");
    QTest::addColumn<double>("used");
    QTest::newRow("smaller-than-normal") << 0.9 << 1.0;
    QTest::newRow("normal") << 1.0 << 1.0;
    QTest::newRow("slightly-larger") << 1.1 << 1.1;
    QTest::newRow("much-larger") << 1.5 << 1.15;
}

void TestAppRoot::textScaleIsClamped() {
    QFETCH(double, system);
    QFETCH(double, used);
    AppTheme::setSystemTextScale(system);
    QCOMPARE(AppTheme::textScale(), used);
    // The scale is global to the process, so it goes back to normal for the tests that follow.
    AppTheme::setSystemTextScale(1.0);
}

void TestAppRoot::signedOutDeepLinkGoesToSignIn_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("expected");
    QTest::newRow("signed-out-phrases") << "/phrases" << false << "/login";
    QTest::newRow("signed-out-official") << "/official-speeches/live" << false << "/login";
    QTest::newRow("signed-out-board") << "/board/12?mode=ai" << false << "/login";
    // The home screen is open to signed-out users, so this row stays where it is while the others
    // without a token end on the sign-in page.
    QTest::newRow("signed-out-home") << "/home" << false << "/home";
    QTest::newRow("signed-in-phrases") << "/phrases" << true << "/phrases";
}

// Being signed in means here only that a token is stored, and it has to be there before the root
// is built. The router's path and the page on show are both checked, so a redirect that changed
// only one of them fails.
void TestAppRoot::signedOutDeepLinkGoesToSignIn() {
    QFETCH(QString, location);
    QFETCH(bool, signedIn);
    QFETCH(QString, expected);
    LoginFixture fixture;
    QVERIFY(fixture.started());
    if (signedIn)
        waitFor(SystemAbility::saveLocalStorage(QStringLiteral("token"), QStringLiteral("t")));
    RootWindow root;
    QCOMPARE(appRouter().currentPath(), QStringLiteral("/home"));
    appRouter().push(location);
    QCOMPARE(appRouter().currentPath(), expected);
    const bool onSignIn = qobject_cast<LoginPage *>(navigatorKey.currentContext()) != nullptr;
    QCOMPARE(onSignIn, expected == QStringLiteral("/login"));
}

void TestAppRoot::firstFrameFetchesOnce() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    RootWindow root;
    // The spy is made after the App and still sees the signal, because the first-frame work begins
    // later, from the event loop.
    QSignalSpy started(root.app->bootstrap(), &AppBootstrap::firstFrameWorkStarted);
    QTRY_COMPARE(fixture.requestCount(kIndex), 1);
    QTRY_COMPARE(fixture.requestCount(kUser), 1);
    QTRY_COMPARE(fixture.requestCount(kSetting), 1);
    QCOMPARE(started.count(), 1);
    QTRY_VERIFY(root.app->scope().get<SetProvider>().setting().has_value());
    appRouter().push(QStringLiteral("/login"));
    appRouter().pop();
    root.app->update();
    // Lets any wrongly repeated request go out first; the counts below are compared at once,
    // without waiting.
    drainEvents();
    // Navigation does not repeat them.
    QCOMPARE(fixture.requestCount(kIndex), 1);
    QCOMPARE(fixture.requestCount(kUser), 1);
    QCOMPARE(fixture.requestCount(kSetting), 1);
}

void TestAppRoot::resumeAndRestoreFetchAgain() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    RootWindow root;
    QTRY_COMPARE(fixture.requestCount(kIndex), 1);
    // Two resumes in a row: two fetches, each completing on its own.
    AppLifecycle::instance().applicationStateChanged(Qt::ApplicationActive);
    AppLifecycle::instance().applicationStateChanged(Qt::ApplicationInactive);
    AppLifecycle::instance().applicationStateChanged(Qt::ApplicationActive);
    AppLifecycle::instance().applicationStateChanged(Qt::ApplicationInactive);
    AppLifecycle::instance().applicationStateChanged(Qt::ApplicationActive);
    // The first Active follows the start and adds no fetch. The two changes from Inactive back to
    // Active add one each: 1 + 2 = 3.
    QTRY_COMPARE(fixture.requestCount(kIndex), 3);
    QCOMPARE(fixture.requestCount(kUser), 1); // the user is not fetched on resume
    // A restore fetches the user as well, so the index goes from 3 to 4 and the user from 1 to 2,
    // while the settings stay at 1.
    restoreFromMinimised(&root.window);
    QTRY_COMPARE(fixture.requestCount(kIndex), 4);
    QTRY_COMPARE(fixture.requestCount(kUser), 2);
    QCOMPARE(fixture.requestCount(kSetting), 1);
}

// The first root is gone when the restore arrives at another window. A listener left behind by it
// would raise the count to 2 or touch a deleted object.
void TestAppRoot::restoreAfterDisposeDoesNothing() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    QWidget window;
    {
        RootWindow root;
        QTRY_COMPARE(fixture.requestCount(kIndex), 1);
    }
    WindowManager::instance().ensureInitialized(&window);
    restoreFromMinimised(&window);
    drainEvents();
    QCOMPARE(fixture.requestCount(kIndex), 1);
}

void TestAppRoot::failedHomeIndexLeavesTheScreenUsable() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    StandinFault fault;
    fault.status = 500;
    fault.body = "oops";
    fault.contentType = "text/plain";
    // Set before the root is built, so that the start-up fetch itself meets the error.
    fixture.api().injectFault(kIndex, fault);
    RootWindow root;
    QTRY_VERIFY(fixture.toasts().contains(QStringLiteral("500:服务器内部错误")));
    appRouter().push(QStringLiteral("/login"));
    QVERIFY(qobject_cast<LoginPage *>(navigatorKey.currentContext()));
}

void TestAppRoot::signingInOnThePageGoesHome() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    RootWindow root;
    // Waits for the signed-out start's own user request, so that the second one counted below must
    // come from the sign-in.
    QTRY_COMPARE(fixture.requestCount(kUser), 1);
    appRouter().push(QStringLiteral("/phrases"));
    auto *page = qobject_cast<LoginPage *>(navigatorKey.currentContext());
    QVERIFY(page);
    LoginPageVm *vm = page->viewModel();
    // The captcha's key is loaded by the page in the background, and the next step needs it along
    // with the typed text.
    QTRY_VERIFY(vm->captchaKey().has_value());
    vm->phoneController()->setText(StandinDemo::phone());
    vm->captchaController()->setText(StandinDemo::captcha());
    waitFor(vm->goNextStep());
    QCOMPARE(vm->step(), LoginStep::smsCode);
    auto *sms = page->findChild<QLineEdit *>(QStringLiteral("smsField"));
    QTest::keyClicks(sms, StandinDemo::smsCode());
    QTest::keyClick(sms, Qt::Key_Return);
    QTRY_COMPARE(appRouter().currentPath(), QStringLiteral("/home"));
    QTRY_COMPARE(fixture.requestCount(kUser), 2);
    UserInfoProvider &user = root.app->scope().get<UserInfoProvider>();
    // Both levels can be empty until the reply is in, so each is checked before the phone number
    // is read.
    QTRY_VERIFY(user.user() && user.user()->user);
    QCOMPARE(user.user()->user->phone, StandinDemo::phone());
}

// The manager is given a child widget, as with the App, and has to prepare the top-level window
// around it. That window starts small and maximised, so each property checked here is one
// prepareWindow() had to change.
void TestAppRoot::windowIsPreparedBeforeShowing() {
    QWidget window;
    window.resize(640, 480);
    auto *view = new QWidget(&window);
    WindowManager::instance().ensureInitialized(view);
    window.setWindowState(Qt::WindowMaximized);
    AppMain::prepareWindow();
    QTRY_VERIFY(window.isVisible());
    QCOMPARE(window.size(), QSize(1200, 800));
    QCOMPARE(window.minimumSize(), QSize(1000, 700));
    QVERIFY(!window.isMaximized());
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(window.windowTitle(), QString());
    // The minimum size holds against later resizes: 800 x 600 becomes 1000 x 700.
    window.resize(800, 600);
    QCOMPARE(window.size(), QSize(1000, 700));
    // The window is local to this test, so the manager must let go of it before it is destroyed.
    WindowManager::instance().resetForTests();
}

// The program ends (its root goes) while a board is open: the board closes its remote channel
// through the state objects, which are still there.
void TestAppRoot::closingTheProgramOnABoardEndsCleanly() {
    LoginFixture fixture;
    QVERIFY(fixture.started());
    // Without a token the board's address would be redirected to the sign-in page and no board
    // would open.
    waitFor(SystemAbility::saveLocalStorage(QStringLiteral("token"), QStringLiteral("t")));
    // Held by pointer so that the root can be destroyed in mid-test while the fixture, and with it
    // the service, is still running.
    auto root = std::make_unique<RootWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(&root->window));
    appRouter().push(QStringLiteral("/board/1?mode=board"));
    QCOMPARE(appRouter().currentPath(), QStringLiteral("/board/1"));
    // Gives the board time to begin its work, so that there is something to close when the root
    // goes.
    drainEvents();
    root.reset();
    // Runs whatever was still queued once the root has gone; the test passes if none of it reaches
    // a deleted object and crashes.
    drainEvents();
}

QTEST_MAIN(TestAppRoot)
#include "tst_app_root.moc"
