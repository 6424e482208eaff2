// The chat bot's answers on the interaction board: asked on the current topic, streamed into
// the lower panel through a StreamTextBuffer, and reported back to the service.
#include "core/api/api.h"
#include "core/api/api_bot.h"
#include "core/config/build_settings.h"
#include "core/json/json_reader.h"
#include "core/utils/log_utils.h"
#include "core/utils/text_controller.h"
#include "features/entertainment_board/entertainment_voice_search.h"
#include "features/entertainment_board/stream_text_buffer.h"
#include "provider/set_provider.h"
#include "provider/user_info_provider.h"

// An id from the settings wins over the build's own; an empty one counts as not set. Each level is
// checked first, since the settings may not be there yet.
QString EntertainmentVoiceSearch::botId() const {
    if (board_.settings && board_.settings->setting() && board_.settings->setting()->config) {
        const QString configured = board_.settings->setting()->config->aiVoiceSearchBotid;
        if (!configured.isEmpty())
            return configured;
    }
    return BuildSettings::instance().voiceSearchBotId;
}

// The bot knows the user by phone number; without a user or a number, a fixed fallback is sent.
QString EntertainmentVoiceSearch::botUserId() const {
    if (board_.userInfo && board_.userInfo->user() && board_.userInfo->user()->user) {
        const QString phone = board_.userInfo->user()->user->phone;
        if (!phone.isEmpty())
            return phone;
    }
    return QStringLiteral("000");
}

void EntertainmentVoiceSearch::_aiSearchCoze() {
    if (disposed_)
        return;
    // The current topic: what was spoken, else the title the board shows.
    const QString question =
        _voiceText.trimmed().isEmpty() ? board_.yuleTitle->trimmed() : _voiceText;
    // Checked before the cancel below, so a call without any topic leaves a running answer alone.
    if (question.trimmed().isEmpty())
        return;
    cancelBotAnswer(); // an earlier answer still streaming stops here
    const HttpCancelToken token;
    // Stored before the request starts, because onBotEvent drops events while no token is set.
    botToken_ = token;
    ApiBot::apiAi({botId(), question, _botEvents, botUserId(), token})
        .then(this, [this, token](const Result<Unit> &ended) {
            // When a newer question has replaced this one, botToken_ is set but belongs to the
            // newer answer. The cancelled check on the captured token keeps this late end from
            // flushing or closing that one.
            if (botToken_ && !token.isCancelled()) {
                botBuffer_->flushNow();
                botToken_.reset();
            }
            if (!ended.ok())
                LogUtils::e(QStringLiteral("Uncaught Zone Error: ") + ended.error() +
                            QStringLiteral(" EntertainmentVoiceSearch::_aiSearchCoze"));
        });
}

void EntertainmentVoiceSearch::cancelBotAnswer() {
    // The exchange empties botToken_ before cancel() runs, so an event arriving during the cancel
    // is already dropped.
    if (botToken_)
        std::exchange(botToken_, std::nullopt)->cancel();
    // Text still waiting is thrown away, not flushed, so it can't turn up in the next answer.
    botBuffer_->clear();
}

void EntertainmentVoiceSearch::onBotEvent(const SSEEvent &event) {
    if (!botToken_)
        return; // an answer that was cancelled or has ended
    if (event.event == QLatin1String("conversation.chat.created")) {
        // The panel keeps its old text until the bot opens the chat; only then are buffer and
        // panel emptied.
        botBuffer_->clear();
        board_.yuleText->setText(QString());
    } else if (event.event == QLatin1String("conversation.message.delta")) {
        onBotDelta(event.data);
    } else if (event.event == QLatin1String("conversation.message.completed")) {
        // The waiting rest is shown at once when a message is complete.
        botBuffer_->flushNow();
        const QString type = event.data.value(QStringLiteral("type")).toString();
        const QJsonValue content = event.data.value(QStringLiteral("content"));
        // Only answers and tool responses to a spoken search are reported; with no voice text, as
        // when the title was the question, nothing is sent.
        if ((type == QLatin1String("answer") || type == QLatin1String("tool_response")) &&
            !_voiceText.isEmpty() && content.isString())
            Api::apiYuleReportSearch(_voiceText, content.toString());
    }
}

void EntertainmentVoiceSearch::onBotDelta(const QJsonObject &data) {
    // The first delta drops the custom result, even if it carries no content. Later ones find it
    // empty, so changed is emitted once.
    if (_customResult) {
        _customResult.reset();
        Q_EMIT changed();
    }
    const QJsonValue content = data.value(QStringLiteral("content"));
    // Missing or null content is skipped silently, while another non-text type is logged below.
    if (content.isUndefined() || content.isNull())
        return;
    if (!content.isString()) {
        LogUtils::e(QStringLiteral("content 不是文本: ") + JsonReader::typeName(content) +
                    QStringLiteral(" EntertainmentVoiceSearch::onBotDelta"));
        return;
    }
    botBuffer_->append(content.toString());
}
