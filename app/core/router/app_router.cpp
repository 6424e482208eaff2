/*
 * Turns location strings into pages and places them on a root navigator. go() and push() resolve a
 * location through match() and redirect(), then show() builds the page and either replaces the
 * stack or adds to it. Routes marked inShell sit in a second navigator inside a frame, which go()
 * can reuse. Until buildRootNavigator() has attached the root, both calls only store the location,
 * which becomes the first page.
 */
#include "core/router/app_router.h"

#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"

#include <QVBoxLayout>

namespace {
constexpr int kMaxRedirects = 5;

// Matches "/board/:id" against "/board/12"; fills the parameters.
bool matchPattern(const QString &pattern, const QString &path,
                  QHash<QString, QString> *parameters) {
    const QStringList want = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList have = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Segment counts must agree, so "/board" does not match "/board/:id"; empty parts are skipped,
    // so "/board/12/" does.
    if (want.size() != have.size())
        return false;
    // Collected apart and handed over only on a full match, so a pattern that fails halfway leaves
    // no parameters behind.
    QHash<QString, QString> found;
    for (int i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':')))
            found.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        else if (want[i] != have[i])
            return false;
    }
    *parameters = found;
    return true;
}

bool tokenStored() {
    const std::optional<QString> token =
        SystemAbility::getLocalStorage<QString>(QStringLiteral("token"));
    // An empty stored token counts as signed out.
    return token && !token->isEmpty();
}

// Takes the route's pattern, not the concrete path, hence "/board/:id" in the list. Of the routes
// in the table only "/login" and "/home" are open without a token; both are redirect targets, so
// they must stay open for redirects to settle.
bool needsToken(const QString &fullPath) {
    static const QStringList guarded = {
        QStringLiteral("/doc-script"),       QStringLiteral("/board/:id"),
        QStringLiteral("/image-ocr"),        QStringLiteral("/video-script"),
        QStringLiteral("/sensitive"),        QStringLiteral("/recover"),
        QStringLiteral("/phrases"),          QStringLiteral("/entertainment-folder"),
        QStringLiteral("/course-tutorials"), QStringLiteral("/prompter-console")};
    return guarded.contains(fullPath) || fullPath.startsWith(QStringLiteral("/board/")) ||
           fullPath.startsWith(QStringLiteral("/official-speeches/")) ||
           fullPath == QStringLiteral("/entertainment-board");
}
} // namespace

std::optional<BoardRouteArgs> BoardRouteArgs::fromState(const RouteState &state) {
    bool isInteger = false;
    const qint64 id = state.pathParameters.value(QStringLiteral("id")).toLongLong(&isInteger);
    // A missing id reads as an empty string and is refused here just like "abc".
    if (!isInteger)
        return std::nullopt;
    BoardRouteArgs args;
    args.id = id;
    args.mode =
        prompterTypeFromName(state.queryValue(QStringLiteral("mode"))).value_or(PrompterType::ai);
    args.official = state.queryValue(QStringLiteral("official")) == QStringLiteral("1");
    return args;
}

std::optional<EntertainmentBoardRouteExtra>
EntertainmentBoardRouteExtra::fromState(const RouteState &state) {
    // Compared by exact type first, because value() on another type would return a
    // default-constructed object that looks like real arguments.
    if (state.extra.metaType() != QMetaType::fromType<EntertainmentBoardRouteExtra>())
        return std::nullopt;
    return state.extra.value<EntertainmentBoardRouteExtra>();
}

AppRouter &AppRouter::instance() {
    static AppRouter *router = new AppRouter;
    return *router;
}

QWidget *AppRouter::emptyPage() {
    auto *box = new QWidget;
    box->setFixedSize(0, 0);
    box->setObjectName(QStringLiteral("emptyRouteBox"));
    return box;
}

AppRouter::AppRouter() {
    // Until a screen registers its builder, its route shows the empty box.
    const auto empty = [](const RouteState &) { return emptyPage(); };
    for (const char *outer : {"/login", "/board/:id", "/entertainment-board"})
        routes_.append({QString::fromLatin1(outer), false, empty});
    for (const char *inner : {"/home", "/prompter-console", "/course-tutorials", "/phrases",
                              "/official-speeches/:cate", "/video-script", "/doc-script",
                              "/image-ocr", "/recover", "/sensitive", "/entertainment-folder"})
        routes_.append({QString::fromLatin1(inner), true, empty});
}

// Only fills routes already in the table: the pattern must be spelled as there, and an unknown one
// changes nothing. Pages already on screen are not rebuilt.
void AppRouter::setPageBuilder(const QString &pattern, PageBuilder builder) {
    for (Route &route : routes_)
        if (route.pattern == pattern)
            route.builder = std::move(builder);
}

void AppRouter::setShellBuilder(std::function<QWidget *(Navigator *)> builder) {
    shellBuilder_ = std::move(builder);
}

// "/board/3?mode=board" gives path "/board/3", fullPath "/board/:id", id "3" and the query
// mode=board. When no route matches, fullPath stays empty, which redirect() relies on to recognise
// an unknown address.
RouteState AppRouter::match(const QString &location, const QVariant &extra) const {
    RouteState state;
    state.location = location;
    const QUrl url(location);
    state.path = url.path();
    state.query = QUrlQuery(url);
    state.extra = extra;
    for (const Route &route : routes_) {
        if (matchPattern(route.pattern, state.path, &state.pathParameters)) {
            state.fullPath = route.pattern;
            state.inShell = route.inShell;
            break;
        }
    }
    return state;
}

