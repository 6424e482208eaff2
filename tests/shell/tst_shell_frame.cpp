// The main frame around the inner screens: which sidebar row is marked, the footer's version
// text, moving between screens inside one frame, the window buttons and the silent upgrade
// check once per newly built frame; the home page's cards and where they lead.
#include "core/router/app_router.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "core/window/window_manager.h"
#include "features/home_page/home_page.h"
#include "features/shell/shell_customer_service_dialog.h"
#include "features/shell/shell_nav_items.h"
#include "features/shell/shell_page.h"
#include "features/shell/shell_sidebar.h"
#include "features/shell/shell_top_bar.h"
#include "main/app_theme.h"
#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

namespace {
ShellSidebarNavTile *selectedTile(QWidget *root) {
    ShellSidebarNavTile *found = nullptr;
    for (ShellSidebarNavTile *tile : root->findChildren<ShellSidebarNavTile *>())
        if (tile->selected()) {
            if (found)
                return nullptr; // two rows marked is a fault of its own
            found = tile;
        }
    return found;
}
} // namespace

class TestShellFrame : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<QWidget> window_;
    int checks_ = 0;

    void buildRoot() {
        appRouter().setPageBuilder("/home",
                                   [](const RouteState &) -> QWidget * { return new HomePage; });
        appRouter().setShellBuilder([this](Navigator *inner) -> QWidget * {
            auto *shell = new ShellPage(inner);
            connect(shell, &ShellPage::versionChecked, this, [this] { ++checks_; });
            return shell;
        });
        auto *navigator = appRouter().buildRootNavigator(window_.get());
        navigator->resize(1200, 800);
        window_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        WindowManager::instance().ensureInitialized(navigator);
    }
    ShellPage *frame() const { return window_->findChild<ShellPage *>(); }

