#pragma once

#include "core/router/route_state.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

// A stack of pages: the top one is shown. The root navigator holds the full-window screens;
// the shell's navigator holds the inner screen of the main frame.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

    void push(QWidget *page, const RouteState &state);
    // Removes every page and shows this one alone.
    void replaceAll(QWidget *page, const RouteState &state);
    // The top page stays; only the state it answers for changes (the frame's inner screen).
    void setTopState(const RouteState &state);
    bool canPop() const { return entries_.size() > 1; }
    void pop();

    int depth() const { return int(entries_.size()); }
    QWidget *topPage() const;
    // The state of the top page, or none when the stack is empty.
    std::optional<RouteState> topState() const;

Q_SIGNALS:
    void changed();

private:
    struct Entry {
        QPointer<QWidget> page;
        RouteState state;
    };
    QStackedLayout *stack_;
    QList<Entry> entries_;
};

// The global handle of the router's root navigator: screens and dialogs that must appear over
// everything take their parent widget from it. Empty until the application root builds it.
class NavigatorKey {
public:
    Navigator *currentState() const { return navigator_; }
    QWidget *currentContext() const { return navigator_ ? navigator_->topPage() : nullptr; }
    void attach(Navigator *navigator) { navigator_ = navigator; }

private:
    QPointer<Navigator> navigator_;
};

extern NavigatorKey navigatorKey;
