/*
 * Keeps a list of page entries in step with a QStackedLayout, so that the last entry is the page
 * on screen. Pushing, popping, replacing and changing the top state each emit changed(). A call
 * that finds nothing to do returns without the signal.
 */
#include "core/router/navigator.h"

#include <QStackedLayout>

NavigatorKey navigatorKey;

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
    , stack_(new QStackedLayout(this)) {
    stack_->setContentsMargins(0, 0, 0, 0);
}

void Navigator::push(QWidget *page, const RouteState &state) {
    stack_->addWidget(page);
    stack_->setCurrentWidget(page);
    entries_.append({page, state});
    Q_EMIT changed();
}

void Navigator::replaceAll(QWidget *page, const RouteState &state) {
    const QList<Entry> old = std::exchange(entries_, {});
    // The new page goes in before the old ones leave, so the layout has a page to show throughout.
    push(page, state);
    for (const Entry &entry : old)
        if (entry.page && entry.page != page) {
            stack_->removeWidget(entry.page);
            // Deferred, so a page can ask for its own replacement from one of its slots.
            entry.page->deleteLater();
        }
}

void Navigator::setTopState(const RouteState &state) {
    if (entries_.isEmpty())
        return;
    entries_.last().state = state;
    Q_EMIT changed();
}

void Navigator::pop() {
    if (!canPop())
        return;
    const Entry top = entries_.takeLast();
    if (top.page) {
        stack_->removeWidget(top.page);
        top.page->deleteLater();
    }
    stack_->setCurrentWidget(entries_.last().page);
    Q_EMIT changed();
}

QWidget *Navigator::topPage() const {
    return entries_.isEmpty() ? nullptr : entries_.last().page.data();
}

std::optional<RouteState> Navigator::topState() const {
    if (entries_.isEmpty())
        return std::nullopt;
    return entries_.last().state;
}
