/*
 * Keeps one socket to the relay and turns its text frames into signals. init() builds the socket
 * with callbacks that lead to setConnected() and _handleMessage(), which sorts the frames by their
 * type. A "message" frame goes through refusedByTheRelay() first and reaches handleDelivered()
 * only when it was not refused. Listeners follow the connection through changed() and the commands
 * through commandReceived().
 */
#include "provider/remote_provider.h"

#include "core/config/build_settings.h"
#include "core/json/json_reader.h"
#include "core/json/ordered_json.h"
#include "core/router/app_router.h"
#include "core/router/navigator.h"
#include "core/utils/log_utils.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"
#include "services/remote_command_check.h"
#include "services/web_socket_manager.h"

namespace {
// A relay frame is logged in full up to this size.
constexpr qsizetype kLoggedFrameChars = 4096;
} // namespace

RemoteProvider::RemoteProvider(QObject *parent)
    : QObject(parent) {}

// Deleted here, while the members still exist: the callbacks hold `this`, and one that ran during
// the socket's teardown would otherwise touch members already gone.
RemoteProvider::~RemoteProvider() {
    delete manager_;
}

void RemoteProvider::init(const QString &phone) {
    // Both must hold. A socket that is still connecting, or has lost its connection, is dropped
    // and replaced by a new one.
    if (manager_ && connected_)
        return;
    if (manager_) {
        manager_->close();
        // Deferred, because this call may come from a changed() listener and so from inside one of
        // the old socket's own callbacks.
        manager_->deleteLater();
    }
    WebSocketManagerCallbacks callbacks;
    callbacks.onConnected = [this] { setConnected(true); };
    callbacks.onDisconnected = [this] { setConnected(false); };
    // An error is only logged and shown; the connected flag is left to the other two callbacks.
    callbacks.onError = [](const QString &error) {
        LogUtils::d(QStringLiteral("socket连接") + error);
        ToastLayer::instance().showText(QStringLiteral("遥控器服务连接异常") + error);
    };
    callbacks.onMessage = [this](const QString &text) { _handleMessage(text); };
    const QString address =
        QStringLiteral("wss://") + BuildSettings::instance().relayHost + QStringLiteral("/socket");
    manager_ = new WebSocketManager(address, phone, callbacks, this);
    manager_->connect();
}

void RemoteProvider::sendMessage(const QString &tag, const QString &to, const QJsonValue &value,
                                 bool isMemory) {
    OrderedJsonObject command;
    // Keys without a value are sent as JSON null rather than left out, so each command has the
    // same five keys.
    command.insert(QStringLiteral("tag"), tag)
        .insert(QStringLiteral("value"), value)
        .insert(QStringLiteral("to"), to.isNull() ? QJsonValue() : QJsonValue(to))
        .insert(QStringLiteral("localMode"), QJsonValue())
        .insert(QStringLiteral("isMemory"), isMemory);
    // Tests for the socket object and not for connected_, so a command given while the socket is
    // still connecting is passed to it as well.
    if (!manager_)
        return;
    manager_->send(QString::fromUtf8(command.toJson()));
}

void RemoteProvider::close() {
    if (manager_) {
        manager_->close();
        manager_->deleteLater();
        // With the pointer cleared, later commands are dropped and the next init() starts from
        // nothing.
        manager_ = nullptr;
    }
    setConnected(false);
}

void RemoteProvider::updateRemoteRecord(bool) {
    Q_EMIT changed();
}

void RemoteProvider::setConnected(bool connected) {
    const bool was = connected_;
    connected_ = connected;
    // Only a repeated false is silent. False to true, true to false and a repeated true all
    // notify, so a renewed connection is announced even if no loss was seen before it.
    if (was != connected || connected)
        Q_EMIT changed();
}

