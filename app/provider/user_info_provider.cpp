/*
 * Keeps the current user in memory and in the preference "user", and falls back to that stored
 * copy when a fetch brings no account. A fetch runs from assign through keepFetched or
 * useCachedUser, and every path ends in finish. The counter generation_, raised by setNull, ties a
 * fetch to the sign-in it began under.
 */
#include "provider/user_info_provider.h"

#include "core/api/api.h"
#include "core/api/request_interceptors.h"
#include "core/json/json_reader.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"

#include <QPointer>

namespace {
const QString kCacheKey = QStringLiteral("user");
} // namespace

UserInfoProvider::UserInfoProvider(QObject *parent)
    : QObject(parent) {
    // The signed-in-elsewhere flow of the HTTP layer clears the user before its dialog.
    RequestInterceptors::setClearUserHandler([self = QPointer<UserInfoProvider>(this)] {
        // The handler stays registered with the HTTP layer on its own, so it holds a guarded
        // pointer that turns null once the provider is destroyed.
        if (self)
            self->setNull();
    });
}

Future<Unit> UserInfoProvider::assign() {
    Future<Unit> done;
    // Taken before the request starts. If it is 0 here and setNull runs meanwhile, the reply finds
    // 1 and is ignored.
    const quint64 generation = generation_;
    Api::apiGetUserInfo().then(
        this, [this, generation, done](const Result<ModelUserInfo> &fetched) {
            if (generation != generation_) {
                // A stale reply still completes the future, or whoever waits on assign would wait
                // for ever.
                finish(done);
                return;
            }
            if (fetched.ok() && fetched->user) {
                keepFetched(fetched.value(), generation, done);
                return;
            }
            // A success reply without the account is no user: it must not replace the cache.
            lastFetchError_ = fetched.ok() ? QStringLiteral("回复中没有用户记录") : fetched.error();
            LogUtils::e(QStringLiteral("获取用户信息失败 ") + *lastFetchError_);
            useCachedUser();
            finish(done);
        });
    return done;
}

void UserInfoProvider::keepFetched(const ModelUserInfo &fetched, quint64 generation,
                                   const Future<Unit> &done) {
    lastFetchError_.reset();
    // The cache holds the account only: the token lives in its own preference, and the
    // account's map form never carries the password.
    ModelUserInfo cache;
    cache.user = fetched.user;
    const QString text = QString::fromUtf8(cache.toJson().toJson());
    SystemAbility::saveLocalStorage(kCacheKey, text)
        .then(this, [this, fetched, generation, done](const Result<Unit> &saved) {
            // Compared again because setNull may have run during the save. On success user_ takes
            // the whole reply, token included, though the cache has only the account.
            if (generation == generation_) {
                if (saved.ok())
                    user_ = fetched;
                else
                    useCachedUser();
            }
            finish(done);
        });
}

void UserInfoProvider::useCachedUser() {
    const std::optional<QString> text = SystemAbility::getLocalStorage<QString>(kCacheKey);
    if (!text) {
        user_.reset();
        return;
    }
    const Result<QJsonObject> json = parseJsonObject(text->toUtf8());
    const Result<ModelUserInfo> cached = json.ok() ? ModelUserInfo::fromJson(json.value())
                                                   : Result<ModelUserInfo>::failure(json.error());
    if (!cached.ok()) {
        LogUtils::i(QStringLiteral("缓存用户信息") + cached.error());
        // An unreadable cache leaves user_ as it was, whereas a missing one clears it.
        return;
    }
    user_ = cached.value();
}

void UserInfoProvider::finish(const Future<Unit> &done) {
    // Listeners are told first, so they have reacted by the time the future completes.
    emit changed();
    done.complete(Unit{});
}

void UserInfoProvider::setNull() {
    ++generation_;
    user_.reset();
    emit changed();
}
