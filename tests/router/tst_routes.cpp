/*
 * Checks how the shared router matches locations, redirects without a token and stacks pages,
 * using probe pages in place of the real screens. Before each test init() prepares fresh folders,
 * cleared storage, a window and the page builders. Tests that only match a location stop there;
 * those that navigate call buildRoot(), after signIn() if the target needs a token, and then go()
 * or push(). Results are read back from the router, navigatorKey and the probe on top.
 */
#include "core/router/app_router.h"
#include "core/router/route_paths.h"
#include "core/utils/system_ability.h"
#include "test_support.h"

#include <QWidget>

// A screen that names the path it was built for, so a test sees which route is on top.
class RouteProbePage : public QWidget {
    Q_OBJECT
public:
    explicit RouteProbePage(const QString &path)
        : path_(path) {}
    QString path() const { return path_; }

private:
    QString path_;
};

class TestRoutes : public QObject {
    Q_OBJECT
private:
    // Holds the storage the token is saved in, so it is created first in init() and released last
    // in cleanup().
    std::unique_ptr<TestFolders> folders_;
    std::unique_ptr<QWidget> window_;

    // Saving is asynchronous, so this waits until the token is stored. Call it before navigating,
    // since the redirect depends on it.
    void signIn() {
        QVERIFY(waitFor(SystemAbility::saveLocalStorage("token", QStringLiteral("t-1"))).ok());
    }
    Navigator *buildRoot() { return appRouter().buildRootNavigator(window_.get()); }
    // Finds the probe shown inside the frame. The window is never shown, so isVisible() would be
    // false for every page; isVisibleTo() asks whether the page would show if the window did. The
    // path check leaves out probes of other routes, and null means no match.
    QWidget *innerPage() const {
        const auto pages = window_->findChildren<RouteProbePage *>();
        for (RouteProbePage *page : pages)
            if (page->isVisibleTo(window_.get()) && page->path() == appRouter().currentPath())
                return page;
        return nullptr;
    }

    static void registerProbePages() {
        const auto probe = [](const RouteState &state) -> QWidget * {
            return new RouteProbePage(state.path);
        };
        // Patterns with a colon take a parameter, but the probe keeps the actual path:
        // /official-speeches/live, not the pattern.
        for (const char *pattern :
             {"/login", "/home", "/prompter-console", "/course-tutorials", "/phrases",
              "/official-speeches/:cate", "/video-script", "/doc-script", "/image-ocr", "/recover",
              "/sensitive", "/entertainment-folder"})
            appRouter().setPageBuilder(QString::fromLatin1(pattern), probe);
        // The two boards open only with their arguments, as the program's own builders do.
        appRouter().setPageBuilder("/board/:id", [](const RouteState &state) -> QWidget * {
            // The arguments are read when the page is built, so /board/abc matches the pattern and
            // still gets the empty page.
            return BoardRouteArgs::fromState(state) ? new RouteProbePage(state.path)
                                                    : AppRouter::emptyPage();
        });
        appRouter().setPageBuilder("/entertainment-board",
                                   [](const RouteState &state) -> QWidget * {
                                       // This board's arguments come from the extra handed to
                                       // push(), not from the location, so opening it by path
                                       // alone gives the empty page.
                                       return EntertainmentBoardRouteExtra::fromState(state)
                                                  ? new RouteProbePage(state.path)
                                                  : AppRouter::emptyPage();
                                   });
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // token or the pages of another.
    void init() {
        folders_ = std::make_unique<TestFolders>();
        SystemAbility::resetForTests();
        window_ = std::make_unique<QWidget>();
        registerProbePages();
    }
    void cleanup() {
        // The order matters: the router drops its pages while the window still exists, then the
        // window goes, then queued events such as deferred deletions run. Storage and folders come
        // last so that this late work still finds them.
        appRouter().resetForTests();
        window_.reset();
        drainEvents();
        SystemAbility::resetForTests();
        folders_.reset();
    }

    void boardPathBuilder_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("official");
        QTest::addColumn<QString>("path");
        // The official flag is written as official=1 and left out entirely when false, as the next
        // row shows.
        QTest::newRow("official-ai")
            << qint64(12) << int(PrompterType::ai) << true << "/board/12?mode=ai&official=1";
        QTest::newRow("own-board")
            << qint64(5) << int(PrompterType::board) << false << "/board/5?mode=board";
        QTest::newRow("remote") << qint64(7) << int(PrompterType::yueleRemote) << false
                                << "/board/7?mode=yueleRemote";
    }
    void boardPathBuilder() {
        QFETCH(qint64, id);
        QFETCH(int, mode);
        QFETCH(bool, official);
        QFETCH(QString, path);
        QCOMPARE(RoutePaths::boardWithIdAndMode(id, PrompterType(mode), official), path);
    }

