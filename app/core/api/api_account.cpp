// General and account endpoints.
#include "core/api/api.h"
#include "core/api/api_reading.h"

using namespace ApiReading;

namespace {
// Holds the one receiver shared by setAsrConfigReceiver and apiHome. As a function-local static it
// is built on first use, so registration doesn't depend on the start-up order of other globals. It
// is empty until set, and apiHome tests for that.
std::function<void(const std::optional<AsrConfig> &)> &asrConfigReceiver() {
    static std::function<void(const std::optional<AsrConfig> &)> receiver;
    return receiver;
}

// An absent text becomes JSON null, so its key stays in the body. A present but empty text goes
// out as "", which is a different value.
QJsonValue orNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue();
}
} // namespace

// These texts are sent as the `type` parameter of apiWordFindOne, so they are part of the request
// format and not just labels.
QString switchWordTypeName(SwitchWordType type) {
    return type == SwitchWordType::pre ? QStringLiteral("pre") : QStringLiteral("next");
}

// apiSendUse sends this text to the service. Renaming an enumerator must leave its text alone, or
// the use is counted under another name. The switch has no default, which lets a compiler warn
// when a new enumerator has no case.
QString appFunctionName(AppFunction function) {
    switch (function) {
    case AppFunction::boardConstantSpeedPrompter:
        return QStringLiteral("boardConstantSpeedPrompter");
    case AppFunction::boardLocalMicAIPrompter:
        return QStringLiteral("boardLocalMicAIPrompter");
    case AppFunction::boardRemoteMicAIPrompter:
        return QStringLiteral("boardRemoteMicAIPrompter");
    case AppFunction::gameAIBoard:
        return QStringLiteral("gameAIBoard");
    case AppFunction::gameAIBoardRemote:
        return QStringLiteral("gameAIBoardRemote");
    case AppFunction::gameAIBoardRemoteMic:
        return QStringLiteral("gameAIBoardRemoteMic");
    case AppFunction::gameConstantSpeedBoard:
        return QStringLiteral("gameConstantSpeedBoard");
    case AppFunction::remoteControl:
        return QStringLiteral("remoteControl");
    }
    // Reached just for a value outside the enumerators, and gives a null string.
    return {};
}

// Replaces any earlier receiver; an empty function switches the hand-over off. A home reply that
// arrived before registration is not replayed, so register before calling apiHome.
void Api::setAsrConfigReceiver(std::function<void(const std::optional<AsrConfig> &)> receiver) {
    asrConfigReceiver() = std::move(receiver);
}

// Completes its own future instead of returning the one from record, which leaves room to hand out
// the dictation configuration first.
Future<ModelBannerList> Api::apiHome() {
    Future<ModelBannerList> result;
    record<ModelBannerList>(DioManager::getInstance().get(QStringLiteral("/api/index/index")))
        .then(context(), [result](const Result<ModelBannerList> &home) {
            // Runs before result.complete, so whoever waits for the home data finds the
            // configuration already delivered. A failed request skips the receiver, which then
            // keeps what it had.
            if (home.ok() && asrConfigReceiver())
                asrConfigReceiver()(home->asrConfig);
            result.complete(home);
        });
    return result;
}

Future<Unit> Api::apiSendUse(AppFunction function) {
    return none(DioManager::getInstance().post(
        QStringLiteral("/api/index/funStat"),
        QJsonObject{{QStringLiteral("appFunction"), appFunctionName(function)}}));
}

Future<ModelSetting> Api::apiGetSetting() {
    return record<ModelSetting>(
        DioManager::getInstance().post(QStringLiteral("/api/ajax/setting"), QJsonObject()));
}

// ApiBot::apiAi calls this before each chat and uses the text as its bearer token.
Future<QString> Api::apiGetCozeToken() {
    return map<QString>(DioManager::getInstance().get(QStringLiteral("/api/ajax/getAccessToken")),
                        [](const HttpResponse &response) -> Result<QString> {
                            const Result<QJsonObject> data = dataObject(response);
                            if (!data.ok())
                                return fail(data.error());
                            const QJsonValue token = data->value(QStringLiteral("accessToken"));
                            // toString() would turn a missing or numeric token into an empty
                            // string, and the error would then surface later as a refused chat.
                            // Checking the type reports it here.
                            if (!token.isString())
                                return fail(
                                    QStringLiteral("getAccessToken: accessToken expected text"));
                            return token.toString();
                        });
}

// Returns the whole reply unread, unlike the methods that go through record or none; the caller
// takes out what it needs.
Future<HttpResponse> Api::apiCaptcha() {
    return DioManager::getInstance().get(QStringLiteral("/api/ajax/getCaptcha"));
}

Future<HttpResponse> Api::apiSms(const QVariantMap &parameters) {
    return DioManager::getInstance().get(QStringLiteral("/api/ajax/sendSms"), {parameters, {}});
}

Future<ModelUserInfo> Api::apiGetUserInfo() {
    return record<ModelUserInfo>(
        DioManager::getInstance().get(QStringLiteral("/api/passport/userinfo")));
}

Future<ModelUserInfo> Api::apiLogin(const QJsonObject &parameters) {
    return record<ModelUserInfo>(
        DioManager::getInstance().post(QStringLiteral("/api/passport/pcLogin"), parameters));
}

Future<Unit> Api::apiUpdateUserInfo(const QJsonObject &parameters) {
    return none(DioManager::getInstance().post(QStringLiteral("/api/passport/update"), parameters));
}

Future<Unit> Api::apiLogout() {
    return none(DioManager::getInstance().get(QStringLiteral("/api/passport/logout")));
}

// Both keys are always in the body, with null for the one the caller doesn't have.
Future<Unit> Api::apiUnbindDevice(const std::optional<QString> &deviceId,
                                  const std::optional<QString> &deviceName) {
    return none(DioManager::getInstance().post(
        QStringLiteral("/api/passport/unbindDevice"),
        QJsonObject{{QStringLiteral("deviceId"), orNull(deviceId)},
                    {QStringLiteral("deviceName"), orNull(deviceName)}}));
}

Future<ModelVersion> Api::apiVersion() {
    return record<ModelVersion>(
        DioManager::getInstance().get(QStringLiteral("/api/common/version")));
}

Future<ModelLiveLesson> Api::apiCoursePcIndex() {
    return map<ModelLiveLesson>(
        DioManager::getInstance().get(QStringLiteral("/api/course/pcIndex")),
        [](const HttpResponse &response) -> Result<ModelLiveLesson> {
            const Result<QJsonObject> body = bodyObject(response);
            if (!body.ok())
                return fail(body.error());
            // A missing key gives an undefined value, which is neither object nor array and so
            // ends as an empty list below. Only an unreadable body or a bad page object can fail.
            const QJsonValue data = body->value(QStringLiteral("data"));
            // The page object carries its own inner `data` list, so a bare list is wrapped to the
            // same shape: [a, b] becomes {"data": [a, b]}, and one parser serves both.
            if (data.isObject())
                return ModelLiveLesson::fromJson(data.toObject());
            // A bare list is the page's lessons without counts.
            return ModelLiveLesson::fromJson(QJsonObject{
                {QStringLiteral("data"), data.isArray() ? data.toArray() : QJsonArray()}});
        });
}
