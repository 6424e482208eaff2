#pragma once

#include "core/api/http_types.h"
#include "core/api/sse_event.h"
#include "core/async/future.h"
#include "core/constants/ai_search_type.h"
#include "core/utils/de_bouncer.h"
#include "core/utils/loading.h"
#include "features/entertainment_board/dictation_text_assembly.h"
#include "models/model_interaction_get_rand_list.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class BoardViewModel;
class SetProvider;
class StreamTextBuffer;
class TextController;
class UserInfoProvider;
class YuleSseMixin;
struct ModelXunFeiIAT;

// What the voice search needs of the interaction board it sits on. Not owned; the board's
// state outlives the voice search.
struct VoiceSearchBoard {
    BoardViewModel *viewModel = nullptr;
    YuleSseMixin *sse = nullptr;         // the board's streamed-line flows
    TextController *yuleTitle = nullptr; // the lower panel's title line
    TextController *yuleText = nullptr;  // the lower panel's text
    UserInfoProvider *userInfo = nullptr;
    SetProvider *settings = nullptr;
    std::function<bool()> hasSelectedCategory;
    std::function<void()> clearYuleCategoryState;
};

// The voice search of the interaction board and the chat bot's answers: a pill press starts
// listening (the microphone's audio goes to the cloud dictation service; the recogniser is not
// needed), the dictation's frames assemble the spoken text, and its final frame leads, by kind,
// to the high-EQ search or to a generated reply; the chat bot answers on the current topic.
// Everything it shows goes through the board's title and text holders, as plain text, the
// text holder keeping its last StreamTextBuffer::kMaxChars characters.
class EntertainmentVoiceSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int kPillDebounceMs = 300;
    static constexpr int kNothingFoundDelayMs = 1000;

    // How the lower panel's title block looks and acts.
    enum class TitleForm {
        voiceReply, // sparkle, title, "重新生成": generates the reply again
        aiNext,     // icon, title, "AI 联想 下一个": asks the chat bot
        label,      // label icon and title, no action
    };

    explicit EntertainmentVoiceSearch(VoiceSearchBoard board, QObject *parent = nullptr);
    ~EntertainmentVoiceSearch() override;

    // A pill: the kind is taken at once, the search starts 300 ms after the last press.
    void pressPill(AiSearchType type);
    void _handleVoiceSearch();
    // The listening dialog's close button: listening ends, no search runs, the text stays.
    void closeListening();
    // A reply to the spoken text with the prompt type of the kind; nothing when it is empty.
    Future<Unit> _handleChatByTypeSearch();
    // Forgets the voice search: text, custom result, the running stream and bot answer.
    void _clearVoiceSearchState();
    bool _isVoiceSseMode() const;
    // Asks the chat bot about the spoken text, or the title when nothing was spoken.
    void _aiSearchCoze();
    // The board's tear-down: listening, streams and timers end; nothing starts afterwards.
    void dispose();

    TitleForm titleForm() const;
    QString titleTooltip() const;

    const QString &voiceText() const { return _voiceText; }
    AiSearchType searchType() const { return _searchType; }
    bool isListening() const { return listening_; }
    // The last "搜自定义" result; the board's pop buttons take lines from its lists.
    std::optional<ModelInteractionGetRandList> &customResult() { return _customResult; }
    const std::optional<ModelInteractionGetRandList> &customResult() const { return _customResult; }
    SSEEventController *botEvents() const { return _botEvents; }
    bool isBotAnswering() const { return botToken_.has_value(); }

    // The chat bot asked: the server setting "ai_voice_search_botid", else the build's default.
    QString botId() const;
    // The signed-in user's phone number, "000" without one.
    QString botUserId() const;

Q_SIGNALS:
    // The view rebuilds (title block, pop group).
    void changed();
    void voiceTextChanged(const QString &text);
    // The listening dialog opens (true) and closes (false).
    void listeningChanged(bool listening);

private:
    void setVoiceText(const QString &text);
    void onFrame(const ModelXunFeiIAT &frame);
    void onChannelEnded(const QString &toldUser);
    void endListening();
    void onFinalFrame();
    void customSearch(int session);
    void closeLoading();
    void appendYuleText(const QString &text);
    void cancelBotAnswer();
    void onBotEvent(const SSEEvent &event);
    void onBotDelta(const QJsonObject &data);

    VoiceSearchBoard board_;
    QString _voiceText;
    AiSearchType _searchType = AiSearchType::danmu;
    std::optional<ModelInteractionGetRandList> _customResult;
    DeBouncer _voiceDebouncer{kPillDebounceMs};
    DictationTextAssembly assembly_;
    QMetaObject::Connection _iatSubscription;
    QMetaObject::Connection channelSubscription_;
    LoadingHandle loading_;
    SSEEventController *_botEvents;
    std::optional<HttpCancelToken> botToken_;
    StreamTextBuffer *botBuffer_;
    int session_ = 0; // each search and each reset begins a new one
    bool opening_ = false; // between the start of a search and its listening
    bool listening_ = false;
    bool disposed_ = false;
};