private Q_SLOTS:
    void init() {
        folders_ = std::make_unique<TestFolders>();
        SystemAbility::resetForTests();
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("token", QStringLiteral("t-1"))).ok());
        window_ = std::make_unique<QWidget>();
        checks_ = 0;
    }
    void cleanup() {
        WindowManager::instance().resetForTests();
        appRouter().resetForTests();
        window_.reset();
        drainEvents();
        SystemAbility::resetForTests();
        folders_.reset();
    }

    void rowSelection_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("selected"); // empty: no row
        QTest::newRow("home") << "/home"
                              << "/home";
        QTest::newRow("query-ignored") << "/entertainment-folder?manage=1"
                                       << "/entertainment-folder";
        QTest::newRow("course-tutorials") << "/course-tutorials"
                                          << "";
        QTest::newRow("official-speeches") << "/official-speeches/live"
                                           << "";
        QTest::newRow("console") << "/prompter-console"
                                 << "/prompter-console";
    }
    void rowSelection() {
        QFETCH(QString, location);
        QFETCH(QString, selected);
        buildRoot();
        appRouter().go(location);
        drainEvents();
        ShellSidebarNavTile *tile = selectedTile(window_.get());
        QCOMPARE(tile ? tile->item().route : QString(), selected);
    }

    void navigationTable() {
        const QList<ShellNavItem> &items = ShellNav::items();
        QCOMPARE(items.size(), 9);
        QCOMPARE(items[3].iconAsset, items[5].iconAsset); // rows 4 and 6 share one icon
        for (const ShellNavItem &item : items)
            QVERIFY2(!QPixmap(":/" + item.iconAsset).isNull(), qPrintable(item.iconAsset));
        QVERIFY(!QPixmap(":/assets/images/logo.png").isNull());
    }

    void versionText_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "6.8.1"
                              << "681"
                              << "版本 v6.8.1 (681)";
        QTest::newRow("no-build") << "6.8.1"
                                  << ""
                                  << "版本 v6.8.1";
        QTest::newRow("unknown") << ""
                                 << ""
                                 << "版本 v--";
    }
    void versionText() {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, text);
        PackageInfo info;
        info.version = version;
        info.buildNumber = build;
        QCOMPARE(ShellNav::versionText(info), text);
    }

    // Every sidebar row reaches its screen inside the same frame; the routed page is built once
    // per navigation, not again on hover or resize.
    void sidebarReachesEveryScreenInOneFrame() {
        buildRoot();
        ShellPage *shell = frame();
        QVERIFY(shell);
        for (ShellSidebarNavTile *tile : shell->sidebar()->tiles()) {
            QTest::mouseClick(tile, Qt::LeftButton);
            drainEvents();
            QCOMPARE(appRouter().currentPath(), tile->item().route);
            QCOMPARE(frame(), shell);
            QCOMPARE(selectedTile(window_.get()), tile);
            QCOMPARE(navigatorKey.currentState()->depth(), 1); // replaced, no back stack
        }
        QWidget *page = shell->child()->topPage();
        QPointer<QWidget> guard(page);
        QTest::mouseMove(shell->sidebar()->tiles().first());
        window_->resize(1400, 900);
        drainEvents();
        QVERIFY(guard);
        QCOMPARE(shell->child()->topPage(), page);
    }

    void homeCardsLeadToTheirScreens() {
        buildRoot();
        auto *home = window_->findChild<HomePage *>();
        QVERIFY(home);
        QCOMPARE(home->cards().size(), 7);
        HomeFeatureCard *manage = home->cards()[2];
        QTest::mouseClick(manage->button(), Qt::LeftButton);
        drainEvents();
        QCOMPARE(appRouter().currentState()->location,
                 QStringLiteral("/entertainment-folder?manage=1"));
        QCOMPARE(selectedTile(window_.get())->item().route,
                 QStringLiteral("/entertainment-folder"));
    }

    // At the window's minimum width the first two rows still hold three cards each, and a long
    // subtitle is cut after two lines.
    void homeCardsAtMinimumWidth() {
        window_->resize(1000 - ShellSidebar::sidebarWidth, 700);
        HomePage home;
        home.resize(1000 - ShellSidebar::sidebarWidth, 614);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        const auto cards = home.cards();
        QCOMPARE(cards[0]->y(), cards[2]->y());
        QCOMPARE(cards[3]->y(), cards[5]->y());
        QVERIFY(cards[3]->y() > cards[0]->y());
        const auto labels = cards[6]->findChildren<QLabel *>();
        const auto subtitle = std::find_if(labels.begin(), labels.end(), [](QLabel *label) {
            return label->text().startsWith(QStringLiteral("用电脑"));
        });
        QVERIFY(subtitle != labels.end());
        QVERIFY((*subtitle)->text().count('\n') <= 1);
    }

    // A theme change fades from the old look to the new one over 200 ms, letting presses
    // through meanwhile, and leaves nothing behind.
    void themeChangeFades() {
        buildRoot();
        AppTheme::applyAnimated(window_.get());
        auto *fade = window_->findChild<QLabel *>("themeFade");
        QVERIFY(fade);
        QVERIFY(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(fade->geometry(), window_->rect());
        QTRY_VERIFY_WITH_TIMEOUT(!window_->findChild<QLabel *>("themeFade"), 2000);
    }

    // Before the server settings have arrived the dialog shows the placeholder, not an error;
    // a tap outside closes it.
    void customerServiceWithoutSettings() {
        buildRoot();
        QTest::mouseClick(window_->findChild<QAbstractButton *>("shellContactService"),
                          Qt::LeftButton);
        auto *card = window_->findChild<ShellCustomerServiceCard *>();
        QVERIFY(card);
        QTRY_COMPARE(card->picture()->state(), ShellQrPicture::State::failed);
        auto *dialog = qobject_cast<OverlayDialog *>(card->parentWidget());
        QVERIFY(dialog && dialog->isOpen());
        QTest::mousePress(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!dialog->isOpen());
    }

    void middleButtonTogglesMaximised() {
        buildRoot();
        QWidget *top = WindowManager::instance().window();
        QVERIFY(top);
        auto *maximise = window_->findChild<WinBtn *>("shellMaximize");
        QTest::mouseClick(maximise, Qt::LeftButton);
        QTRY_VERIFY(top->isMaximized());
        QTest::mouseClick(maximise, Qt::LeftButton);
        QTRY_VERIFY(!top->isMaximized());
    }

    void closeButtonHoverIsRed() {
        WinBtn close(ShellIcon::cross, QColor::fromRgba(0xFFE81123));
        close.show();
        QVERIFY(QTest::qWaitForWindowExposed(&close));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&close, &enter);
        QVERIFY(close.hovered());
        QCOMPARE(close.grab().toImage().pixelColor(2, 2), QColor::fromRgba(0xFFE81123));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&close, &leave);
        QVERIFY(!close.hovered());
    }

    // One check for each frame that is built: moving between inner screens runs none; leaving
    // the frame for the sign-in screen and coming back builds a new frame with its own check.
    void oneSilentCheckPerNewFrame() {
        buildRoot();
        ShellPage *first = frame();
        QTRY_COMPARE(checks_, 1);
        appRouter().go("/phrases");
        drainEvents();
        QCOMPARE(frame(), first);
        appRouter().go("/login");
        drainEvents();
        QTRY_VERIFY(!frame());
        appRouter().go("/home");
        QTRY_COMPARE(checks_, 2);
        drainEvents();
        QCOMPARE(checks_, 2);
    }
};

QTEST_MAIN(TestShellFrame)
#include "tst_shell_frame.moc"
