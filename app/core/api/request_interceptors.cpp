/*
 * Adds the common headers to outgoing requests, judges replies by their JSON envelope and turns
 * failures into texts for the user. onResponse() marks a refused reply as badResponse, the one
 * kind for which onError() reads the body again. From there a reply saying that the account signed
 * in elsewhere starts the sign-out flow. The build number, the sign-out flag and the clear-user
 * handler live in one static state shared by all calls.
 */
#include "core/api/request_interceptors.h"

#include "core/api/error_message_model.h"
#include "core/json/json_reader.h"
#include "core/router/app_router.h"
#include "core/utils/log_utils.h"
#include "core/utils/system_ability.h"
#include "core/utils/toast_layer.h"
#include "core/utils/tool.h"

namespace {
struct InterceptorState {
    std::optional<QString> buildNumber;
    bool signingOut = false;
    std::function<void()> clearUser;
};

InterceptorState &state() {
    static InterceptorState instance;
    return instance;
}

std::optional<QString> storedToken() {
    std::optional<QString> token = SystemAbility::getLocalStorage<QString>(QStringLiteral("token"));
    // An empty stored token counts as none, so callers test only for presence.
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

// The envelope of a reply body, or none when the body is not a JSON object of that shape.
std::optional<ErrorMessageModel> envelopeOf(const QByteArray &body) {
    const Result<QJsonObject> json = parseJsonObject(body);
    if (!json.ok())
        return std::nullopt;
    const Result<ErrorMessageModel> model = ErrorMessageModel::fromJson(json.value());
    if (!model.ok())
        return std::nullopt;
    return model.value();
}

HttpExchange rejected(HttpExchange exchange, const QString &message) {
    exchange.error = HttpErrorKind::badResponse;
    exchange.message = message;
    return exchange;
}
} // namespace

void RequestInterceptors::setClearUserHandler(std::function<void()> handler) {
    state().clearUser = std::move(handler);
}

bool RequestInterceptors::signOutRunning() {
    return state().signingOut;
}

void RequestInterceptors::resetForTests() {
    // The clear-user handler is kept; only the cached build number and the flag are reset.
    state().buildNumber.reset();
    state().signingOut = false;
}

void RequestInterceptors::onRequest(HttpRequestSpec &spec) {
    // The token is added only for https, so it never goes out in clear text from here.
    if (const std::optional<QString> token = storedToken();
        token && spec.url.scheme() == QStringLiteral("https"))
        spec.headers.append(qMakePair(QByteArray("token"), token->toUtf8()));
    spec.headers.append(qMakePair(QByteArray("platform"), QByteArray("windows")));
    // Looked up once and kept. An empty build number is remembered too, and then the header is
    // left out.
    if (!state().buildNumber)
        state().buildNumber = SystemAbility::packageInfo().buildNumber;
    if (!state().buildNumber->isEmpty())
        spec.headers.append(qMakePair(QByteArray("versioncode"), state().buildNumber->toUtf8()));
}

HttpExchange RequestInterceptors::onResponse(HttpExchange exchange) {
    if (exchange.options.skipInterceptor())
        return exchange;
    const int status = exchange.response.status;
    // The message already in the exchange is kept; onError() words the text for such a status.
    if (status != 200 && status != 201)
        return rejected(exchange, exchange.message);
    // A reply with a "key" header is passed on as it is, without looking for an envelope.
    if (exchange.response.hasHeader("key"))
        return exchange;
    const std::optional<ErrorMessageModel> envelope = envelopeOf(exchange.response.body);
    if (!envelope) {
        LogUtils::e(
            QStringLiteral("[HTTP] 响应不是有效的信封 %1").arg(exchange.response.url.path()));
        return rejected(exchange, QStringLiteral("服务器响应格式错误"));
    }
    // The code is optional: a missing one does not equal kSuccess and is told apart just below.
    if (envelope->code == ErrorMessageModel::kSuccess)
        return exchange;
    if (!envelope->code) {
        LogUtils::e(QStringLiteral("[HTTP] 响应缺少 code %1").arg(exchange.response.url.path()));
        // A missing msg and an empty one are treated alike and give way to the fixed text.
        return rejected(exchange, envelope->msg.value_or(QString()).isEmpty()
                                      ? QStringLiteral("服务器响应缺少 code")
                                      : *envelope->msg);
    }
    return rejected(exchange, envelope->msg.value_or(QString()).isEmpty()
                                  ? QStringLiteral("服务器返回错误 %1").arg(*envelope->code)
                                  : *envelope->msg);
}

HttpExchange RequestInterceptors::onError(HttpExchange exchange) {
    switch (exchange.error) {
    case HttpErrorKind::connectionTimeout:
        exchange.message = QStringLiteral("网络超时");
        return exchange;
    case HttpErrorKind::connectionError:
        exchange.message = QStringLiteral("网络连接失败");
        return exchange;
    case HttpErrorKind::badResponse:
        break;
    default:
        // Time-outs while sending or receiving, certificate failures and cancels keep the message
        // they came with, and no toast is shown.
        return exchange;
    }
    const int status = exchange.response.status;
    const std::optional<ErrorMessageModel> envelope = envelopeOf(exchange.response.body);
    const bool signedInElsewhere =
        envelope && envelope->code == ErrorMessageModel::kSignedInElsewhere;
    QString text;
    if (status == 200) {
        // The returned future is not awaited: the reply goes back to its caller while the sign-out
        // dialog may still be open.
        if (signedInElsewhere)
            _errorNoAuthLogout();
        text = envelope ? envelope->msg.value_or(QString()) : QString();
    } else if (status == 404) {
        text = QStringLiteral("404:请求地址不存在");
    } else if (status == 500) {
        text = QStringLiteral("500:服务器内部错误");
    } else {
        // A 502, for example, gives "502:服务器未知错误"; whatever the body says is not shown.
        text = QStringLiteral("%1:服务器未知错误").arg(status);
    }
    // With status 200 the exchange keeps the message it came with, so a fallback text set by
    // onResponse() still reaches the caller even when the envelope has no msg and no toast
    // appears.
    if (status != 200)
        exchange.message = text;
    // The sign-out flow has its own dialog, so that case gets no toast.
    if (!text.isEmpty() && !signedInElsewhere)
        ToastLayer::instance().showText(text);
    return exchange;
}

Future<Unit> RequestInterceptors::_errorNoAuthLogout() {
    InterceptorState &flow = state();
    if (flow.signingOut)
        return Future<Unit>::ready(Unit{});
    flow.signingOut = true; // before anything is awaited: a second 4001 reply does nothing
    // Shared way out for the early returns: it lowers the flag again, so a later reply can start
    // the flow.
    const auto done = [] {
        state().signingOut = false;
        return Future<Unit>::ready(Unit{});
    };
    // Without a token nobody is signed in, as when a late reply arrives after the sign-out.
    if (!storedToken())
        return done();
    QPointer<QWidget> element = navigatorKey.currentContext();
    if (!element)
        return done();
    if (flow.clearUser)
        flow.clearUser();
    // Checked a second time because the handler may have destroyed the widget; the QPointer is
    // then null and there is nothing to show the dialog on.
    if (!element) {
        if (appRouter().canPop())
            appRouter().pop();
        return done();
    }
    CustomDialogRequest request;
    request.title = QStringLiteral("温馨提示");
    request.content = QStringLiteral("检测到当前账号已在其他电脑登录");
    request.showCancel = false;
    Future<Unit> finished;
    // The flag stays up while the dialog is open, so further replies of this kind do not open a
    // second one. It is lowered only after the dialog has been answered and the page popped.
    Tool::customDialog(element, request)
        .then(&AppRouter::instance(), [element, finished](const Result<bool> &) {
            if (element) {
                SystemAbility::removeLocalStorage(QStringLiteral("token"));
                SystemAbility::removeLocalStorage(QStringLiteral("user"));
            }
            if (appRouter().canPop())
                appRouter().pop();
            state().signingOut = false;
            finished.complete(Unit{});
        });
    return finished;
}