    void boardArguments_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("official");
        // Only the id can make the arguments invalid in these rows. The remaining columns are
        // placeholders here, as the test returns before reading them.
        QTest::newRow("id-not-integer") << "/board/abc?mode=ai" << false << qint64(0) << 0 << false;
        QTest::newRow("no-mode-is-ai")
            << "/board/12" << true << qint64(12) << int(PrompterType::ai) << false;
        QTest::newRow("official-board") << "/board/12?mode=board&official=1" << true << qint64(12)
                                        << int(PrompterType::board) << true;
        // A mode that is not known falls back to ai, just like a missing one, and does not make
        // the location invalid.
        QTest::newRow("unknown-mode-is-ai")
            << "/board/3?mode=teleport" << true << qint64(3) << int(PrompterType::ai) << false;
        // The value true does not count as official, whereas 1 in the row for board 12 does.
        QTest::newRow("official-other-value")
            << "/board/3?official=true" << true << qint64(3) << int(PrompterType::ai) << false;
    }
    void boardArguments() {
        QFETCH(QString, location);
        QFETCH(bool, valid);
        const RouteState state = appRouter().match(location);
        // Holds for the invalid row too: the pattern accepts any text as id, and the integer check
        // belongs to fromState().
        QCOMPARE(state.fullPath, QStringLiteral("/board/:id"));
        const std::optional<BoardRouteArgs> args = BoardRouteArgs::fromState(state);
        QCOMPARE(args.has_value(), valid);
        // Without this return the lines below would read an empty optional.
        if (!valid)
            return;
        QTEST(args->id, "id");
        QTEST(int(args->mode), "mode");
        QTEST(args->official, "official");
    }

    void routeParameters() {
        QCOMPARE(appRouter().match("/official-speeches/live").pathParameters.value("cate"),
                 QStringLiteral("live"));
        QCOMPARE(appRouter().match("/entertainment-folder?manage=1").queryValue("manage"),
                 QStringLiteral("1"));
        // The root has no route of its own, which shows as an empty pattern.
        QVERIFY(appRouter().match("/").fullPath.isEmpty());
    }

    void redirectWithoutToken_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("phrases") << "/phrases"
                                 << "/login";
        QTest::newRow("official-speeches") << "/official-speeches/live"
                                           << "/login";
        QTest::newRow("board") << "/board/12?mode=ai"
                               << "/login";
        // No extra is passed, yet the result is /login and not the empty box: the token is checked
        // before the arguments matter.
        QTest::newRow("interaction-board") << "/entertainment-board"
                                           << "/login";
        QTest::newRow("prompter-console") << "/prompter-console"
                                          << "/login";
        QTest::newRow("home-stays") << "/home"
                                    << "/home";
        QTest::newRow("login-stays") << "/login"
                                     << "/login";
        // An unknown location goes to /home, which opens without a token, and not to /login.
        QTest::newRow("unknown-goes-home") << "/nowhere"
                                           << "/home";
    }
    void redirectWithoutToken() {
        QFETCH(QString, location);
        QFETCH(QString, landsOn);
        buildRoot();
        appRouter().go(location);
        QCOMPARE(appRouter().currentPath(), landsOn);
    }

    // The counterpart of the phrases row above: with a token stored the same location is reached,
    // and its probe is really built.
    void signedInGoesAhead() {
        signIn();
        buildRoot();
        appRouter().go("/phrases");
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/phrases"));
        QVERIFY(innerPage());
    }

    void startLocationIsHomeWithoutTokenCheck() {
        // The first navigation happens before the root navigator exists: "/" goes home.
        Navigator *root = buildRoot();
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/home"));
        // Code without a pointer to the navigator reaches it through this key, so the key has to
        // name the one just built.
        QCOMPARE(navigatorKey.currentState(), root);
        QVERIFY(window_->findChild<QWidget *>("shellFrame"));
    }

    void pushedBoardPopsBackToTheFrame() {
        signIn();
        buildRoot();
        // push() puts the board above /home where go() would replace the location, so there is a
        // page to pop. The current path leaves out the query: /board/12?mode=board reads as
        // /board/12.
        appRouter().push(RoutePaths::boardWithIdAndMode(12, PrompterType::board));
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/board/12"));
        QVERIFY(appRouter().canPop());
        appRouter().pop();
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/home"));
        QVERIFY(!appRouter().canPop());
    }

    void malformedBoardShowsAnEmptyBox() {
        signIn();
        buildRoot();
        appRouter().push("/board/abc?mode=ai");
        QWidget *top = navigatorKey.currentContext();
        QVERIFY(top);
        QCOMPARE(top->objectName(), QStringLiteral("emptyRouteBox"));
        // A maximum size of zero keeps the box from taking any space on screen.
        QCOMPARE(top->maximumSize(), QSize(0, 0));
        // Lands on top of the first empty box, so the current context below is the new page.
        appRouter().push("/entertainment-board"); // no extra
        QCOMPARE(navigatorKey.currentContext()->objectName(), QStringLiteral("emptyRouteBox"));
    }

    void interactionBoardNeedsItsExtra_data() {
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<bool>("opens");
        // The type is left unset on purpose of the check further down, which expects its default
        // of 2.
        EntertainmentBoardRouteExtra extra;
        extra.contentId = 7;
        extra.content.id = 7;
        extra.content.content = QStringLiteral("欢迎来到直播间");
        QTest::newRow("extra") << QVariant::fromValue(extra) << true;
        QTest::newRow("none") << QVariant() << false;
        // A string is not converted, even though 7 would be a usable id; the extra must hold the
        // exact type.
        QTest::newRow("other-kind") << QVariant(QStringLiteral("7")) << false;
    }
    void interactionBoardNeedsItsExtra() {
        QFETCH(QVariant, extra);
        QFETCH(bool, opens);
        signIn();
        buildRoot();
        appRouter().push("/entertainment-board", extra);
        // The cast gives null for the empty box, so the kind of page on top tells whether the
        // board opened.
        auto *page = qobject_cast<RouteProbePage *>(navigatorKey.currentContext());
        QCOMPARE(page != nullptr, opens);
        // Reads the state the router kept for the current page, which shows that the extra
        // survives the push unchanged.
        const auto read = EntertainmentBoardRouteExtra::fromState(*appRouter().currentState());
        QCOMPARE(read.has_value(), opens);
        if (opens) {
            QCOMPARE(read->content.content, QStringLiteral("欢迎来到直播间"));
            QCOMPARE(read->type, 2);
        }
    }

    void innerScreensShareOneFrame() {
        signIn();
        buildRoot();
        QWidget *frame = window_->findChild<QWidget *>("shellFrame");
        appRouter().go("/sensitive");
        drainEvents();
        // The same pointer proves the frame was kept and only its content changed, and a depth of
        // 1 below shows that go() added no page to the root navigator.
        QCOMPARE(window_->findChild<QWidget *>("shellFrame"), frame);
        QCOMPARE(appRouter().currentPath(), QStringLiteral("/sensitive"));
        QVERIFY(innerPage());
        QCOMPARE(navigatorKey.currentState()->depth(), 1);
    }
};

QTEST_MAIN(TestRoutes)
#include "tst_routes.moc"