// A frame that is not a JSON object costs a toast and leaves the socket open, while a readable one
// of unknown type closes it.
void RemoteProvider::_handleMessage(const QString &text) {
    LogUtils::i(QStringLiteral("响应-> ") + text.left(kLoggedFrameChars));
    const Result<QJsonObject> message = parseJsonObject(text.toUtf8());
    if (!message.ok()) {
        ToastLayer::instance().showText(QStringLiteral("遥控器接收指令错误") + message.error());
        Q_EMIT changed();
        return;
    }
    const QJsonValue type = message->value(QStringLiteral("type"));
    if (type == QLatin1String("connect")) {
        Q_EMIT connectReceived();
    } else if (type == QLatin1String("message")) {
        if (refusedByTheRelay(message.value()))
            return; // shown; nothing changed for the listeners
        // Emits commandReceived() from within, so listeners get the command before the changed()
        // below.
        handleDelivered(message.value());
    } else if (type == QLatin1String("close")) {
        if (manager_)
            manager_->close(); // for good; the reference and the flag stay until close()
    } else {
        // A missing type, or one that is not a string, ends here too.
        LogUtils::e(QStringLiteral("onData错误") + text.left(kLoggedFrameChars));
        if (manager_)
            manager_->close();
    }
    Q_EMIT changed();
}

bool RemoteProvider::refusedByTheRelay(const QJsonObject &message) {
    // The code is read before anything else: a refusal is shown even when the rest of the
    // message would not read.
    const QJsonValue code = message.value(QStringLiteral("code"));
    if (!code.isUndefined() && !code.isNull() && !JsonReader::integralValue(code))
        return false; // a mistyped code fails the reading of the whole message
    // An absent or null code gives no value and so counts as a refusal. Code 1 lets the message
    // through, 4001 opens the dialog, and another number such as 500 shows msg as a toast, or is
    // only logged when msg is empty.
    const std::optional<qint64> value = JsonReader::integralValue(code);
    if (value == 1)
        return false;
    const QString msg = message.value(QStringLiteral("msg")).toString();
    LogUtils::e(QStringLiteral("遥控消息失败 code=%1 %2")
                    .arg(value ? QString::number(*value) : QStringLiteral("无"), msg));
    if (value == 4001)
        signedInElsewhere(msg);
    else if (!msg.isEmpty())
        ToastLayer::instance().showText(msg);
    return true;
}

void RemoteProvider::handleDelivered(const QJsonObject &message) {
    const Result<ModelCommandRemote> command = ModelCommandRemote::fromJson(message);
    if (!command.ok()) {
        ToastLayer::instance().showText(QStringLiteral("遥控器接收指令错误") + command.error());
        return;
    }
    // A message without data or tag names no command, so it is dropped without a log line or
    // toast.
    if (!command->data || command->data->tag.isEmpty())
        return;
    const RemoteCommandCheck::Outcome outcome = RemoteCommandCheck::check(*command->data);
    switch (outcome.verdict) {
    case RemoteCommandCheck::Verdict::Pass: {
        // The result is const, so a copy takes the item returned by the check; listeners then work
        // with that item and not with the raw one.
        ModelCommandRemote checked = command.value();
        checked.data = outcome.item;
        Q_EMIT commandReceived(checked);
        return;
    }
    case RemoteCommandCheck::Verdict::Unknown:
        LogUtils::w(QStringLiteral("遥控指令: ") + outcome.reason);
        Q_EMIT commandReceived(command.value());
        return;
    case RemoteCommandCheck::Verdict::Reject:
        // A known command with values we cannot use: it must not act, and it is no reading
        // failure of the message, so it is only logged.
        LogUtils::e(QStringLiteral("遥控指令无效: ") + outcome.reason);
        return;
    }
}

void RemoteProvider::signedInElsewhere(const QString &msg) {
    CustomDialogRequest request;
    request.title = QStringLiteral("温馨提示");
    request.content = msg;
    // The answer is not looked at: however the dialog ends, the current page is popped, provided
    // the router has one to go back to.
    Tool::customDialog(navigatorKey.currentContext(), request).then(this, [](const Result<bool> &) {
        if (appRouter().canPop())
            appRouter().pop();
    });
}
