#pragma once

#include "core/api/api.h"
#include "core/async/future.h"
#include "core/constants/player_state.h"
#include "core/constants/prompter_type.h"
#include "core/utils/de_bouncer.h"
#include "features/phrases_page/board/board_script_segments.h"
#include "features/phrases_page/board/board_view_key.h"
#include "models/word_item.h"
#include "services/record_stream.h"
#include "widgets/board/board_scroll_controller.h"
#include "widgets/board/board_text_view_model.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class PrompterTextAlgorithm;
class RecordStream;
class RemoteProvider;
class SetProvider;
class SherpaAsrIsolate;
class TavrinSettingProvider;
class UserInfoProvider;
struct ModelCommandRemote;
struct SherpaAsrEvent;

// Why local speech following is not running although it was asked to: it could not start, or
// it stopped on its own. The user has been told in a toast.
enum class SpeechFailure {
    none,                  // running, starting, stopped on request, or never started
    modelMissing,          // the recogniser's model files are not in the model folder
    recogniserStartFailed, // the recogniser worker did not start in three attempts
    microphoneUnavailable, // the microphone could not be opened
    recogniserLost,        // the recogniser worker ended after it was ready
    microphoneLost,        // the microphone stream ended or failed (device unplugged)
};

struct BoardViewModelFlags {
    bool isOfficial = false;   // the script is an official speech template
    bool isYuleRemote = false; // the controller role: the console drives a phone
};

struct GetTextDetailRequest {
    std::optional<qint64> folderIndex;
    bool isFirst = false;
    std::optional<qint64> type; // 2: a text pushed by the phone, without position memory
};

// The engine of one prompter board: the script as plain text and display segments, the read
// position, constant-speed scrolling, speech following, the read position kept on the server,
// the phone's remote commands and the board keys. Views read its state and rebuild on
// changed(); it drives the painted list only through its scroll controllers and finds boxes on
// screen only through its view keys. After closeModelView() nothing reaches it any more: no
// audio, recogniser event, timer, reply or remote command.
class BoardViewModel : public QObject, public BoardTextViewModel {
    Q_OBJECT
public:
    static constexpr int kKeyStepPx = 50;
    static constexpr int kDefaultCharacterStep = 15;
    static constexpr int kSpeechScrollMs = 1500;
    static constexpr int kGuideLineMargin = 24;
    static constexpr int kAiStartDelayMs = 1000;
    static constexpr int kAsrAttempts = 3;

    BoardViewModel(TavrinSettingProvider *tavrinSettingProvider, PrompterType mode,
                   RemoteProvider *remoteProvider, SetProvider *setProvider,
                   UserInfoProvider *userInfoProvider, qint64 id, BoardViewModelFlags flags = {},
                   QObject *parent = nullptr);
    ~BoardViewModel() override;

    // Start variants; each completes once the common start has read the settings.
    Future<bool> initBoardViewModel();
    Future<bool> initYuleViewModel();
    Future<bool> initYuleRemoteViewModel();
    void setAIMode();

    // Script loading. Each completes when its load has been applied or has failed (logged).
    Future<Unit> getTextDetail(qint64 id, GetTextDetailRequest request = {});
    Future<Unit> switchPrompter(SwitchWordType direction);
    Future<Unit> _getWordDetailByF1ToF10(int n);
    Future<Unit> _getOfficialTextDetail(qint64 id);
    // Segment preparation of a loaded text.
    void _initAISplitText(const QString &text);

    void reset();
    Future<Unit> _savePosition();
    void setVoiceSearching(bool value);
    void setCurrentScreenValueAndCurrentFontValueAndDashedTop(const QString &direction,
                                                              double fontSize, double speed,
                                                              double dashedTop);
    void setIsLoop(bool value);
    void setHalfScreen(bool value);
    // Completes when speech following has stopped (the position save is not awaited).
    Future<Unit> closeModelView();

    // One key-down event of the board (a Qt::Key).
    void handleOnKeyEvent(int key);

