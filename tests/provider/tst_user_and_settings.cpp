#include "standin_fixture.h"
#include "standin_seed.h"

#include "core/api/request_interceptors.h"
#include "core/json/json_reader.h"
#include "core/router/app_router.h"
#include "core/utils/overlay_dialog.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "provider/folder_mixin.h"
#include "provider/set_provider.h"
#include "provider/user_info_provider.h"
#include "test_support.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <memory>

namespace {
QByteArray json(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Returns the stored text unparsed, so tests can search it for leaked strings and compare it
// exactly. A missing entry reads as an empty string, the same as an entry that is stored empty.
QString cachedUserText() {
    return SystemAbility::getLocalStorage<QString>("user").value_or(QString());
}

OverlayDialog *openDialog() {
    // allWidgets covers child widgets as well as windows, so the dialog is found whatever its
    // parent is. With none open the result is null, which lets QTRY_VERIFY poll this function.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *dialog = qobject_cast<OverlayDialog *>(widget); dialog && dialog->isOpen())
            return dialog;
    }
    return nullptr;
}

StandinFault reply(int status, const QByteArray &body) {
    StandinFault fault;
    fault.status = status;
    fault.body = body;
    return fault;
}

// An HTTP-level failure. The tests that need a refusal by the service itself send status 200 with
// code 0 instead.
const StandinFault kServerDown = reply(500, "{}");
} // namespace

class TestUserAndSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row. When the check here fails, Qt Test does
    // not run the test function, so the tests may use standin_ without a null check.
    void init() {
        standin_ = std::make_unique<StandinFixture>();
        QVERIFY2(standin_->started(), qPrintable(standin_->error()));
    }
    void cleanup() {
        // The toast layer is a singleton that outlives the fixture, so toasts still showing would
        // otherwise reach into the next test.
        ToastLayer::instance().dismissAll();
        standin_.reset();
    }

    void fetchedUserIsKeptAndCachedWithoutSecrets() {
        const QString token = standin_->signInDemo();
        UserInfoProvider provider;
        // The spy is connected before assign, so its count covers the whole fetch.
        QSignalSpy changed(&provider, &UserInfoProvider::changed);
        QVERIFY(waitFor(provider.assign()).ok());
        QCOMPARE(changed.size(), 1);
        QVERIFY(provider.user() && provider.user()->user);
        QCOMPARE(provider.user()->user->phone, StandinDemo::phone());
        QCOMPARE(provider.user()->token, token); // as the service sent it

        const QString cache = cachedUserText();
        const QJsonObject cached = QJsonDocument::fromJson(cache.toUtf8()).object();
        // The four keys are the ones checked below. isNull is false for a key that is absent, so
        // token, deviceId and deviceName must be present and hold JSON null, not merely be left
        // out.
        QCOMPARE(cached.keys().size(), 4);
        QVERIFY(cached.value("token").isNull());
        QVERIFY(cached.value("deviceId").isNull());
        QVERIFY(cached.value("deviceName").isNull());
        QCOMPARE(cached.value("user").toObject().value("phone").toString(), StandinDemo::phone());
        // Searching the raw text finds a leaked value at any depth, which a lookup by key would
        // not.
        QVERIFY(!cache.contains("password"));
        QVERIFY(!cache.contains("server-side-hash"));
        QVERIFY(!cache.contains(token));
    }

    void offlineStartUsesTheCachedUser() {
        standin_->signInDemo();
        {
            // This provider fills the cache and is destroyed before the fault is injected, so the
            // second one starts without a user and has to take it from storage.
            UserInfoProvider online;
            waitFor(online.assign());
        }
        standin_->api().injectFault("/api/passport/userinfo", kServerDown);
        UserInfoProvider provider;
        QSignalSpy changed(&provider, &UserInfoProvider::changed);
        QVERIFY(waitFor(provider.assign()).ok());
        QCOMPARE(changed.size(), 1);
        QVERIFY(provider.user() && provider.user()->user);
        QCOMPARE(provider.user()->user->phone, StandinDemo::phone());
        // The cache holds null in place of the token, so a user restored from it has an empty one.
        QVERIFY(provider.user()->token.isEmpty());
    }

    // The service says "success" but hands back something else than the account: a failure,
    // and the cached account (nickname, phone) survives it.
    void successWithoutTheRecordKeepsTheCache_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("text") << QJsonValue("ok");
        QTest::newRow("empty-object") << QJsonValue(QJsonObject());
        QTest::newRow("object-without-user") << QJsonValue(QJsonObject{{"token", "t"}});
        // A default QJsonValue is JSON null, so the reply still has a "data" key.
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("list") << QJsonValue(QJsonArray{1, 2});
    }
    void successWithoutTheRecordKeepsTheCache() {
        QFETCH(QJsonValue, data);
        standin_->signInDemo();
        {
            UserInfoProvider online;
            waitFor(online.assign());
        }
        // Taken after a good fetch and checked for the phone number, so the later comparison
        // cannot pass on two empty texts.
        const QString cache = cachedUserText();
        QVERIFY(cache.contains(StandinDemo::phone()));
        // Status 200 with code 1 passes for success, which leaves the shape of "data" as the only
        // reason for the fetch to fail.
        standin_->api().injectFault("/api/passport/userinfo",
                                    reply(200, json({{"code", 1}, {"msg", "ok"}, {"data", data}})));
        UserInfoProvider provider;
        QVERIFY(waitFor(provider.assign()).ok());
        // Equal text shows that the bad answer neither cleared the entry nor replaced it with
        // something else.
        QCOMPARE(cachedUserText(), cache);
        QVERIFY(provider.user() && provider.user()->user);
        QCOMPARE(provider.user()->user->phone, StandinDemo::phone());
        QVERIFY(standin_->log().contains(QStringLiteral("E: 获取用户信息失败 ")));
    }

    void failureWithoutCacheKeepsNothingAndStillNotifies() {
        UserInfoProvider provider; // no token: the service refuses
        QSignalSpy changed(&provider, &UserInfoProvider::changed);
        QVERIFY(waitFor(provider.assign()).ok());
        // The signal fires although there was no user before or after. It tells listeners that a
        // fetch has ended, not that the user differs.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!provider.user());
    }

    void unreadableCacheIsLoggedAndTheUserStays() {
        standin_->signInDemo();
        UserInfoProvider provider;
        waitFor(provider.assign());
        // The JSON breaks off after the key, so it cannot be parsed. The write is waited for, so
        // that the broken text is in place before the next assign.
        QVERIFY(
            waitFor(SystemAbility::saveLocalStorage("user", QStringLiteral("{\"user\":"))).ok());
        standin_->api().injectFault("/api/passport/userinfo", kServerDown);
        QSignalSpy changed(&provider, &UserInfoProvider::changed);
        QVERIFY(waitFor(provider.assign()).ok());
        QCOMPARE(changed.size(), 1);
        // The server fails and the cache is unreadable, so the user from the first assign has to
        // stay in memory.
        QVERIFY(provider.user() && provider.user()->user);
        QVERIFY2(standin_->log().contains("I: 缓存用户信息"), qPrintable(standin_->log()));
    }

    void setNullForgetsTheUser() {
        standin_->signInDemo();
        UserInfoProvider provider;
        waitFor(provider.assign());
        // Created after the fetch, so the one signal counted belongs to setNull. There is no wait
        // before the check: the signal has to be emitted before setNull returns.
        QSignalSpy changed(&provider, &UserInfoProvider::changed);
        provider.setNull();
        QCOMPARE(changed.size(), 1);
        QVERIFY(!provider.user());
    }

    // A sign-out while the fetch is on its way wins: the late answer brings nobody back.
    void signOutDuringAFetchKeepsNothing_data() {
        QTest::addColumn<bool>("fetchFails");
        QTest::newRow("fetch-succeeds") << false;
        QTest::newRow("fetch-fails-with-cache") << true;
    }
    void signOutDuringAFetchKeepsNothing() {
        QFETCH(bool, fetchFails);
        standin_->signInDemo();
        UserInfoProvider provider;
        waitFor(provider.assign());
        // The first assign has cached the user. Emptying the entry lets the last check tell
        // whether the late answer wrote it again.
        waitFor(SystemAbility::removeLocalStorage("user"));
        // The failing row gets a readable cache entry, so there is a user the fallback could
        // wrongly restore.
        if (fetchFails)
            QVERIFY(waitFor(SystemAbility::saveLocalStorage(
                                "user", QStringLiteral(R"({"user":{"phone":"1"}})")))
                        .ok());
        if (fetchFails)
            standin_->api().injectFault("/api/passport/userinfo", kServerDown);
        // The future is kept and not yet waited for, so setNull is called while the fetch is still
        // pending.
        const Future<Unit> fetch = provider.assign();
        provider.setNull();
        QVERIFY(waitFor(fetch).ok());
        QVERIFY(!provider.user());
        // When the fetch succeeds the entry must still be empty; when it fails the planted entry
        // must still be there. Hence the comparison with !fetchFails.
        QCOMPARE(cachedUserText().isEmpty(), !fetchFails); // nothing new was cached
    }

    void signedInElsewhereClearsTheUserForGood() {
        QWidget window;
        // The dialog expected below needs a navigator in a visible window, so both are set up
        // before the fetch.
        appRouter().buildRootNavigator(&window);
        window.show();
        standin_->signInDemo();
        UserInfoProvider provider;
        waitFor(provider.assign());
        QVERIFY(provider.user());

        standin_->api().signInElsewhere(1);
        QVERIFY(waitFor(provider.assign()).ok());
        QVERIFY(!provider.user()); // the cache is still stored until the dialog closes
        QTRY_VERIFY(openDialog());
        // openDialog searches again here; the wait just above has shown that a dialog is open, so
        // the result is not null.
        openDialog()->accept();
        // Accepting the dialog starts a sign-out that finishes later. The cache is checked after
        // it ends, since an earlier look could still find the entry.
        QTRY_VERIFY(!RequestInterceptors::signOutRunning());
        QVERIFY(cachedUserText().isEmpty());
        QVERIFY(!provider.user());
    }

    void settingsArriveAndNotify() {
        SetProvider provider;
        QSignalSpy changed(&provider, &SetProvider::changed);
        // No setting exists until the first assign, so users of the provider have to handle null.
        // The fetch below works without signing in.
        QVERIFY(!provider.setting());
        QVERIFY(waitFor(provider.assign()).ok());
        QCOMPARE(changed.size(), 1);
        QVERIFY(provider.setting() && provider.setting()->config);
        QCOMPARE(provider.setting()->config->numberOfCharactersToCut, QStringLiteral("12"));
    }

    void failedSettingsFetchToastsAndKeepsTheEarlierSettings() {
        SetProvider provider;
        waitFor(provider.assign());
        // Both spies start after the good fetch, so they record just the failing one.
        QSignalSpy changed(&provider, &SetProvider::changed);
        QSignalSpy toasts(&ToastLayer::instance(), &ToastLayer::toastShown);
        standin_->api().injectFault("/api/ajax/setting",
                                    reply(200, json({{"code", 0}, {"msg", "维护中"}})));
        QVERIFY(waitFor(provider.assign()).ok());
        // Unlike the user provider, this one stays silent on failure: the earlier settings stay
        // and the user sees a toast.
        QCOMPARE(changed.size(), 0);
        QVERIFY(provider.setting() && provider.setting()->config);
        QTRY_VERIFY(!toasts.isEmpty());
        // The toast is the fixed prefix with the service's own msg directly behind it, with no
        // separator.
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("获取系统配置失败维护中"));
    }

    void folderLoaderAsksForTheFirstHundred() {
        standin_->signInDemo();
        FolderMixin loader;
        // Holding the future in a variable keeps it alive for as long as read is used.
        const Future<QList<ModelFolder>> folders = loader.getFoldersMixin();
        const Result<QList<ModelFolder>> &read = waitFor(folders);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read->size(), 3);
        QCOMPARE(read->first().title, QStringLiteral("直播话术"));
        const auto requests = standin_->requestsTo("/api/folder/index");
        QCOMPARE(requests.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(requests.first().body).object();
        // toInt gives 0 for a missing value or a string, so these checks also require that page
        // and limit are sent as JSON numbers.
        QCOMPARE(body.value("page").toInt(), 1);
        QCOMPARE(body.value("limit").toInt(), 100);
    }

    void folderLoaderPassesTheErrorOn() {
        standin_->signInDemo();
        standin_->api().injectFault("/api/folder/index",
                                    reply(200, json({{"code", 0}, {"msg", "文件夹读取失败"}})));
        FolderMixin loader;
        const Future<QList<ModelFolder>> folders = loader.getFoldersMixin();
        // The msg of the service comes through unchanged, without a prefix such as the settings
        // toast has.
        QCOMPARE(waitFor(folders).error(), QStringLiteral("文件夹读取失败"));
    }

private:
    // Rebuilt for each test and destroyed in cleanup, so faults and sign-ins do not carry over.
    std::unique_ptr<StandinFixture> standin_;
};

QTEST_MAIN(TestUserAndSettings)
#include "tst_user_and_settings.moc"