std::optional<QString> AppRouter::redirect(const RouteState &state) const {
    // Read for the log line only; the decisions below do not depend on it.
    const std::optional<RouteState> top =
        navigatorKey.currentState() ? currentState() : std::nullopt;
    LogUtils::i(QStringLiteral("路由") + state.fullPath + QStringLiteral("   ") + state.path +
                QStringLiteral("    ") + state.fullPath + QStringLiteral("   ") +
                (top ? top->path : QString()));
    if (state.fullPath.isEmpty())
        return QStringLiteral("/home");
    if (navigatorKey.currentState() && !tokenStored() && needsToken(state.fullPath))
        return QStringLiteral("/login");
    return std::nullopt;
}

// Follows redirects until one settles: "/" matches nothing, becomes "/home", and that is returned
// on the next pass. A redirect to the current location also ends the loop. After kMaxRedirects
// hops the last match is used as it is, with a warning.
RouteState AppRouter::resolve(const QString &location, const QVariant &extra) const {
    RouteState state = match(location, extra);
    for (int hop = 0; hop < kMaxRedirects; ++hop) {
        const std::optional<QString> target = redirect(state);
        if (!target || *target == state.location)
            return state;
        // The caller's extra belongs to the original page and is not passed on to the redirect
        // target.
        state = match(*target);
    }
    LogUtils::w(QStringLiteral("路由重定向次数过多: ") + location);
    return state;
}

QWidget *AppRouter::buildPage(const RouteState &state) const {
    for (const Route &route : routes_)
        if (route.pattern == state.fullPath)
            return route.builder(state);
    return emptyPage();
}

QWidget *AppRouter::buildShell(QWidget *inner, const RouteState &state) {
    auto *navigator = new Navigator;
    // The page goes in before the shell is built, so a shell builder receives a navigator that
    // already has its first screen.
    navigator->push(inner, state);
    shellNavigator_ = navigator;
    if (shellBuilder_)
        return shellBuilder_(navigator);
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("shellFrame"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
    return frame;
}

Navigator *AppRouter::buildRootNavigator(QWidget *parent) {
    auto *navigator = new Navigator(parent);
    // "/" has no route of its own and ends at "/home" through redirect().
    const QString start = pendingLocation_.isEmpty() ? QStringLiteral("/") : pendingLocation_;
    pendingLocation_.clear();
    const RouteState state = resolve(start, {}); // first navigation: no token check yet
    // Has to stand between resolve() and show(): redirect() checks the token as soon as a
    // navigator is attached, while show() uses the attached navigator without a null check.
    navigatorKey.attach(navigator);
    show(state, false);
    return navigator;
}

// go() from "/home" to "/phrases" keeps the frame and swaps the inner screen, provided the shell
// is the root's only page. push() to "/phrases" instead lays a second shell on top, so that pop()
// can return to the first.
void AppRouter::show(const RouteState &state, bool pushed) {
    Navigator *root = navigatorKey.currentState();
    if (!state.inShell) {
        QWidget *page = buildPage(state);
        pushed ? root->push(page, state) : root->replaceAll(page, state);
    } else if (!pushed && root->depth() == 1 && shellNavigator_ && root->topState() &&
               root->topState()->inShell) {
        shellNavigator_->replaceAll(buildPage(state),
                                    state); // the frame stays, its inner screen changes
        // The root's own page did not change, so its recorded state is updated by hand;
        // currentState() and the next reuse test read it.
        root->setTopState(state);
    } else {
        QWidget *shell = buildShell(buildPage(state), state);
        pushed ? root->push(shell, state) : root->replaceAll(shell, state);
    }
    // Sent once the page is in place, with the location after redirects.
    Q_EMIT navigated(state.location);
}

void AppRouter::go(const QString &location, const QVariant &extra) {
    if (!navigatorKey.currentState()) {
        pendingLocation_ = location;
        return;
    }
    show(resolve(location, extra), false);
}

// Before the root exists this shares the one pending slot with go(): the latest call wins and
// opens as the first page, not on top of one.
void AppRouter::push(const QString &location, const QVariant &extra) {
    if (!navigatorKey.currentState()) {
        pendingLocation_ = location;
        return;
    }
    show(resolve(location, extra), true);
}

bool AppRouter::canPop() const {
    return navigatorKey.currentState() && navigatorKey.currentState()->canPop();
}

// Pops the root navigator only, so a pushed shell leaves together with its inner screen; does
// nothing when there is nothing to go back to.
void AppRouter::pop() {
    if (canPop())
        navigatorKey.currentState()->pop();
}

std::optional<RouteState> AppRouter::currentState() const {
    Navigator *root = navigatorKey.currentState();
    return root ? root->topState() : std::nullopt;
}

QString AppRouter::currentPath() const {
    const std::optional<RouteState> state = currentState();
    return state ? state->path : QString();
}

// The root is deleted later by the event loop but detached at once, so a go() right after this is
// stored as pending. Registered page and shell builders stay.
void AppRouter::resetForTests() {
    if (Navigator *root = navigatorKey.currentState())
        root->deleteLater();
    navigatorKey.attach(nullptr);
    shellNavigator_.clear();
    pendingLocation_.clear();
}
