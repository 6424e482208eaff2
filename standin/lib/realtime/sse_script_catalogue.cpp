/*
 * Turns a name into a ready SseScript: byName for the interaction streams, botByName for chat-bot
 * answers, both giving nullopt for an unknown name. Apart from endless and hugeLine, which build
 * their own, the branches fill in one script whose interval is set at the top and whose ending
 * stays Finish unless changed. The lists in names and botNames are kept by hand, so a new script
 * needs both a branch and a list entry.
 */
#include "realtime/sse_script_catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SseScriptCatalogue {

namespace {

constexpr int kEndlessIntervalMs = 10;
// At 10 ms a piece, 1000 pieces last about 10 seconds before the texts start over.
constexpr int kEndlessCycle = 1000;
constexpr int kLateFirstByteMs = 1500;
constexpr qsizetype kHugeLineBytes = (1 << 20) + 64;

QByteArray message(const QString &text) {
    return SseScript::event("message", text);
}

// The pieces are built once and replayed through repeat, so the script's ending is not reached.
SseScript endless() {
    SseScript script;
    script.intervalMs = kEndlessIntervalMs;
    script.repeat = true;
    for (int i = 0; i < kEndlessCycle; ++i)
        script.pieces.append(message(endlessPiece(i)));
    return script;
}

// 1,048,640 / 3 gives 349,546 characters, or 1,048,638 bytes of UTF-8: the text alone is 62 bytes
// over 1 MiB, before the JSON around it.
SseScript hugeLine() {
    SseScript script;
    const QString text(kHugeLineBytes / 3, QChar(0x8bdd)); // 3 bytes each in UTF-8
    script.pieces = {SseScript::event("start", QStringLiteral("长")), message(text),
                     SseScript::event("done", {})};
    return script;
}

// Takes any JSON value, so that a script can send content that is not a string. Unlike
// SseScript::event it puts no space after the colons; the event-stream format allows both.
QByteArray botDelta(const QJsonValue &content) {
    return "event:conversation.message.delta\ndata:" +
           QJsonDocument(QJsonObject{{"type", "answer"}, {"content", content}})
               .toJson(QJsonDocument::Compact) +
           "\n\n";
}

} // namespace

QStringList botNames() {
    return {QStringLiteral("bot-hold"), QStringLiteral("bot-break"),
            QStringLiteral("bot-non-string")};
}

std::optional<SseScript> botByName(const QString &name) {
    SseScript script;
    script.intervalMs = 10;
    script.pieces = {"event:conversation.chat.created\ndata:{}\n\n",
                     botDelta(QStringLiteral("第一段"))};
    if (name == QLatin1String("bot-hold")) {
        script.ending = SseScript::Ending::Hold;
    } else if (name == QLatin1String("bot-break")) {
        // Cut off inside a JSON string and without the blank line that closes an event, so the
        // reader is left holding an unfinished block when the connection breaks.
        script.pieces.append("event:conversation.message.delta\ndata:{\"content\":\"半");
        script.ending = SseScript::Ending::Abort;
    } else if (name == QLatin1String("bot-non-string")) {
        // The valid delta after the four odd ones shows whether a reader carried on past them.
        script.pieces += {botDelta(5),
                          botDelta(QJsonArray{QStringLiteral("x")}),
                          botDelta(QJsonObject{{"a", 1}}),
                          botDelta(QJsonValue::Null),
                          botDelta(QStringLiteral("第二段")),
                          "event:done\ndata:\"[DONE]\"\n\n"};
    } else {
        return std::nullopt;
    }
    return script;
}

// The modulo matches the replay: piece 1000 has the text of piece 0, so a reader can check any
// count from 0 up.
QString endlessPiece(int n) {
    return QStringLiteral("第%1句。").arg(n % kEndlessCycle);
}

QStringList names() {
    return {QStringLiteral("endless"),   QStringLiteral("error-mid-stream"),
            QStringLiteral("abort"),     QStringLiteral("http-500"),
            QStringLiteral("empty"),     QStringLiteral("markup"),
            QStringLiteral("huge-line"), QStringLiteral("late-first-byte"),
            QStringLiteral("hold")};
}

std::optional<SseScript> byName(const QString &name) {
    SseScript script;
    script.intervalMs = 20;
    const QByteArray start = SseScript::event("start", QStringLiteral("开始"));
    const QByteArray done = SseScript::event("done", {});
    if (name == QLatin1String("endless"))
        return endless();
    if (name == QLatin1String("error-mid-stream")) {
        // The error is an ordinary event here: done still follows and the body ends normally.
        script.pieces = {start, message(QStringLiteral("一半")), message(QStringLiteral("的话")),
                         SseScript::event("error", QStringLiteral("生成中断")), done};
    } else if (name == QLatin1String("abort")) {
        script.pieces = {start, message(QStringLiteral("断开前"))};
        script.ending = SseScript::Ending::Abort;
    } else if (name == QLatin1String("http-500")) {
        script.status = 500;
        script.pieces = {"internal error"};
    } else if (name == QLatin1String("empty")) {
        // With no pieces the writer sends the headers and, one interval later, goes straight to
        // the ending.
        script.pieces = {};
    } else if (name == QLatin1String("markup")) {
        script.pieces = {start, message(QStringLiteral("<b>粗体</b>&amp;")),
                         message(QStringLiteral("<img src=x onerror=alert(1)>\n第二行")), done};
    } else if (name == QLatin1String("huge-line")) {
        return hugeLine();
    } else if (name == QLatin1String("late-first-byte")) {
        script.firstByteDelayMs = kLateFirstByteMs;
        script.pieces = {start, message(QStringLiteral("迟到的")), message(QStringLiteral("回答")),
                         done};
    } else if (name == QLatin1String("hold")) {
        script.pieces = {start, message(QStringLiteral("等待中"))};
        script.ending = SseScript::Ending::Hold;
    } else {
        return std::nullopt;
    }
    return script;
}

} // namespace SseScriptCatalogue
