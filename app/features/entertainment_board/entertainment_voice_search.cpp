/*
 * Takes a search from a pill press through opening, listening and answering. _handleVoiceSearch
 * clears the last search, opens the dictation connection, then the microphone, and sets listening_
 * once both are up; frames then build the text until the final one starts a custom search or a
 * generated reply. opening_ and listening_ mark the two phases in which the connection and the
 * microphone must be given back. Callbacks of opening and of the custom search compare the session
 * they began in with session_ and drop out if it has moved on. The dictation service is a shared
 * instance, so its signals are ignored unless listening_ is set.
 */
#include "features/entertainment_board/entertainment_voice_search.h"

#include "core/api/api.h"
#include "core/utils/clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/text_controller.h"
#include "core/utils/toast_layer.h"
#include "features/entertainment_board/stream_text_buffer.h"
#include "features/entertainment_board/yule_sse_mixin.h"
#include "features/phrases_page/board/board_view_model.h"
#include "provider/user_info_provider.h"
#include "services/model_xun_fei_iat.h"
#include "services/service_socket_xun_fei.h"

namespace {
constexpr qint64 kFinalStatus = 2;
} // namespace

EntertainmentVoiceSearch::EntertainmentVoiceSearch(VoiceSearchBoard board, QObject *parent)
    : QObject(parent)
    , board_(std::move(board))
    , _botEvents(new SSEEventController(this))
    , botBuffer_(new StreamTextBuffer(this)) {
    ServiceSocketXunFei &dictation = ServiceSocketXunFei::instance();
    // The connection handles are kept so that dispose can cut them before the object itself is
    // destroyed.
    _iatSubscription = connect(&dictation, &ServiceSocketXunFei::resultReceived, this,
                               &EntertainmentVoiceSearch::onFrame);
    channelSubscription_ = connect(&dictation, &ServiceSocketXunFei::channelEnded, this,
                                   &EntertainmentVoiceSearch::onChannelEnded);
    connect(_botEvents, &SSEEventController::added, this, &EntertainmentVoiceSearch::onBotEvent);
    botBuffer_->setSink([this](const QString &text) { appendYuleText(text); });
}

EntertainmentVoiceSearch::~EntertainmentVoiceSearch() {
    dispose();
}

// May be called by the board and again by the destructor; the second call does nothing. disposed_
// also stops a debounced search that fires afterwards.
void EntertainmentVoiceSearch::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    // Makes the callbacks still waiting for the connection, the microphone or a search result
    // stale.
    ++session_;
    if (std::exchange(opening_, false)) {
        ServiceSocketXunFei::instance().close();
        board_.viewModel->stopVoiceSearchCapture();
    }
    // Cut before endListening, so that what the service signals while it closes no longer arrives
    // here.
    disconnect(_iatSubscription);
    disconnect(channelSubscription_);
    if (listening_)
        endListening();
    closeLoading();
    cancelBotAnswer();
    _botEvents->close();
}

void EntertainmentVoiceSearch::pressPill(AiSearchType type) {
    // Presses at 0, 200 and 400 ms lead to one search at 700 ms, of the kind pressed last.
    _searchType = type;
    _voiceDebouncer.debounce([this] { _handleVoiceSearch(); });
}

void EntertainmentVoiceSearch::setVoiceText(const QString &text) {
    // Listeners hear of real changes only; a frame that leaves the text as it was emits nothing.
    if (text == _voiceText)
        return;
    _voiceText = text;
    Q_EMIT voiceTextChanged(_voiceText);
}

void EntertainmentVoiceSearch::_handleVoiceSearch() {
    if (disposed_)
        return;
    if (listening_) // what the previous search started ends first
        endListening();
    closeLoading();
    _clearVoiceSearchState();
    board_.clearYuleCategoryState();
    Q_EMIT changed();
    assembly_.reset();
    setVoiceText(QString());
    // Read after _clearVoiceSearchState, which has just raised session_; taken earlier, it would
    // make this search look outdated to its own callbacks.
    const int session = session_;
    opening_ = true;
    loading_ = Loading::show(QStringLiteral("聆听中..."));
    // The result is not looked at; isOpen decides below whether the connection can be used.
    ServiceSocketXunFei::instance().initIAT().then(this, [this, session](const Result<Unit> &) {
        if (session != session_)
            return; // a later search or a reset took over, and closed what this one opened
        // The microphone has not been asked for yet, so only the flag and the loading notice need
        // undoing.
        if (!ServiceSocketXunFei::instance().isOpen()) { // the dictation client has said why
            opening_ = false;
            closeLoading();
            return;
        }
        board_.viewModel->startVoiceSearchCapture().then(
            this, [this, session](const Result<bool> &started) {
                if (session != session_) {
                    // Abandoned while the microphone opened: nobody else wants it now.
                    if (!listening_ && !opening_)
                        board_.viewModel->stopVoiceSearchCapture();
                    return;
                }
                opening_ = false;
                closeLoading();
                if (!started.ok() || !started.value()) {
                    // The connection opened first and is of no use without the microphone, so it
                    // is closed again.
                    ServiceSocketXunFei::instance().close();
                    return;
                }
                // Frames that came before this point were dropped by onFrame.
                listening_ = true;
                Q_EMIT listeningChanged(true);
                board_.viewModel->pause();
                board_.viewModel->setVoiceSearching(true);
            });
    });
}

