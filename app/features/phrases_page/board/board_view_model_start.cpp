// The start variants of a board and the settings they copy.
#include "features/phrases_page/board/board_view_model.h"

#include "core/api/api.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/shell_shortcut_prefs.h"
#include "provider/remote_provider.h"
#include "provider/set_provider.h"
#include "provider/tavrin_setting_provider.h"
#include "provider/user_info_provider.h"
#include "services/web_socket_manager.h" // remote_provider.h needs the complete type

namespace {

constexpr int kDefaultMatcherWindow = 12;

} // namespace

// The returned future says that the settings step is over, not that it worked: it completes with
// true after a failed config too, and speed, font size and line position then keep the values they
// had.
Future<bool> BoardViewModel::_publicInitViewModel() {
    isAI_ = _mode == PrompterType::ai || _mode == PrompterType::ai_remote;
    emit changed();
    if (_remoteProvider) {
        // The provider gets the phone before the subscription is made. The phone is an empty
        // string while no user is loaded.
        _remoteProvider->init(userPhone());
        _remoteSubscription = subscribeRemote();
    }
    Future<bool> started;
    _tavrinSettingProvider->config().then(this,
                                          [this, started](const Result<ModelLiveConfig> &config) {
                                              // Settings that arrive after the board closed are
                                              // dropped, but the future still completes.
                                              if (config.ok() && !closed_) {
                                                  speedValue_ = config->speedValue;
                                                  fontSizeValue_ = config->fontSizeValue;
                                                  dashedTop_ = double(config->sublinePositionValue);
                                              }
                                              started.complete(true);
                                          });
    return started;
}

// The future covers the settings alone. The text request starts beside it and its outcome is not
// part of the result.
Future<bool> BoardViewModel::initBoardViewModel() {
    ShellShortcutPrefs::ensureLoaded();
    Future<bool> started = _publicInitViewModel();
    Api::apiSendUse(_mode == PrompterType::ai          ? AppFunction::boardLocalMicAIPrompter
                    : _mode == PrompterType::ai_remote ? AppFunction::boardRemoteMicAIPrompter
                                                       : AppFunction::boardConstantSpeedPrompter);
    // ai_remote sets isAI_ as well, but only the ai mode starts listening from here.
    if (_mode == PrompterType::ai)
        startSpeechFollowingLater();
    if (_isOfficial)
        _getOfficialTextDetail(id_);
    else
        getTextDetail(id_, {std::nullopt, true, std::nullopt});
    return started;
}

// Unlike initBoardViewModel this requests no text by id.
Future<bool> BoardViewModel::initYuleViewModel() {
    Future<bool> started = _publicInitViewModel();
    if (_mode == PrompterType::ai) {
        Api::apiSendUse(AppFunction::gameAIBoard);
        startSpeechFollowingLater();
    } else if (_mode == PrompterType::ai_remote) {
        Api::apiSendUse(AppFunction::gameAIBoardRemoteMic);
    } else {
        Api::apiSendUse(AppFunction::gameConstantSpeedBoard);
    }
    return started;
}

// The use is reported as remote whatever _mode holds, and listening is not started here even in ai
// mode.
Future<bool> BoardViewModel::initYuleRemoteViewModel() {
    Future<bool> started = _publicInitViewModel();
    Api::apiSendUse(AppFunction::gameAIBoardRemote);
    return started;
}

// Leaves _mode alone and does not start listening. The matcher is set up only when there is a
// script to match against.
void BoardViewModel::setAIMode() {
    isAI_ = true;
    if (!script_.content().isEmpty())
        _initMatchAlgorithm();
    emit changed();
}

void BoardViewModel::startSpeechFollowingLater() {
    // A board closed before this fires never starts listening: the timer dies with the
    // view model and the closed flag stops it otherwise.
    Clock::singleShot(kAiStartDelayMs, this, [this] {
        if (!closed_)
            openAI();
    });
}

// A missing or empty setting gives 12, and " 8 " gives 8 because the text is trimmed. Text that is
// no whole number, such as "8.5" or a few blanks, gives nullopt, so callers must handle having no
// window.
std::optional<int> BoardViewModel::matcherWindow() const {
    QString text = QString::number(kDefaultMatcherWindow);
    if (_setProvider && _setProvider->setting() && _setProvider->setting()->config)
        text = _setProvider->setting()->config->numberOfCharactersToCut;
    if (text.isEmpty())
        text = QString::number(kDefaultMatcherWindow);
    bool whole = false;
    const int window = text.trimmed().toInt(&whole);
    if (!whole) {
        // At most 32 characters of the value are logged, so a long one cannot flood the log.
        LogUtils::e(
            QStringLiteral("匹配窗口设置无效 numberOfCharactersToCut=%1").arg(text.left(32)));
        return std::nullopt;
    }
    return window;
}

QString BoardViewModel::userPhone() const {
    if (!_userInfoProvider || !_userInfoProvider->user() || !_userInfoProvider->user()->user)
        return {};
    return _userInfoProvider->user()->user->phone;
}
