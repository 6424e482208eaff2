/*
 * Turns the lines of an event stream into callbacks. takeLine() keeps the latest event name until
 * a data line uses it up, and dispatch() decodes that line as a JSON object and picks the callback
 * by name. The done event only sets a flag: the owner learns of it from the return value and calls
 * done() itself.
 */
#include "core/api/interaction_sse_parser.h"

#include "core/json/json_reader.h"
#include "core/utils/log_utils.h"

namespace {
const QString kEventPrefix = QStringLiteral("event:");
const QString kDataPrefix = QStringLiteral("data:");
} // namespace

void InteractionSseCallbacks::done() const {
    if (context && onDone)
        onDone();
}
void InteractionSseCallbacks::error(const QString &text) const {
    if (context && onError)
        onError(text);
}
void InteractionSseCallbacks::message(const QString &text) const {
    if (context && onMessage)
        onMessage(text);
}
void InteractionSseCallbacks::start(const QString &text) const {
    if (context && onStart)
        onStart(text);
}

InteractionSseParser::InteractionSseParser(InteractionSseCallbacks callbacks)
    : callbacks_(std::move(callbacks)) {}

bool InteractionSseParser::takeLine(const QString &rawLine) {
    if (done_)
        return true;
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(':')))
        return false; // a blank line or a comment (which keeps the connection alive)
    if (line.startsWith(kEventPrefix)) {
        // A second event line before any data replaces the first name.
        event_ = line.mid(kEventPrefix.size()).trimmed();
    } else if (line.startsWith(kDataPrefix) && event_) {
        // The name is cleared before dispatch, so it is used up even when the data cannot be
        // decoded.
        const QString event = *std::exchange(event_, std::nullopt);
        dispatch(event, line.mid(kDataPrefix.size()).trimmed());
    }
    return done_;
}

void InteractionSseParser::dispatch(const QString &event, const QString &data) {
    const Result<QJsonObject> object = parseJsonObject(data.toUtf8());
    if (!object.ok()) {
        LogUtils::e(QStringLiteral("SSE 解析错误: ") + object.error());
        return;
    }
    const QJsonValue textValue = object->value(QStringLiteral("text"));
    const bool hasText = textValue.isString();
    // A missing or null text is allowed: start and message are then ignored, and error falls back
    // to a fixed text. A number or an object as text drops the event, whatever its name.
    if (!hasText && !textValue.isUndefined() && !textValue.isNull()) {
        LogUtils::e(QStringLiteral("SSE 解析错误: text 不是文本: ") +
                    JsonReader::typeName(textValue));
        return;
    }
    const QString text = textValue.toString();
    if (event == QLatin1String("start")) {
        if (hasText)
            callbacks_.start(text);
    } else if (event == QLatin1String("message")) {
        if (hasText)
            callbacks_.message(text);
    } else if (event == QLatin1String("error")) {
        callbacks_.error(hasText ? text : QStringLiteral("未知错误"));
    } else if (event == QLatin1String("done")) {
        done_ = true;
    }
}