void EntertainmentVoiceSearch::closeListening() {
    if (listening_)
        endListening();
}

// Listening ends: the dialog closes, the dictation connection and the search's own
// microphone go; speech following keeps its microphone.
void EntertainmentVoiceSearch::endListening() {
    // Cleared before anything else, so a frame or channel end signalled during close() finds the
    // flag down and does not end the listening twice. Callers check the flag first. session_ is
    // left alone, which lets the search go on to its answer.
    listening_ = false;
    board_.viewModel->setVoiceSearching(false);
    Q_EMIT listeningChanged(false);
    ServiceSocketXunFei::instance().close();
    board_.viewModel->stopVoiceSearchCapture();
}

// With a non-empty toldUser the listening ends just the same, but no toast is added here.
void EntertainmentVoiceSearch::onChannelEnded(const QString &toldUser) {
    if (!listening_)
        return;
    endListening();
    if (toldUser.isEmpty())
        ToastLayer::instance().showText(QStringLiteral("语音识别已断开，请重试"));
}

void EntertainmentVoiceSearch::onFrame(const ModelXunFeiIAT &frame) {
    if (!listening_)
        return;          // no search of this board is listening
    if (!frame.result) { // the dictation client's form of an error of the service
        LogUtils::e(QStringLiteral("[语音搜索] 识别出错，结束聆听"));
        endListening();
        ToastLayer::instance().showText(QStringLiteral("语音识别出错，请重试"));
        return;
    }
    // Taken in before the status is tested, because the final frame may carry words too and the
    // search uses the whole text. A frame without a status counts as not final.
    assembly_.take(*frame.result);
    setVoiceText(assembly_.text());
    if (frame.status && *frame.status == kFinalStatus)
        onFinalFrame();
}

void EntertainmentVoiceSearch::onFinalFrame() {
    endListening();
    const int session = session_;
    board_.yuleTitle->setText(_voiceText);
    if (_searchType == AiSearchType::custom)
        customSearch(session);
    else
        _handleChatByTypeSearch();
    Q_EMIT changed();
}

// session is the one the listening belonged to; both the delayed toast and the reply check it, so
// a newer search silences them.
void EntertainmentVoiceSearch::customSearch(int session) {
    // Used for the emptiness test: a text of blanks sends no request and leads to the "nothing
    // found" toast one second later.
    const QString keyword = _voiceText.trimmed();
    auto nothingFound = [this, session] {
        Clock::singleShot(kNothingFoundDelayMs, this, [this, session] {
            if (session == session_)
                ToastLayer::instance().showText(QStringLiteral("没有搜到"));
        });
    };
    if (keyword.isEmpty()) { // nothing was said: there is nothing to search for
        nothingFound();
        return;
    }
    loading_ = Loading::show(QStringLiteral("正在搜索"));
    Api::apiHighEqSearch(_voiceText)
        .then(this,
              [this, session, nothingFound](const Result<ModelInteractionGetRandList> &found) {
                  if (session != session_)
                      return; // a newer search or a category press took over
                  closeLoading();
                  if (!found.ok()) {
                      LogUtils::e(found.error() +
                                  QStringLiteral(" EntertainmentVoiceSearch::customSearch"));
                      ToastLayer::instance().showText(QStringLiteral("搜索失败") + found.error());
                      return;
                  }
                  ModelInteractionGetRandList result = found.value();
                  // A missing list and an empty one are treated alike, which also makes takeFirst
                  // below valid.
                  if (!result.userList || result.userList->isEmpty()) {
                      nothingFound();
                      return;
                  }
                  board_.clearYuleCategoryState();
                  // Takes the shown line out of the list before the result is stored: of five
                  // lines, one is shown and four stay in _customResult, so it is not offered
                  // twice.
                  const RandomContent first = result.userList->takeFirst();
                  _customResult = std::move(result);
                  board_.yuleText->setText(first.content);
                  board_.viewModel->playYule();
                  Q_EMIT changed();
              });
}

