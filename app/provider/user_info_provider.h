#pragma once

#include "core/async/future.h"
#include "models/model_user_info.h"

#include <QObject>

#include <optional>

// The signed-in user for the whole run. Fetched after start-up, on window restore and after
// sign-in; when the service cannot be reached, the user cached by the last successful fetch
// stands in, so the program starts offline with the last known user.
class UserInfoProvider : public QObject {
    Q_OBJECT
public:
    explicit UserInfoProvider(QObject *parent = nullptr);

    // None before the first fetch, after sign-out and after a signed-in-elsewhere reply.
    const std::optional<ModelUserInfo> &user() const { return user_; }

    // Fetches the user and caches it (without token, device fields or password) under the
    // preference "user"; falls back to that cache. Never fails; notifies once at the end.
    Future<Unit> assign();
    // Why the last fetch fell back to the cache; none when it brought the account.
    const std::optional<QString> &lastFetchError() const { return lastFetchError_; }
    // Forgets the user and notifies; a fetch still in flight then keeps nothing.
    void setNull();

Q_SIGNALS:
    void changed();

private:
    void keepFetched(const ModelUserInfo &fetched, quint64 generation, const Future<Unit> &done);
    void useCachedUser();
    void finish(const Future<Unit> &done);

    std::optional<ModelUserInfo> user_;
    std::optional<QString> lastFetchError_;
    // Counts sign-outs: a fetch that was in flight when the user was cleared must not bring the
    // user (or the cache) back.
    quint64 generation_ = 0;
};
