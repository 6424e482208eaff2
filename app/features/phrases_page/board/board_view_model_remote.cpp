// Remote commands on the board: sent in the controller role, obeyed on a controlled board.
// Every command is checked before it acts; a phone can neither move the read position out of
// the text nor store a broken prompter record.
#include "features/phrases_page/board/board_view_model.h"

#include "core/json/json_reader.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "models/model_command_remote.h"
#include "provider/remote_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "services/prompter_text_algorithm.h"
#include "services/remote_command_check.h"
#include "services/web_socket_manager.h" // remote_provider.h needs the complete type

#include <QJsonDocument>

namespace {

constexpr int kRemoteIndexScrollMs = 100;
// Limits what a log line or toast shows of a command, because a push may carry a whole script as
// its value.
constexpr int kMessageTextLimit = 200;

QString compactText(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void logIgnored(const QString &why, const RemoteItem &item) {
    LogUtils::w(QStringLiteral("[board] 忽略遥控指令 %1: %2")
                    .arg(why, compactText(item.toJson()).left(kMessageTextLimit)));
}

} // namespace

// Without a provider or on a closed board the command is silently dropped, so callers need not
// test for either.
void BoardViewModel::sendRemote(const QString &tag, const QJsonValue &value, bool isMemory) {
    if (_remoteProvider && !closed_)
        _remoteProvider->sendMessage(tag, userPhone(), value, isMemory);
}

// Commands are cut off before the connection closes, so none is handled during the shutdown.
void BoardViewModel::closeRemote() {
    disconnect(_remoteSubscription);
    if (_remoteProvider)
        _remoteProvider->close();
}

// Announces this board's role once connected: init_control for the controller, init_controled for
// the controlled board.
void BoardViewModel::handleRemoteConnect() {
    if (closed_ || !_remoteProvider)
        return;
    _remoteProvider->sendMessage(_isYuleRemote ? QStringLiteral("init_control")
                                               : QStringLiteral("init_controled"),
                                 QStringLiteral(""), userPhone());
}

// Runs a phone's command on a controlled board. A board in the controller role ignores commands,
// and so are messages marked as coming from "control", which carry no order for this side.
void BoardViewModel::handleRemoteCommand(const ModelCommandRemote &command) {
    if (closed_ || _isYuleRemote || !command.data)
        return;
    const RemoteItem &received = *command.data;
    if (received.from == QLatin1String("control"))
        return;
    const QString &tag = received.tag;
    // These three commands load a script, and _initMatchAlgorithm reads isMemory_ during that, so
    // it is set before the load starts. A missing flag counts as true.
    if (tag == QLatin1String("next") || tag == QLatin1String("pre") || tag == QLatin1String("push"))
        isMemory_ = received.isMemory.value_or(true);
    const RemoteCommandCheck::Outcome checked = RemoteCommandCheck::check(received);
    // An unknown command is shown on the screen, while a rejected one goes to the log alone.
    if (checked.verdict == RemoteCommandCheck::Verdict::Unknown) {
        ToastLayer::instance().showText(QStringLiteral("⚠️") +
                                        compactText(command.toJson()).left(kMessageTextLimit));
        return;
    }
    if (checked.verdict == RemoteCommandCheck::Verdict::Reject)
        return logIgnored(checked.reason, received);
    // From here on the values come from the checked item. The handlers below rely on this, for
    // example where handlePush reads a number without testing it.
    const RemoteItem &item = checked.item;
    // Signs match forwardOrBack, which announces a negative delta as fast_forward and a positive
    // one as fast_backward; both sides have to keep the same meaning.
    if (tag == QLatin1String("play"))
        play();
    else if (tag == QLatin1String("pause"))
        pause();
    else if (tag == QLatin1String("fast_forward"))
        forwardOrBack(-kKeyStepPx);
    else if (tag == QLatin1String("fast_backward"))
        forwardOrBack(kKeyStepPx);
    else if (tag == QLatin1String("reset"))
        reset();
    else if (tag == QLatin1String("next"))
        switchPrompter(SwitchWordType::next);
    else if (tag == QLatin1String("pre"))
        switchPrompter(SwitchWordType::pre);
    else if (tag == QLatin1String("setting"))
        handleSetting(item.value);
    else if (tag == QLatin1String("push"))
        handlePush(item.value);
    else if (tag == QLatin1String("aitext"))
        handleAiText(item.localMode, item.value);
    else if (tag == QLatin1String("current_match_index")) {
        // A value that cannot be read as a whole number leaves the position where it is. The index
        // is stored before the scroll, because scrollIfNeeded also reads currentIndex_.
        setCurrentIndex(clampIndex(JsonReader::integralValue(item.value).value_or(currentIndex_)));
        scrollIfNeeded(currentIndex_, kRemoteIndexScrollMs);
    }
}

// The settings arrive as JSON text inside a string value, so they are parsed a second time here.
void BoardViewModel::handleSetting(const QJsonValue &value) {
    const Result<QJsonObject> changes = parseJsonObject(value.toString().toUtf8());
    if (!changes.ok())
        return LogUtils::w(QStringLiteral("[board] 遥控设置无法读取: ") + changes.error());
    // The old configuration is read before the new one is stored; afterwards there would be no
    // previous font size to compare with.
    _tavrinSettingProvider->config().then(this, [this, changes = changes.value()](
                                                    const Result<ModelLiveConfig> &previous) {
        if (closed_)
            return;
        const double previousFontSize = previous.ok() ? previous->fontSizeValue : fontSizeValue_;
        _tavrinSettingProvider->setConfig(changes).then(
            this, [this, changes, previousFontSize](const Result<Unit> &saved) {
                if (!saved.ok())
                    LogUtils::e(QStringLiteral("保存遥控设置失败 %1 %2")
                                    .arg(saved.error(), QStringLiteral("handleSetting")));
                // Without a fontSizeValue in the changes the previous size is the default, so both
                // are equal and the list stays put. Going from 40 to 48 sends it back to the top,
                // as the old offset then points at other text.
                const double fontSize =
                    changes.value(QStringLiteral("fontSizeValue")).toDouble(previousFontSize);
                if (!closed_ && fontSize != previousFontSize)
                    scrollController_.jumpTo(0);
            });
    });
}

// Accepts several forms: a bare id, an object with the text itself, an object with an id alone,
// and an id with a folder index. A bare id is loaded like an ordinary script.
void BoardViewModel::handlePush(const QJsonValue &value) {
    if (!value.isObject())
        return void(getTextDetail(*JsonReader::integralValue(value)));
    const QJsonObject object = value.toObject();
    const QJsonValue content = object.value(QStringLiteral("content"));
    // Text sent along has no stored script behind it, hence id 0. Its type 2 makes
    // _initMatchAlgorithm start at the beginning.
    if (content.isString()) {
        WordItem item;
        item.id = 0;
        item.content = content.toString();
        item.type = 2;
        applyWordItem(item, 0);
        return;
    }
    const qint64 scriptId = *JsonReader::integralValue(object.value(QStringLiteral("id")));
    // An id without a folder key is requested as type 2, the value getTextDetail knows as
    // kPushedType. A key holding null goes on to the branch below.
    if (!object.contains(QStringLiteral("folderIndex")))
        return void(getTextDetail(scriptId, {std::nullopt, false, 2}));
    const QJsonValue folder = object.value(QStringLiteral("folderIndex"));
    // Null stores an empty preference; a number is stored as the new folder index.
    const PreferenceValue stored =
        folder.isNull() ? PreferenceValue{} : PreferenceValue{*JsonReader::integralValue(folder)};
    // The folder index is written before the script is loaded. A failed write is logged and does
    // not hold back the load.
    SystemAbility::saveLocalStorage(QStringLiteral("folderIndex"), stored)
        .then(this, [this, scriptId](const Result<Unit> &saved) {
            if (!saved.ok())
                LogUtils::e(QStringLiteral("保存文件夹序号失败 %1 %2")
                                .arg(saved.error(), QStringLiteral("handlePush")));
            if (!closed_)
                getTextDetail(scriptId);
        });
}

// Recognised text from the phone counts only in AI mode with the remote as its source; otherwise
// it would compete with the local recogniser.
void BoardViewModel::handleAiText(const QString &localMode, const QJsonValue &value) {
    if (!isAI_ || _mode != PrompterType::ai_remote)
        return;
    // The flag for the text's source is announced on its own, because onSpeechResult may return
    // without a signal, for instance when the match has not moved.
    if (localMode == QLatin1String("localIos")) {
        remoteTextLocal_ = true;
        emit changed();
        LogUtils::d(QStringLiteral("文本来自😊ios的遥控器本地识别event.data!.value"));
    } else {
        remoteTextOther_ = true;
        emit changed();
    }
    onSpeechResult(value.toString());
}

// Needs _remoteProvider to be set. The returned connection is the one closeRemote cuts; the
// connect handler stays attached and relies on its own closed_ check.
QMetaObject::Connection BoardViewModel::subscribeRemote() {
    connect(_remoteProvider, &RemoteProvider::connectReceived, this,
            &BoardViewModel::handleRemoteConnect);
    return connect(_remoteProvider, &RemoteProvider::commandReceived, this,
                   &BoardViewModel::handleRemoteCommand);
}