// Used for the first reply and for generating it again, as the spoken text is kept. Leaving early
// gives a finished future, and a flow that fails completes it as well, so a caller learns that it
// ended, not how.
Future<Unit> EntertainmentVoiceSearch::_handleChatByTypeSearch() {
    if (disposed_ || _voiceText.trimmed().isEmpty())
        return Future<Unit>::ready(Unit{});
    _customResult.reset();
    board_.clearYuleCategoryState();
    board_.viewModel->pause();
    // Stays 0 when there is no provider, no user or no gender in the user's data.
    qint64 gender = 0;
    if (const auto &info = board_.userInfo ? board_.userInfo->user() : std::nullopt;
        info && info->user && info->user->gender)
        gender = *info->user->gender;
    const Result<QString> type = YuleSseMixin::chatByTypeFor(gender, _searchType);
    if (!type.ok())
        return Future<Unit>::ready(Unit{});
    // A copy, since _voiceText may have changed by the time onStart puts the question in the
    // title.
    const QString question = _voiceText;
    YuleSseCallbacks callbacks;
    callbacks.onStart = [this, question](const QString &) {
        board_.yuleTitle->setText(question);
        board_.yuleText->setText(QString());
        Q_EMIT changed();
    };
    callbacks.onMessage = [this](const QString &text) { appendYuleText(text); };
    callbacks.onError = [this](const QString &) { board_.yuleText->setText(QString()); };
    callbacks.onDone = [this] {
        // Text cleared by onError, or never received, is not played.
        if (!board_.yuleText->text().isEmpty())
            board_.viewModel->playYule();
    };
    Future<Unit> ended;
    board_.sse->handleChatByTypeFlow(question, type.value(), callbacks)
        .then(this, [ended](const Result<YuleFlowEnd> &) { ended.complete(Unit{}); });
    Q_EMIT changed();
    return ended;
}

// Does not end listening; _handleVoiceSearch does that itself beforehand. session_ goes up first,
// so callbacks of the old search are outdated before its resources are released.
void EntertainmentVoiceSearch::_clearVoiceSearchState() {
    ++session_;
    if (std::exchange(opening_, false)) { // a search still opening will not listen
        closeLoading();
        ServiceSocketXunFei::instance().close();
        board_.viewModel->stopVoiceSearchCapture();
    }
    setVoiceText(QString());
    _customResult.reset();
    board_.sse->cancelRequest();
    cancelBotAnswer();
}

bool EntertainmentVoiceSearch::_isVoiceSseMode() const {
    return !_voiceText.isEmpty() && _searchType != AiSearchType::custom &&
           !board_.hasSelectedCategory();
}

// A chosen category gives the label whatever was spoken. Without one, spoken text of a kind other
// than custom gives voiceReply, a stored custom result gives the label, and a custom search that
// found nothing gives aiNext.
EntertainmentVoiceSearch::TitleForm EntertainmentVoiceSearch::titleForm() const {
    if (_isVoiceSseMode())
        return TitleForm::voiceReply;
    if (!board_.hasSelectedCategory() && !_customResult)
        return TitleForm::aiNext;
    return TitleForm::label;
}

QString EntertainmentVoiceSearch::titleTooltip() const {
    switch (titleForm()) {
    case TitleForm::voiceReply:
        return _searchType == AiSearchType::thanksGift ? QStringLiteral("再次生成感谢礼物话术")
                                                       : QStringLiteral("再次生成高情商回复");
    case TitleForm::aiNext:
        return QStringLiteral("使用 AI 根据当前主题联想内容");
    case TitleForm::label:
        break;
    }
    return QString();
}

void EntertainmentVoiceSearch::closeLoading() {
    // The member is emptied as the handle is passed on, so a second call does not pass the same
    // handle again.
    Loading::hide(std::exchange(loading_, LoadingHandle()));
}

// Shared by the generated reply and the chat bot's buffer. The board's text holder is itself the
// accumulator, so clearing it, as onStart does, begins a new answer.
void EntertainmentVoiceSearch::appendYuleText(const QString &text) {
    QString shown = board_.yuleText->text();
    StreamTextBuffer::appendKeepingTail(shown, text);
    board_.yuleText->setText(shown);
}