    // Constant-speed scrolling.
    void play();
    void pause();
    // delta: pixels; in speech following only its sign counts, and the position moves by twice
    // `step` characters (15 by default), scrolled in `timeMs`.
    Future<Unit> forwardOrBack(int delta, std::optional<int> step = std::nullopt,
                               std::optional<int> timeMs = std::nullopt);
    Future<Unit> playYule();
    void _pauseYule();

    // Speech following.
    void _initMatchAlgorithm();
    Future<bool> openAI() { return initRecordSound(); }
    Future<bool> initRecordSound();
    Future<Unit> closeAI();
    // Voice search: while isVoiceSearching is set the microphone's audio goes to the dictation
    // service. Uses the microphone of running speech following when there is one, else opens
    // the microphone alone, without the recogniser; yields whether audio flows.
    Future<bool> startVoiceSearchCapture();
    // Lets go of a microphone that startVoiceSearchCapture opened; speech following keeps its own.
    Future<Unit> stopVoiceSearchCapture();
    bool hasVoiceSearchCapture() const { return voiceStream_ != nullptr; }
    void onSpeechResult(const QString &text);
    Future<Unit> scrollIfNeeded(int index, std::optional<int> timeMs = std::nullopt);
    double _effectiveDashedTop(const std::optional<QRectF> &boardBox) const;
    int _getFirstVisibleItem() const;

    // A remote event: the text "connect" or a command (the remote channel's event stream).
    void handleRemoteConnect();
    void handleRemoteCommand(const ModelCommandRemote &command);

    // State read by the views.
    qint64 id() const { return id_; }
    PrompterType mode() const { return _mode; }
    bool isYuleRemote() const { return _isYuleRemote; }
    bool isOfficial() const { return _isOfficial; }
    PlayerState playerState() const { return playerState_; }
    const std::optional<WordItem> &wordItem() const { return wordItem_; }
    double speedValue() const { return speedValue_; }
    double fontSizeValue() const { return fontSizeValue_; }
    const QString &boardScreenDirection() const { return boardScreenDirection_; }
    double lastOffset() const { return lastOffset_; }
    const QString &content() const { return script_.content(); }
    const PrompterTextAlgorithm *algorithm() const { return algorithm_.get(); }
    bool beforeFirstPlay() const { return beforeFirstPlay_; }
    bool isLoop() const { return isLoop_; }
    bool remoteTextLocal() const { return remoteTextLocal_; }
    bool remoteTextOther() const { return remoteTextOther_; }
    bool isMemory() const { return isMemory_; }
    bool isVoiceSearching() const { return isVoiceSearching_; }
    bool isTicking() const { return _ticking; }
    bool isYuleTicking() const { return _yuleTicking; }
    bool isClosed() const { return closed_; }
    bool isListening() const { return _micStream != nullptr; }
    // Whether the last getTextDetail got its script; false while none has completed.
    bool lastLoadApplied() const { return lastLoadApplied_; }
    // Cleared by each start of speech following.
    SpeechFailure speechFailure() const { return speechFailure_; }
    BoardScrollController &yuleScrollController() { return yuleScrollController_; }
    BoardViewKey &boardKey() { return boardKey_; }

    // What the board's text view reads.
    const QStringList &segments() const override { return script_.segments(); }
    const QList<QList<BoardStyleRun>> &styledRuns() const override { return script_.styledRuns(); }
    bool hasStyledChunk(int index) const override { return script_.hasStyledChunk(index); }
    int currentIndex() const override { return currentIndex_; }
    bool isAI() const override { return isAI_; }
    bool isHalfScreen() const override { return isHalfScreen_; }
    qreal dashedTop() const override { return dashedTop_; }
    BoardScrollController &scrollController() override { return scrollController_; }
    // The report of every end of a scroll of the board list.
    void debounceScroll(std::function<void()> action) override;
    void onScroll() override;

Q_SIGNALS:
    void changed();
    // Speech following could not start or stopped on its own; the toast has been shown. When
    // it had been running, it is being stopped (microphone, worker) and changed() follows.
    void speechFollowingFailed(SpeechFailure failure);

private:
    Future<bool> _publicInitViewModel();
    void applyWordItem(const WordItem &item, qint64 newId);
    Future<Unit> saveBeforeLoad(bool needed);
    void sendRemote(const QString &tag, const QJsonValue &value = QStringLiteral(""),
                    bool isMemory = true);
    void setCurrentIndex(int index);
    int clampIndex(qint64 index) const;
    void restoreReadPosition();
    std::optional<int> matcherWindow() const;
    QString userPhone() const;
    void startSpeechFollowingLater();
    QMetaObject::Connection subscribeRemote();

