/*
 * Looks up reply headers, runs cancel actions and sorts failure texts. Copies of a token share one
 * State, so an action registered through one copy runs when another copy is cancelled.
 */
#include "core/api/http_types.h"

#include <QHash>
#include <QStringList>

bool HttpResponse::hasHeader(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first match wins: of two Set-Cookie pairs only the first value comes back. A missing header
// and an empty one give the same result; hasHeader() tells them apart.
QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

struct HttpCancelToken::State {
    bool cancelled = false;
    int nextId = 0;
    QHash<int, std::function<void()>> actions;
};

HttpCancelToken::HttpCancelToken()
    : state_(std::make_shared<State>()) {}

void HttpCancelToken::cancel() const {
    if (state_->cancelled)
        return;
    state_->cancelled = true;
    // The actions leave the hash before they run, because one may call forget(), as
    // InteractionSseSession::finish() does, and would change the hash during the loop.
    const auto actions = std::exchange(state_->actions, {});
    for (const auto &action : actions)
        action();
}

bool HttpCancelToken::isCancelled() const {
    return state_->cancelled;
}

int HttpCancelToken::onCancel(std::function<void()> action) const {
    if (state_->cancelled) {
        action();
        // Ids count up from 0, so -1 matches no entry and forget(-1) removes nothing.
        return -1;
    }
    const int id = state_->nextId++;
    state_->actions.insert(id, std::move(action));
    return id;
}

void HttpCancelToken::forget(int id) const {
    state_->actions.remove(id);
}

// Compares whole texts: a reworded or prefixed message no longer matches.
bool HttpText::isUnreachable(const QString &error) {
    static const QStringList unreported = {QStringLiteral("网络连接失败"),
                                           QStringLiteral("网络超时"),
                                           receiveTimeout(),
                                           sendTimeout(),
                                           badCertificate(),
                                           notTls()};
    return unreported.contains(error);
}
