// The account area of the frame: the floating panel's life on hover (with its 120 ms grace),
// the texts that name the computer, signing out and unbinding the computer against the
// stand-in service, each after its confirmation.
#include "standin_fixture.h"

#include "core/utils/manual_clock.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "features/login_page/login_dialog.h"
#include "features/shell/shell_account_vm.h"
#include "features/shell/shell_avatar_hover_menu.h"
#include "provider/provider_scope.h"
#include "provider/user_info_provider.h"
#include "open_overlay_dialog.h"
#include "test_support.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Delivers the event directly to the widget, so the real pointer plays no part. sendEvent() runs
// the handler before it returns, which lets callers look at the panel in the very next statement.
void enter(QWidget *widget) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

// Each test gets its own service, window and menu from init(). signIn() and choose() then bring
// the menu to an open confirmation, and the test accepts or rejects it.
class TestShellAccount : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child, so window_.reset() deletes it. A test that deletes it earlier
    // must not use it again before assigning a new one.
    ShellAvatarHoverMenu *menu_ = nullptr;

    // The lookup goes through window_, which is why cleanup() calls setNull() before it resets the
    // window.
    UserInfoProvider &users() { return ProviderScope::lookup<UserInfoProvider>(window_.get()); }
    QLabel *nickname() const { return menu_->findChild<QLabel *>("shellNickname"); }
    // Counts the panel objects that exist under the window, including one that menu_->panel() no
    // longer returns.
    int panels() const { return int(window_->findChildren<ShellAccountPanel *>().size()); }
    QString token() const {
        return SystemAbility::getLocalStorage<QString>("token").value_or(QString());
    }
    void signIn() {
        standin_->signInDemo();
        QVERIFY(waitFor(users().assign()).ok());
        QVERIFY(nickname()->isVisibleTo(window_.get()));
    }
    // The argument is the object name of a line in the panel, not its text. On return the
    // confirmation is open and nothing has been answered yet, so the caller decides with accept()
    // or reject().
    void choose(const char *line) {
        enter(nickname());
        QVERIFY(menu_->panel());
        QTest::mouseClick(menu_->panel()->findChild<QAbstractButton *>(line), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
    }

private Q_SLOTS:
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
        window_ = std::make_unique<QWidget>();
        window_->resize(1200, 800);
        // Made before window_->show(), so it becomes visible together with its parent.
        menu_ = new ShellAvatarHoverMenu(window_.get());
        ToastLayer::instance().setHost(window_.get());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        // The tests that sign out end with the sign-in dialog still open. Draining events after
        // each reject() lets that dialog finish closing before openDialog() is asked again.
        while (OverlayDialog *dialog = openDialog()) {
            dialog->reject();
            drainEvents();
        }
        users().setNull();
        ToastLayer::instance().dismissAll();
        // The toast layer is a shared instance that outlives the test, so it has to let go of the
        // window before the window is destroyed.
        ToastLayer::instance().setHost(nullptr);
        window_.reset();
        drainEvents();
        standin_.reset();
    }

    void signedOutShowsSignIn() {
        auto *signIn = menu_->findChild<QPushButton *>("shellSignIn");
        QVERIFY(signIn->isVisibleTo(window_.get()));
        QVERIFY(!nickname()->isVisibleTo(window_.get()));
        QTest::mouseClick(signIn, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginDialog *>(openDialog()));
        // Closed without signing in: still signed out.
        openDialog()->reject();
        drainEvents();
        QVERIFY(signIn->isVisibleTo(window_.get()));
    }

    // Moving from the nickname to the panel within 120 ms keeps it; it closes 120 ms after the
    // last exit; hovering again while it is shown makes no second panel.
    void panelLivesWhileHovered() {
        ManualClockScope time;
        delete menu_; // its close timer follows the clock installed when it is made
        menu_ = new ShellAvatarHoverMenu(window_.get());
        // A child added to a parent that is already shown stays hidden until it is shown itself,
        // unlike the one made in init().
        menu_->show();
        signIn();
        enter(nickname());
        QCOMPARE(panels(), 1);
        // QRect::right() is the last pixel inside, hence the + 1. In a 1200 px wide window the
        // check holds for right() == 1205: 1205 + 1 - 16 = 1190 = 1200 - 10.
        QCOMPARE(menu_->panel()->geometry().right() + 1 - 16, window_->width() - 10);
        enter(nickname());
        QCOMPARE(panels(), 1);
        leave(nickname());
        // 100 ms is inside the 120 ms grace, so the close is still pending when the panel is
        // entered. The following 500 ms show that entering cancelled it.
        time.clock().advance(100);
        enter(menu_->panel());
        time.clock().advance(500);
        QVERIFY(menu_->panel());
        leave(menu_->panel());
        // 119 ms and then 1 ms test both sides of the limit: still open just before 120 ms, gone
        // exactly at it.
        time.clock().advance(119);
        QVERIFY(menu_->panel());
        time.clock().advance(1);
        QVERIFY(!menu_->panel());
        drainEvents();
        QTRY_COMPARE(panels(), 0);
        delete menu_; // before its clock goes
        menu_ = nullptr;
    }

    void computerTexts_data() {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("question");
        QTest::newRow("named") << "Desk"
                               << "解绑设备（Desk）"
                               << "解绑后「Desk」将无法继续使用账号，确定解绑？";
        // An empty name must drop the brackets and the quoted name, not show them empty.
        QTest::newRow("unnamed") << ""
                                 << "解绑设备"
                                 << "解绑后当前电脑将无法继续使用账号，确定解绑？";
    }
    void computerTexts() {
        QFETCH(QString, deviceName);
        QFETCH(QString, line);
        QFETCH(QString, question);
        QCOMPARE(ShellAccountVm::unbindLineText(deviceName), line);
        QCOMPARE(ShellAccountVm::unbindQuestion(deviceName), question);
    }

    void cancellingChangesNothing_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("sign-out") << "shellMenuSignOut";
        QTest::newRow("unbind") << "shellMenuUnbind";
    }
    void cancellingChangesNothing() {
        QFETCH(QString, line);
        signIn();
        const QString before = token();
        // The temporary byte array lives until the whole statement ends, so the pointer stays
        // valid during choose().
        choose(line.toLatin1().constData());
        openDialog()->reject();
        drainEvents();
        QVERIFY(!openDialog());
        QCOMPARE(token(), before);
        QVERIFY(users().user());
        QVERIFY(standin_->requestsTo("/api/passport/logout").isEmpty());
        QVERIFY(standin_->requestsTo("/api/passport/unbindDevice").isEmpty());
    }

    void signOutForgetsTheUser() {
        signIn();
        choose("shellMenuSignOut");
        openDialog()->accept();
        QTRY_VERIFY(qobject_cast<LoginDialog *>(openDialog()));
        QVERIFY(!users().user());
        QVERIFY(token().isEmpty());
        QVERIFY(SystemAbility::getLocalStorage<QString>("user").value_or(QString()).isEmpty());
        // The request is waited for, because it may reach the service after the sign-in dialog has
        // opened.
        QTRY_COMPARE(standin_->requestsTo("/api/passport/logout").size(), 1);
        QVERIFY(menu_->findChild<QPushButton *>("shellSignIn")->isVisibleTo(window_.get()));
    }

    void unbindTellsTheServiceThenSignsOut() {
        signIn();
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        choose("shellMenuUnbind");
        openDialog()->accept();
        QTRY_VERIFY(qobject_cast<LoginDialog *>(openDialog()));
        const auto sent = standin_->requestsTo("/api/passport/unbindDevice");
        // Compared without waiting: the service must already have been told by the time the
        // sign-in dialog shows.
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().body.contains("pc-1"));
        QVERIFY(sent.first().body.contains("Desk"));
        QVERIFY(token().isEmpty());
        QVERIFY(!users().user());
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("设备已解绑"));
    }

    void failedUnbindKeepsTheUser() {
        signIn();
        const QString before = token();
        StandinFault down;
        down.status = 500;
        down.body = "{}";
        // Set after signIn() and for this one path, so signing in is not affected.
        standin_->api().injectFault("/api/passport/unbindDevice", down);
        choose("shellMenuUnbind");
        openDialog()->accept();
        QTRY_COMPARE(standin_->requestsTo("/api/passport/unbindDevice").size(), 1);
        // Lets the failed answer be handled first. Only then does the absence of a dialog show
        // that no sign-in dialog followed.
        drainEvents();
        QVERIFY(!openDialog());
        QCOMPARE(token(), before);
        QVERIFY(users().user());
    }
};

QTEST_MAIN(TestShellAccount)
#include "tst_shell_account.moc"