    void scheduleTick();
    void onFrameTick(qint64 timestampUs);
    void onYuleFrameTick(qint64 timestampUs);
    Future<Unit> animatePixelStep(int delta);

    void startAttempt(const QJsonObject &config, const QString &summary, int attempt, int session);
    void attachWorker(SherpaAsrIsolate *asr, int session);
    void attachMicrophone(RecordStream *stream);
    void finishOpen(int session, bool running);
    void reportFailure(SpeechFailure failure, const QString &message);
    void stopAfterFailure(int session, SpeechFailure failure, const QString &logLine,
                          const QString &message);
    void routeAudio(const QByteArray &chunk);
    void sendDictationAudio(const QByteArray &chunk);
    void onAsrEvent(const SherpaAsrEvent &event);

    void closeRemote();
    void handlePush(const QJsonValue &value);
    void handleSetting(const QJsonValue &value);
    void handleAiText(const QString &localMode, const QJsonValue &value);

    // Shared objects, set once and never replaced; not owned.
    TavrinSettingProvider *const _tavrinSettingProvider;
    const PrompterType _mode;
    RemoteProvider *const _remoteProvider;
    SetProvider *const _setProvider;
    UserInfoProvider *const _userInfoProvider;
    const bool _isOfficial;
    const bool _isYuleRemote;

    qint64 id_;
    PlayerState playerState_ = PlayerState::stop;
    std::optional<WordItem> wordItem_;
    double speedValue_ = 1;
    double fontSizeValue_ = 1;
    QString boardScreenDirection_ = QStringLiteral("vertical");
    double lastOffset_ = 0;
    int _playGeneration = 0;
    int tickGeneration_ = 0;
    bool _ticking = false;
    std::optional<qint64> _lastTickTime;
    bool isAI_ = false;
    BoardScriptSegments script_;
    int currentIndex_ = 0;
    std::unique_ptr<PrompterTextAlgorithm> algorithm_;
    bool beforeFirstPlay_ = true;
    double dashedTop_ = 130;
    bool isLoop_ = false;
    BoardScrollController scrollController_;
    bool remoteTextLocal_ = false;
    bool remoteTextOther_ = false;
    bool isHalfScreen_ = false;
    DeBouncer scrollDebouncer_{500};
    bool isMemory_ = true;
    BoardViewKey boardKey_;
    bool isVoiceSearching_ = false;
    QPointer<RecordStream> _micStream;
    QList<QMetaObject::Connection> _micSubscription;
    QPointer<SherpaAsrIsolate> _asr;
    QPointer<RecordStream> voiceStream_; // opened by the voice search alone
    QMetaObject::Connection voiceSubscription_;
    int voiceSession_ = 0;
    QList<QMetaObject::Connection> _asrSubscription;
    bool _aiClosed = false;
    SpeechFailure speechFailure_ = SpeechFailure::none;
    int aiSession_ = 0; // each start and stop of speech following begins a new one
    std::optional<Future<bool>> pendingOpen_;
    Future<Unit> aiStopped_ = Future<Unit>::ready(Unit{});
    QMetaObject::Connection _remoteSubscription;
    BoardScrollController yuleScrollController_;
    int _yuleGeneration = 0;
    int yuleTickGeneration_ = 0;
    bool _yuleTicking = false;
    std::optional<qint64> _yuleLastTickTime;
    bool closed_ = false;
    bool lastLoadApplied_ = false;
    Future<Unit> closing_ = Future<Unit>::ready(Unit{});
};
