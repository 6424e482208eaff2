#pragma once

#include "core/constants/prompter_type.h"
#include "core/router/navigator.h"
#include "core/router/route_state.h"
#include "models/content_item.h"

#include <QObject>

#include <functional>

using PageBuilder = std::function<QWidget *(const RouteState &)>;

// The arguments of "/board/:id", read from its path and query.
struct BoardRouteArgs {
    qint64 id = 0;
    PrompterType mode = PrompterType::ai;
    bool official = false;

    // None when the id is missing or not an integer (the route then shows an empty box).
    static std::optional<BoardRouteArgs> fromState(const RouteState &state);
};

// The argument of "/entertainment-board": the line opened on the interaction board.
struct EntertainmentBoardRouteExtra {
    qint64 contentId = 0;
    ContentItem content;
    PrompterType mode = PrompterType::yuleBoard;
    int type = 2;

    // The extra of a navigation, when it is one of these.
    static std::optional<EntertainmentBoardRouteExtra> fromState(const RouteState &state);
};
Q_DECLARE_METATYPE(EntertainmentBoardRouteExtra)

// Maps paths to screens. Three screens fill the window on their own (sign-in and the two
// boards); the others are inner screens of the main frame (the shell). Before every navigation
// the redirect sends an unmatched path to "/home" and, once the root navigator exists, every
// screen but "/home" and "/login" to "/login" while no token is stored.
class AppRouter : public QObject {
    Q_OBJECT
public:
    static AppRouter &instance();
    // What a route shows when it has no screen for its arguments: a box of no size.
    static QWidget *emptyPage();

    // Builds the root navigator (attached to navigatorKey) and goes to the start location "/".
    Navigator *buildRootNavigator(QWidget *parent);

    void go(const QString &location, const QVariant &extra = {});
    void push(const QString &location, const QVariant &extra = {});
    bool canPop() const;
    void pop();

    // The state of the screen on top (the inner screen when the frame is on top).
    std::optional<RouteState> currentState() const;
    QString currentPath() const;

    // Screens register their builder for their route; the shell builder wraps the shell's
    // navigator in the main frame.
    void setPageBuilder(const QString &pattern, PageBuilder builder);
    void setShellBuilder(std::function<QWidget *(Navigator *inner)> builder);

    // The route a location matches, with its parameters; fullPath empty when none matches.
    RouteState match(const QString &location, const QVariant &extra = {}) const;
    // The location to go to instead, or none to go ahead.
    std::optional<QString> redirect(const RouteState &state) const;

    // Forgets the navigators (tests).
    void resetForTests();

Q_SIGNALS:
    void navigated(const QString &location);

private:
    AppRouter();
    struct Route {
        QString pattern;
        bool inShell;
        PageBuilder builder;
    };
    RouteState resolve(const QString &location, const QVariant &extra) const;
    QWidget *buildPage(const RouteState &state) const;
    QWidget *buildShell(QWidget *inner, const RouteState &state);
    void show(const RouteState &state, bool pushed);

    QList<Route> routes_;
    std::function<QWidget *(Navigator *)> shellBuilder_;
    QPointer<Navigator> shellNavigator_;
    QString pendingLocation_; // navigations before the root navigator exists
};

inline AppRouter &appRouter() {
    return AppRouter::instance();
}
