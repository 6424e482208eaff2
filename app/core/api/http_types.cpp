#include "core/api/http_types.h"

#include <QHash>

bool HttpResponse::hasHeader(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

struct CancelToken::State {
    bool cancelled = false;
    int nextId = 0;
    QHash<int, std::function<void()>> actions;
};

CancelToken::CancelToken()
    : state_(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    if (state_->cancelled)
        return;
    state_->cancelled = true;
    const auto actions = std::exchange(state_->actions, {});
    for (const auto &action : actions)
        action();
}

bool CancelToken::isCancelled() const {
    return state_->cancelled;
}

int CancelToken::onCancel(std::function<void()> action) const {
    if (state_->cancelled) {
        action();
        return -1;
    }
    const int id = state_->nextId++;
    state_->actions.insert(id, std::move(action));
    return id;
}

void CancelToken::forget(int id) const {
    state_->actions.remove(id);
}
